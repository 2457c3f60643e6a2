#include "host/hostkit/PluginModule.h"

#include "platform/TextConversion.h"
#include "platform/platform.h"

namespace {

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

std::unique_ptr<PluginModule> PluginModule::Load(const std::u16string& path, LoadError* error, std::string* message) {
    auto fail = [&](LoadError e, std::string text) -> std::unique_ptr<PluginModule> {
        if (error != nullptr) *error = e;
        if (message != nullptr) *message = std::move(text);
        return nullptr;
    };
    const std::string shownPath = platform::Utf16ToUtf8(path);

    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr)
        return fail(LoadError::ModuleNotLoaded,
                    "cannot load the plug-in module " + shownPath + " (error " + std::to_string(GetLastError()) + ")");

    std::unique_ptr<PluginModule> plugin(new PluginModule());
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
        return fail(LoadError::MissingExport,
                    "the module " + shownPath + " is not a plug-in of this host: it lacks " + missing);

    if (error != nullptr) *error = LoadError::None;
    if (message != nullptr) message->clear();
    return plugin;
}

PluginModule::~PluginModule() { Unload(); }

void PluginModule::Unload() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
    exports_ = PluginExportTable{};
}
