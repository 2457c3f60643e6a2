// The eleven names a host looks up in the plug-in module, as every host
// spells them (the misspelt "Defalt" and the menu-state check's decorated name
// included), for the suites of both builds that read the module's export
// table. Written out here instead of taken from the plug-in's shared header:
// the module's table and the host's loader both take theirs from that header,
// so a change of spelling there ("Defalt" corrected, say) would pass every
// test that reads it.
#pragma once

namespace testsupport {

inline constexpr const char* kPluginExportNames[] = {
    "FORMVIEWDLL_Initialize",
    "FORMVIEWDLL_InitializeEngine",
    "FORMVIEWDLL_Finalize",
    "FORMVIEWDLL_GetActiveView",
    "FORMVIEWDLL_ChangeMenuState",
    "FORMVIEWDLL_GetPluginInfo",
    "FORMVIEWDLL_ReadPrinterSettings",
    "FORMVIEWDLL_SetDefaltDataToPluginDataMgr",
    "FORMVIEWDLL_GetDependPluginData",
    "FORMVIEWDLL_CallFunction",
    "_FORMVIEWDLL_CheckMenuState@0",
};

}  // namespace testsupport
