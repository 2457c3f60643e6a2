// The plug-in's eleven exported functions as a host sees them: their names in
// the module's export table, their signatures and the PluginInfo record that
// FORMVIEWDLL_GetPluginInfo fills. Shared by the plug-in (which defines the
// functions) and the host (which resolves them by name).
//
// All eleven use C linkage and the callee-pops convention on 32-bit x86
// (WINAPI). FORMVIEWDLL_CheckMenuState is exported only under its decorated
// name "_FORMVIEWDLL_CheckMenuState@0", the name a host looks up.
// The host calls every export on its user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

struct HostContext;

// Three little-endian 32-bit words that the host provides.
struct PluginInfo {
    uint32_t dataType;  // 0x1000A
    uint32_t version;   // 0x00010000
    uint32_t dataSize;  // 64
};
static_assert(sizeof(PluginInfo) == 12);

namespace PluginExportName {
inline constexpr const char* kInitialize = "FORMVIEWDLL_Initialize";
inline constexpr const char* kInitializeEngine = "FORMVIEWDLL_InitializeEngine";
inline constexpr const char* kFinalize = "FORMVIEWDLL_Finalize";
inline constexpr const char* kGetActiveView = "FORMVIEWDLL_GetActiveView";
inline constexpr const char* kChangeMenuState = "FORMVIEWDLL_ChangeMenuState";
inline constexpr const char* kGetPluginInfo = "FORMVIEWDLL_GetPluginInfo";
inline constexpr const char* kReadPrinterSettings = "FORMVIEWDLL_ReadPrinterSettings";
inline constexpr const char* kSetDefaltDataToPluginDataMgr = "FORMVIEWDLL_SetDefaltDataToPluginDataMgr";
inline constexpr const char* kGetDependPluginData = "FORMVIEWDLL_GetDependPluginData";
inline constexpr const char* kCallFunction = "FORMVIEWDLL_CallFunction";
inline constexpr const char* kCheckMenuState = "_FORMVIEWDLL_CheckMenuState@0";
}  // namespace PluginExportName

// Every name of the table, in table order.
inline constexpr const char* kPluginExportNames[] = {
    PluginExportName::kInitialize,
    PluginExportName::kInitializeEngine,
    PluginExportName::kFinalize,
    PluginExportName::kGetActiveView,
    PluginExportName::kChangeMenuState,
    PluginExportName::kGetPluginInfo,
    PluginExportName::kReadPrinterSettings,
    PluginExportName::kSetDefaltDataToPluginDataMgr,
    PluginExportName::kGetDependPluginData,
    PluginExportName::kCallFunction,
    PluginExportName::kCheckMenuState,
};
inline constexpr size_t kPluginExportCount = sizeof(kPluginExportNames) / sizeof(kPluginExportNames[0]);

// Menu-state types of FORMVIEWDLL_ChangeMenuState.
namespace MenuState {
inline constexpr int32_t kLeave = 1;
inline constexpr int32_t kShow = 2;
inline constexpr int32_t kFocus = 3;
}  // namespace MenuState

// Function codes of FORMVIEWDLL_CallFunction: 6 and 35 do nothing here, the
// others act on the active page (batch export, import, reload, commit).
namespace FunctionCode {
inline constexpr int32_t kNoAction6 = 6;
inline constexpr int32_t kOnBatchExport = 16;
inline constexpr int32_t kBatchExport = 32;
inline constexpr int32_t kNoAction35 = 35;
inline constexpr int32_t kBatchImport = 48;
inline constexpr int32_t kReload = 49;
inline constexpr int32_t kBatchCommit = 50;
}  // namespace FunctionCode

using FormViewInitializeFn = int32_t(WINAPI*)(HWND mainWindow, HWND containerWindow, HostContext* context);
using FormViewInitializeEngineFn = int32_t(WINAPI*)(HostContext* context);
using FormViewFinalizeFn = int32_t(WINAPI*)();
using FormViewGetActiveViewFn = void*(WINAPI*)();
using FormViewChangeMenuStateFn = int32_t(WINAPI*)(int32_t type);
using FormViewGetPluginInfoFn = int32_t(WINAPI*)(PluginInfo* info);
using FormViewReadPrinterSettingsFn = int32_t(WINAPI*)();
using FormViewSetDefaltDataToPluginDataMgrFn = int32_t(WINAPI*)(uint32_t dataType);
using FormViewGetDependPluginDataFn = int32_t(WINAPI*)(int32_t value, int32_t* answer);
using FormViewCallFunctionFn = int32_t(WINAPI*)(int32_t code, int32_t argument);
using FormViewCheckMenuStateFn = int32_t(WINAPI*)();
