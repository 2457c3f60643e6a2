// The eleven functions the host drives the plug-in through, the module's
// export table and the resources it carries. Each export finds the controller through the module's
// application object and forwards to it; none holds state, and none lets an
// exception reach the host: anything thrown below is answered with the
// export's result for a missing controller.
#include <cstdint>
#include <string>

#include "formview/CCommonFormView.h"
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "plugin/CBUZZERSTGViewCtrl.h"
#include "plugin/CQUORLBUZZERSTGApp.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageTemplate.h"

namespace {

// Runs `body` with the controller, or answers `missing` when there is none or
// anything escapes.
template <typename Result, typename Body>
Result WithController(Result missing, Body&& body) noexcept {
    try {
        CBUZZERSTGViewCtrl* ctrl = FindViewCtrl();
        if (ctrl == nullptr) return missing;
        return body(*ctrl);
    } catch (...) {
        return missing;
    }
}

}  // namespace

extern "C" {

int32_t WINAPI FORMVIEWDLL_Initialize(HWND mainWindow, HWND containerWindow, HostContext* context) {
    return WithController(PluginResult::kNotFound, [&](CBUZZERSTGViewCtrl& ctrl) {
        return ctrl.Initialize(context, CWnd::FromHandle(mainWindow), CWnd::FromHandle(containerWindow));
    });
}

int32_t WINAPI FORMVIEWDLL_InitializeEngine(HostContext* context) {
    return WithController(PluginResult::kNotFound,
                          [&](CBUZZERSTGViewCtrl& ctrl) { return ctrl.InitializeEngine(context); });
}

int32_t WINAPI FORMVIEWDLL_Finalize() {
    return WithController(PluginResult::kOk, [](CBUZZERSTGViewCtrl& ctrl) { return ctrl.Finalize(); });
}

void* WINAPI FORMVIEWDLL_GetActiveView() {
    return WithController(static_cast<void*>(nullptr),
                          [](CBUZZERSTGViewCtrl& ctrl) -> void* { return ctrl.GetActivePage(); });
}

int32_t WINAPI FORMVIEWDLL_ChangeMenuState(int32_t type) {
    return WithController(PluginResult::kNotFound, [&](CBUZZERSTGViewCtrl& ctrl) {
        CCommonFormView* page = ctrl.GetActivePage();
        if (page == nullptr) return PluginResult::kNotFound;
        switch (type) {
            case MenuState::kLeave:
                return ctrl.LeavePage(page);
            case MenuState::kShow:
                return ctrl.ShowPage(page);
            case MenuState::kFocus:
                return ctrl.FocusPage(page);
            default:
                return PluginResult::kNotFound;
        }
    });
}

int32_t WINAPI FORMVIEWDLL_GetPluginInfo(PluginInfo* info) {
    // The record pointer is checked before the controller.
    if (info == nullptr) return PluginResult::kNullOutput;
    return WithController(PluginResult::kNotFound, [&](CBUZZERSTGViewCtrl& ctrl) {
        info->dataType = ctrl.pluginDataType;
        info->version = ctrl.pluginVersion;
        info->dataSize = ctrl.pluginDataSize;
        return PluginResult::kOk;
    });
}

int32_t WINAPI FORMVIEWDLL_ReadPrinterSettings() {
    return WithController(PluginResult::kNotFound, [](CBUZZERSTGViewCtrl& ctrl) { return ctrl.ReadPrinterSettings(); });
}

int32_t WINAPI FORMVIEWDLL_SetDefaltDataToPluginDataMgr(uint32_t dataType) {
    return WithController(PluginResult::kNotFound,
                          [&](CBUZZERSTGViewCtrl& ctrl) { return ctrl.WriteDefaultPluginData(dataType); });
}

int32_t WINAPI FORMVIEWDLL_GetDependPluginData(int32_t value, int32_t* answer) {
    return WithController(PluginResult::kNotFound,
                          [&](CBUZZERSTGViewCtrl& ctrl) { return ctrl.GetDependPluginData(value, answer); });
}

int32_t WINAPI FORMVIEWDLL_CallFunction(int32_t code, int32_t argument) {
    return WithController(PluginResult::kOk,
                          [&](CBUZZERSTGViewCtrl& ctrl) { return ctrl.CallFunction(code, argument); });
}

// Exported only under its decorated name.
int32_t WINAPI FORMVIEWDLL_CheckMenuState() {
    return WithController(PluginResult::kOk, [](CBUZZERSTGViewCtrl& ctrl) { return ctrl.CheckMenuState(); });
}

}  // extern "C"

// The module's export table: the eleven names and nothing else.
PLATFORM_BEGIN_EXPORTS()
PLATFORM_EXPORT(1, PluginExportName::kInitialize, FORMVIEWDLL_Initialize)
PLATFORM_EXPORT(2, PluginExportName::kInitializeEngine, FORMVIEWDLL_InitializeEngine)
PLATFORM_EXPORT(3, PluginExportName::kFinalize, FORMVIEWDLL_Finalize)
PLATFORM_EXPORT(4, PluginExportName::kGetActiveView, FORMVIEWDLL_GetActiveView)
PLATFORM_EXPORT(5, PluginExportName::kChangeMenuState, FORMVIEWDLL_ChangeMenuState)
PLATFORM_EXPORT(6, PluginExportName::kGetPluginInfo, FORMVIEWDLL_GetPluginInfo)
PLATFORM_EXPORT(7, PluginExportName::kReadPrinterSettings, FORMVIEWDLL_ReadPrinterSettings)
PLATFORM_EXPORT(8, PluginExportName::kSetDefaltDataToPluginDataMgr, FORMVIEWDLL_SetDefaltDataToPluginDataMgr)
PLATFORM_EXPORT(9, PluginExportName::kGetDependPluginData, FORMVIEWDLL_GetDependPluginData)
PLATFORM_EXPORT(10, PluginExportName::kCallFunction, FORMVIEWDLL_CallFunction)
PLATFORM_EXPORT(11, PluginExportName::kCheckMenuState, FORMVIEWDLL_CheckMenuState)
PLATFORM_END_EXPORTS()

// The module's dialog resources: template 10, the page.
PLATFORM_MODULE_RESOURCES_TAGGED(buzzerPage, &kBuzzerPageTemplate)
