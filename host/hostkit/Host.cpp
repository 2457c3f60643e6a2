// The assembled reference host: windows, printer lock, data manager, progress dialog and message boxes, built and torn
// down in the order a host keeps.
#include "host/hostkit/Host.h"

#include <string>
#if !defined(_WIN32)
#include <filesystem>
#include <system_error>
#endif

#include "engine/PrinterSimulator.h"
#include "formview/HostMessages.h"
#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/HostContextBuilder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/hostkit/SimPrinterPort.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"

namespace {

#if defined(_WIN32)
constexpr const char16_t* kPluginFileName = u"QUORLBUZZERSTG.dll";
#else
constexpr const char16_t* kPluginFileName = u"QUORLBUZZERSTG.so";
#endif

// The folder the running program was started from (with a trailing '/').
std::u16string ProgramDirectory() {
    char16_t buffer[MAX_PATH * 4] = {};
    // The size is given in characters, not bytes. A length of 0 on failure leaves the path empty,
    // which ends as "./" below.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0])));
    std::u16string path(buffer, length);
    const size_t slash = path.find_last_of(u"/\\");
    // The slash itself is kept: for "/opt/host/app" it is at index 9, and the first 10 characters
    // give "/opt/host/".
    return slash == std::u16string::npos ? std::u16string(u"./") : path.substr(0, slash + 1);
}

// NAME beside the program, where the build and a Windows installation keep
// it; an installation on Linux keeps it at INSTALLED, a path relative to the
// programs' folder (cmake/InstallLayout.cmake), which is taken when nothing
// of that name is beside the program.
std::u16string BesideProgramOrInstalled(const std::u16string& name, const std::string& installed) {
    const std::u16string beside = ProgramDirectory() + name;
#if !defined(_WIN32)
    std::error_code error;
    if (!std::filesystem::exists(platform::Utf16ToUtf8(beside), error)) {
        const std::filesystem::path installedPath(platform::Utf16ToUtf8(ProgramDirectory()) + installed);
        const std::u16string there = platform::Utf8ToUtf16(installedPath.lexically_normal().string());
        if (std::filesystem::exists(platform::Utf16ToUtf8(there), error)) return there;
    }
#else
    (void)installed;
#endif
    return beside;
}

}  // namespace

// The printer simulator, its port and the batch-save manager. They live here so
// that Host.h, which every test of the plug-in includes, names them without
// pulling in the simulator's or the JSON document's headers.
struct Host::Parts {
    // Declared before the port that is built on it, so that it is destroyed after it.
    PrinterSimulator simulator;
    std::unique_ptr<SimPrinterPort> port;
    std::unique_ptr<BatchSaveJsonMgr> batchSave;
};

Host::Host(HostOptions hostOptions) : options(std::move(hostOptions)) {
    // Made first and destroyed last, so it is in place for the plug-in's whole life.
    messageBoxes = std::make_unique<MessageBoxRecorder>();
    mainWindow = std::make_unique<MainWindow>(options.mainWidth, options.mainHeight);
    progressWindow = std::make_unique<ProgressWindow>();
    progressWindow->Attach(*mainWindow);
    containerWindow = std::make_unique<ContainerWindow>(mainWindow->Handle(), options.containerX, options.containerY,
                                                        options.containerWidth, options.containerHeight);

    parts = std::make_unique<Parts>();
    parts->port = std::make_unique<SimPrinterPort>(parts->simulator);
    // Only borrowed: Parts owns the default port, and UsePrinterPort may point this elsewhere.
    printerPort = parts->port.get();
    mainWindow->AttachPrinterPort(printerPort);

    InitializeCriticalSection(&printerLock);

    dataManager = std::make_unique<PluginDataManager>();
    if (options.registerBuzzerEntry) dataManager->AddEntry(PluginDataTypes::kBuzzerSettings);

    if (options.withBatchSave) {
        parts->batchSave = std::make_unique<BatchSaveJsonMgr>();
        batchSaveMgr = parts->batchSave.get();
    }

    // The language code is left empty here, so the builder derives it from languageId.
    HostContextOptions contextOptions;
    contextOptions.languageId = options.languageId;
    contextOptions.languageDir = options.languageDir.empty() ? DefaultLanguageDirectory() : options.languageDir;
    contextOptions.interfaceKind = options.interfaceKind;
    contextOptions.interfaceName = options.interfaceName;
    contextOptions.modeWord = options.modeWord;
    contextOptions.portFlagA = options.portFlagA;
    contextOptions.portFlagB = options.portFlagB;
    contextOptions.printerPort = printerPort;
    contextOptions.pluginDataMgr = dataManager->Mgr();
    contextOptions.printerLock = &printerLock;
    contextOptions.batchSaveMgr = batchSaveMgr;
    // The first outcome is the one ContextResult reports; the result of the second build below is
    // dropped on purpose.
    contextResult = HostContextBuilder::Build(contextOptions, context);
    if (!contextResult) {
        // Keep a usable context without the text that did not fit, so a test
        // of that case still has a host to talk to.
        HostContextOptions fitting = contextOptions;
        fitting.languageDir.clear();
        fitting.interfaceName.clear();
        (void)HostContextBuilder::Build(fitting, context);  // every text left fits
    }

    if (options.loadPlugin) (void)LoadPlugin();  // LoadResult keeps the outcome
}

