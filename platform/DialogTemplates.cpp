// The dialog templates a module carries, looked up by id: plain data, the same
// on both forms (the Windows form instantiates them on the system's windows,
// Dialogs.cpp on ours).
#include "platform/platform.h"

namespace platform {

const DialogTemplate* FindDialogTemplate(const ModuleState* state, UINT id) {
    if (!state) return nullptr;
    for (const ModuleResourceList* r = state->resources; r; r = r->next)
        for (size_t i = 0; i < r->count; ++i)
            if (r->dialogs[i] && r->dialogs[i]->id == id) return r->dialogs[i];
    return nullptr;
}

}  // namespace platform
