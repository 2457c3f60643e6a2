// Loads a plug-in module as a host does, by path, and resolves its eleven exports by name.
#include "host/hostkit/PluginModule.h"

#include "platform/TextConversion.h"
#include "platform/platform.h"

namespace {

// Why LoadLibraryW failed, in words.
std::string WhyNotLoaded(DWORD error) {
    switch (error) {
        case ERROR_MOD_NOT_FOUND:
            return "there is no such file";
        case ERROR_BAD_EXE_FORMAT:
            return "it is not a module this program can load (another format, or a library it needs is missing)";
        case ERROR_DLL_INIT_FAILED:
            return "its start-up code failed";
        default:
            return "the system answered error " + std::to_string(error);
    }
}

// A failed lookup adds its name to the shared list, so two absent exports A and B read "A, B" in
// one message. Load judges by that list and ignores the returned bool.
template <typename Fn>
bool ResolveByName(HMODULE module, const char* name, Fn* slot, std::string* missing) {
    *slot = reinterpret_cast<Fn>(GetProcAddress(module, name));
    if (*slot == nullptr) {
        if (!missing->empty()) *missing += ", ";
        *missing += name;
        return false;
    }
    return true;
}

}  // namespace

HostResult PluginModule::Load(const std::u16string& path, std::unique_ptr<PluginModule>& loaded) {
    // A module the caller still holds here is released before the new one is loaded, even if that
    // load then fails.
    loaded.reset();
    const std::string shownPath = platform::Utf16ToUtf8(path);

    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr)
        return HostResult::Failure(HostError::kNotAModule,
                                   "cannot load the plug-in module " + shownPath + ": " + WhyNotLoaded(GetLastError()));

    std::unique_ptr<PluginModule> plugin(new PluginModule());
    // The handle is stored before any lookup, so the early return for missing exports frees the
    // library through the destructor.
    plugin->module_ = module;
    PluginExportTable& t = plugin->exports_;
    std::string missing;
    ResolveByName(module, PluginExportName::kInitialize, &t.Initialize, &missing);
    ResolveByName(module, PluginExportName::kInitializeEngine, &t.InitializeEngine, &missing);
    ResolveByName(module, PluginExportName::kFinalize, &t.Finalize, &missing);
    ResolveByName(module, PluginExportName::kGetActiveView, &t.GetActiveView, &missing);
    ResolveByName(module, PluginExportName::kChangeMenuState, &t.ChangeMenuState, &missing);
    ResolveByName(module, PluginExportName::kGetPluginInfo, &t.GetPluginInfo, &missing);
    ResolveByName(module, PluginExportName::kReadPrinterSettings, &t.ReadPrinterSettings, &missing);
    ResolveByName(module, PluginExportName::kSetDefaltDataToPluginDataMgr, &t.SetDefaltDataToPluginDataMgr, &missing);
    ResolveByName(module, PluginExportName::kGetDependPluginData, &t.GetDependPluginData, &missing);
    ResolveByName(module, PluginExportName::kCallFunction, &t.CallFunction, &missing);
    ResolveByName(module, PluginExportName::kCheckMenuState, &t.CheckMenuState, &missing);
    if (!missing.empty())
        return HostResult::Failure(HostError::kMissingExport,
                                   "the module " + shownPath + " is not a plug-in of this host: it lacks " + missing);

    loaded = std::move(plugin);
    return HostResult::Success();
}

PluginModule::~PluginModule() { Unload(); }

void PluginModule::Unload() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
        // Clearing the handle keeps a second call, or the destructor after an explicit Unload,
        // from freeing the library twice.
        module_ = nullptr;
    }
    exports_ = PluginExportTable{};
}
