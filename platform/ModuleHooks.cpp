// The default attach and detach hooks of a module's export table. Linked into
// every loadable module (platform_module), so each module's table points at
// hooks that live in the module itself.
#include "platform/platform.h"
#include "platform/toolkit.h"

namespace platform {

BOOL DefaultModuleAttach(ModuleState* state, HMODULE module) {
    state->module = module;
    auto* app = static_cast<CWinApp*>(state->currentApp);
    if (!app) return TRUE;
    app->m_hInstance = module;
    BOOL ok = FALSE;
    try {
        ok = app->InitInstance();
        // A failed start still gets its clean-up, as the toolkit does it.
        if (!ok) app->ExitInstance();
    } catch (...) {
        ok = FALSE;
    }
    return ok;
}

void DefaultModuleDetach(ModuleState* state) {
    auto* app = static_cast<CWinApp*>(state->currentApp);
    if (app) {
        try {
            app->ExitInstance();
        } catch (...) {}
    }
    state->module = nullptr;
}

}  // namespace platform