Host::~Host() {
    // The plug-in goes first: its clean-up finalises and destroys the page,
    // which still talks to the windows and the host objects.
    UnloadPlugin();
    // Handles the messages still queued after the unloading while the windows they are meant for
    // exist.
    MainWindow::PumpPending();
    // The container is a child of the main window, so it goes before its parent.
    containerWindow.reset();
    mainWindow.reset();
    progressWindow.reset();
    // The context holds plain pointers to the batch-save manager, the data manager, the port and
    // the lock, so it goes before them.
    context.reset();
    if (parts) parts->batchSave.reset();
    batchSaveMgr = nullptr;
    dataManager.reset();
    parts.reset();
    printerPort = nullptr;
    DeleteCriticalSection(&printerLock);
    messageBoxes.reset();
}

PrinterSimulator& Host::Printer() { return parts->simulator; }

SimPrinterPort& Host::SimPort() { return *parts->port; }

BatchSaveJsonMgr* Host::JsonBatchSave() const { return parts ? parts->batchSave.get() : nullptr; }

// The host, the main window and the context each hold the port, so all three change together. The
// simulator's port stays alive in Parts and can be put back by passing SimPort().
void Host::UsePrinterPort(PrinterPort* port) {
    printerPort = port;
    mainWindow->AttachPrinterPort(port);
    if (context) context->printerPort = port;
}

HostResult Host::LoadPlugin() {
    if (plugin) return HostResult::Success();
    const std::u16string path =
        options.pluginPath.empty()
            ? BesideProgramOrInstalled(kPluginFileName,
                                       BZ_MODULES_FROM_PROGRAM "/" + platform::Utf16ToUtf8(kPluginFileName))
            : options.pluginPath;
    loadResult = PluginModule::Load(path, plugin);
    return loadResult;
}

void Host::UnloadPlugin() {
    if (!plugin) return;
    // Unload runs while the module object still exists; once the pointer is reset, LoadPlugin can
    // load again.
    plugin->Unload();
    plugin.reset();
}

int32_t Host::Initialize() {
    if (!plugin) return -1;
    // The plug-in is given the address of the host's own context, which stays valid until after
    // the destructor has unloaded it.
    return plugin->Exports().Initialize(mainWindow->Handle(), containerWindow->Handle(), context.get());
}

int32_t Host::Finalize() {
    if (!plugin) return -1;
    return plugin->Exports().Finalize();
}

int32_t Host::ChangeMenuState(int32_t type) {
    if (!plugin) return -1;
    return plugin->Exports().ChangeMenuState(type);
}

HWND Host::PageWindow() const {
    // Looked up on each call and not remembered, so a page that has been destroyed gives null and
    // not a stale handle.
    HWND container = containerWindow ? containerWindow->Handle() : nullptr;
    return container ? GetDlgItem(container, kHostPageWindowId) : nullptr;
}

HWND Host::PageControl(int id) const {
    HWND page = PageWindow();
    return page ? GetDlgItem(page, id) : nullptr;
}

std::u16string Host::DefaultLanguageDirectory() { return BesideProgramOrInstalled(u"lang", BZ_LANG_FROM_PROGRAM); }
