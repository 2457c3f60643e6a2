// PluginModule: a plug-in module loaded the way a host loads it, by path with
// LoadLibraryW, its eleven exports resolved by NAME through GetProcAddress
// (the decorated "_FORMVIEWDLL_CheckMenuState@0" included) into typed
// function pointers. The module is released with FreeLibrary when the object
// is destroyed, which runs the plug-in's ExitInstance.
//
// Load is a fallible factory: a module that cannot be loaded (kNotAModule),
// or lacks one of the eleven names (kMissingExport), is refused with a
// message that says which.
//
// Threads: load, call and destroy on the host's user-interface thread, the
// thread that owns the windows passed to Initialize.
#pragma once

#include <memory>
#include <string>

#include "host/hostkit/HostResult.h"
#include "platform/win32.h"
#include "plugin/PluginExports.h"

struct PluginExportTable {
    FormViewInitializeFn Initialize = nullptr;
    FormViewInitializeEngineFn InitializeEngine = nullptr;
    FormViewFinalizeFn Finalize = nullptr;
    FormViewGetActiveViewFn GetActiveView = nullptr;
    FormViewChangeMenuStateFn ChangeMenuState = nullptr;
    FormViewGetPluginInfoFn GetPluginInfo = nullptr;
    FormViewReadPrinterSettingsFn ReadPrinterSettings = nullptr;
    FormViewSetDefaltDataToPluginDataMgrFn SetDefaltDataToPluginDataMgr = nullptr;
    FormViewGetDependPluginDataFn GetDependPluginData = nullptr;
    FormViewCallFunctionFn CallFunction = nullptr;
    FormViewCheckMenuStateFn CheckMenuState = nullptr;
};

class PluginModule {
public:
    // Loads the module at `path` (UTF-16, as LoadLibraryW takes it) into
    // `module`, which stays null on failure.
    static HostResult Load(const std::u16string& path, std::unique_ptr<PluginModule>& module);

    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    HMODULE Handle() const { return module_; }
    const PluginExportTable& Exports() const { return exports_; }

    // Releases the module now (FreeLibrary, which runs ExitInstance); the
    // exports must not be called afterwards. Safe to call twice.
    void Unload();

private:
    PluginModule() = default;

    HMODULE module_ = nullptr;
    PluginExportTable exports_;
};
