// Host: the assembled reference host that the tests and the utility use. It
// builds, in this order, everything the plug-in relies on from its host:
//   a message-box recorder installed as the platform's presenter,
//   the main window (shown, so pages inside it can be visible) with the
//   progress dialog attached, and the container window,
//   a printer port connected to the in-process printer simulator,
//   the printer lock (the host's critical section),
//   a PluginDataManager with an entry for the buzzer record (0x1000A),
//   optionally a batch-save manager,
//   the HostContext filled from the options and pointing at all of the above,
//   and the plug-in module, loaded by path with its exports resolved by name.
// It is torn down in the reverse order: the plug-in is unloaded (its
// controller finalises and destroys the page) before the windows and the host
// objects go.
//
// Keep it small: each piece is reachable through an accessor, so a test or the
// utility adds what it needs (a progress window, a file-backed store) by
// attaching it to the piece instead of widening this class.
//
// Threads: construct, use and destroy on one thread, which becomes the host's
// user-interface thread (it owns both windows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"
#include "plugin/HostContext.h"

#include "host/hostkit/ContainerWindow.h"
#include "host/hostkit/HostResult.h"
#include "host/hostkit/MainWindow.h"
#include "host/hostkit/MessageBoxRecorder.h"

class PluginModule;
class PluginDataManager;
class PrinterPort;
class BatchSaveMgr;
class PrinterSimulator;
class SimPrinterPort;
class BatchSaveJsonMgr;
class ProgressWindow;

struct HostOptions {
    uint32_t languageId = kLanguageIdEnglish;
    std::u16string languageDir;  // empty: the "lang" folder beside the running program
    int32_t interfaceKind = 1;
    std::u16string interfaceName = u"USB";
    int32_t modeWord = 0;
    int32_t portFlagA = 0;
    int32_t portFlagB = 0;
    bool registerBuzzerEntry = true;  // the data manager gets an entry for 0x1000A
    bool withBatchSave = false;       // create a batch-save manager (in memory)
    bool loadPlugin = true;           // load the plug-in module at construction
    std::u16string pluginPath;        // empty: QUORLBUZZERSTG beside the running program
    int mainWidth = 800;
    int mainHeight = 600;
    // The container's rectangle inside the main window's client area.
    int containerX = 0;
    int containerY = 0;
    int containerWidth = 760;
    int containerHeight = 570;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();

    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    MessageBoxRecorder& MessageBoxes() { return *messageBoxes; }
    MainWindow& Main() { return *mainWindow; }
    // The progress dialog, attached to the main window at construction.
    ProgressWindow& Progress() { return *progressWindow; }
    ContainerWindow& Container() { return *containerWindow; }
    HostContext& Context() { return *context; }
    PluginDataManager& DataManager() { return *dataManager; }
    PrinterPort* Port() const { return printerPort; }
    // The in-process printer simulator behind the default port (faults and
    // timings are set through its Configure).
    PrinterSimulator& Printer();
    // The simulator's port (its activity counters), whether or not in use.
    SimPrinterPort& SimPort();
    CRITICAL_SECTION& PrinterLock() { return printerLock; }
    // The batch-save manager with its JSON document; null unless the options
    // asked for batch save.
    BatchSaveJsonMgr* JsonBatchSave() const;
    // Null when the options did not load the plug-in, or loading failed
    // (LoadResult says why).
    PluginModule* Plugin() const { return plugin.get(); }
    // The last load of the plug-in: at construction, or by LoadPlugin.
    const HostResult& LoadResult() const { return loadResult; }
    // A failure when a text option did not fit its HostContext field (the
    // context then holds the options that fitted).
    const HostResult& ContextResult() const { return contextResult; }

    // Loads the plug-in module now (when the options did not): success when
    // it loaded and all eleven exports were found.
    HostResult LoadPlugin();
    // Unloads it: the library's clean-up destroys the controller.
    void UnloadPlugin();

    // FORMVIEWDLL_Initialize with the main window, the container window and the
    // host context; FORMVIEWDLL_Finalize. -1 when no plug-in is loaded.
    int32_t Initialize();
    int32_t Finalize();
    // FORMVIEWDLL_ChangeMenuState(type).
    int32_t ChangeMenuState(int32_t type);

    // The page window (child id 10 of the container), or null.
    HWND PageWindow() const;
    // A child control of the page window, or null.
    HWND PageControl(int id) const;

    // The shipped language folder beside the program.
    static std::u16string DefaultLanguageDirectory();

    // Hands a port supplied by another piece (for example a TCP client) to
    // the host context and the main window in place of the simulator's. The
    // port must outlive the plug-in's use of it.
    void UsePrinterPort(PrinterPort* port);

private:
    struct Parts;  // the simulator, its port and the batch-save manager (see Host.cpp)

    HostOptions options;
    std::unique_ptr<MessageBoxRecorder> messageBoxes;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ProgressWindow> progressWindow;
    std::unique_ptr<ContainerWindow> containerWindow;
    std::unique_ptr<Parts> parts;
    PrinterPort* printerPort = nullptr;
    CRITICAL_SECTION printerLock{};
    std::unique_ptr<PluginDataManager> dataManager;
    BatchSaveMgr* batchSaveMgr = nullptr;
    std::unique_ptr<HostContext> context;
    std::unique_ptr<PluginModule> plugin;
    HostResult loadResult;
    HostResult contextResult;
};
