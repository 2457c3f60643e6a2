// LarkspurSession: the utility's host, assembled from hostkit and driven
// through the plug-in's eleven exports only, as any host would drive it. Both
// front ends (the terminal and the scripted mode) act through it, so a script
// does exactly what a key press does.
//
// Start-up, in the order a host goes through it:
//   the clock (real, or virtual for automation);
//   the reference Host (windows, printer lock, data manager, progress dialog,
//   message-box presenter) with the plug-in path and the HostContext values
//   from the options; our own batch-save manager in the context, whose
//   document the export and import commands bind to files;
//   the printer port: the in-process simulator, or a TCP connection;
//   the data file locked (DataFileLock.h: the lock belongs to the file, so a
//   second utility on it is turned away whichever path or hard link it took;
//   a folder, a device or a pipe is refused before anything is locked) and
//   loaded into the data manager (a file that is not a data file is refused
//   and left alone, with no lock file left beside it; a missing one means a
//   first run). A folder that takes no file (read-only, or one that cannot
//   be made) does not stop the start: the settings are shown, and
//   CannotSaveHere says why they cannot be saved there. With
//   DataKeeping::kMemoryOnly there is no data file: nothing is locked,
//   read or written, every run is a first run, and DataPath stays empty
//   until ChangeDataFile names a file;
//   the plug-in loaded by path with its exports resolved by name;
//   FORMVIEWDLL_GetPluginInfo, and an entry of its data type registered when
//   the file had none; FORMVIEWDLL_Initialize; on a first run
//   FORMVIEWDLL_SetDefaltDataToPluginDataMgr; FORMVIEWDLL_ChangeMenuState(2),
//   which shows the page.
// Shutdown: FORMVIEWDLL_Finalize, the data file saved, the plug-in unloaded.
//
// The data file is written atomically (PluginDataManager::SaveToFile) after
// every action that changed the data manager, so a crash or a killed terminal
// loses at most the edit in progress. When it cannot be written, the data stays
// in memory and counts as unsaved: the front ends say so, naming the file, a
// later change or an explicit retry tries again, ChangeDataFile saves it
// elsewhere, and Shutdown answers the failure so the program can end with a
// status that says the settings were not kept.
//
// Threads: construct, use and destroy on one thread, which becomes the host's
// user-interface thread. The message-box handler runs on the platform's
// presenter thread (see platform.h); the progress listener on the
// user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/hostkit/Host.h"
#include "host/hostkit/HostResult.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/PrinterRead.h"
#include "host/session/SetOutcome.h"
#include "host/session/SetStage.h"
#include "host/session/WindowSnapshot.h"
#include "plugin/PluginExports.h"

class BatchSaveJsonMgr;
class TcpPrinterPort;
struct PluginExportTable;

namespace larkspur {

class DataFileLock;

class LarkspurSession {
public:
    using MessageBoxHandler = std::function<int(const MessageBoxRecorder::Box& box)>;
    using ProgressListener = std::function<void(int32_t percent)>;
    using RunObserver = std::function<void(const ProgressWindow::RunEvent& event)>;
    using StageListener = std::function<void(UiText words)>;

    explicit LarkspurSession(LarkspurOptions options);
    ~LarkspurSession();

    LarkspurSession(const LarkspurSession&) = delete;
    LarkspurSession& operator=(const LarkspurSession&) = delete;

    // Handlers take effect at once and may be set before Start (message boxes
    // can appear during it). Without a handler every box gets its first button.
    void SetMessageBoxHandler(MessageBoxHandler handler);
    void SetProgressListener(ProgressListener listener);
    // Told when the progress dialog of a "Set" opens and closes.
    void SetRunObserver(RunObserver observer);
    // Told, on the user-interface thread, when the words of a run's progress
    // change without a new value: the page reconnecting to the printer
    // during the read-back (SetStage.h), and its end.
    void SetStageListener(StageListener listener);
    // The words a progress display shows now: the stage of the last value,
    // or the reconnect the port gives away.
    UiText ProgressWords() const { return stages.Words(); }
    // Tells the stage listener the words now; a front end's own progress
    // dialog calls it when the session's note of changed words reaches it.
    void TellWords();

    // Runs the start-up above. After a failure the session may only be shut
    // down and destroyed.
    HostResult Start();
    // Finalize, save, unload. Also done by the destructor; safe twice. A
    // failure when the data could not be saved (it is lost with the program).
    HostResult Shutdown();

    // --- the plug-in's exports, with the results they answer ---------------
    int32_t ChangeMenuState(int32_t type);
    int32_t CallFunction(int32_t code, int32_t argument);
    int32_t ReadPrinterSettings();

    // --- what the printer holds -------------------------------------------------
    // Reads the printer's current settings through the engine (PrinterRead.h);
    // writes nothing to the printer or the data manager.
    PrinterSettings ReadPrinter();
    // Shows `words` on the page as the page shows stored settings (code 49),
    // while the data manager and the data file keep what they hold: the
    // record is lent to the page for its reload and given back. False when
    // there is no record or the page did not reload.
    bool ShowOnPage(const std::array<uint8_t, kBuzzerSettingsBytes>& words);

    // --- playing the user on the page ----------------------------------------
    // Clicks radio button, check box or push button `id` as a mouse would
    // (BM_CLICK, so the page gets BN_CLICKED). kNotFound or kNotUsable when
    // there is no such button or a person could not click it (hidden,
    // disabled).
    HostResult Click(int id);
    // Chooses the item whose data is `data` in combo box `id` as a person
    // choosing from its list (the page gets CBN_SELCHANGE when the selection
    // changed). `index` and `text` describe the item chosen.
    HostResult Select(int id, int32_t data, int& index, std::u16string& text);
    // Sends the page the command of its hidden "Set" button, as a host does:
    // WM_COMMAND with MAKEWPARAM(IDC_BUTTON_SET, BN_CLICKED) and the button's
    // handle. `report` says whether the data manager's record was written
    // meanwhile and what the host saw of the run (SetOutcome.h).
    HostResult SendSetCommand(SetReport& report);

    // --- batch save ------------------------------------------------------------
    // The plug-in answers success for an export or import even when keys
    // failed; these check every key it wrote or read (BatchSaveReport.h) and
    // fail with kKeysFailed, naming the keys and why, when any did. Warnings
    // (a value the page does not know, a key missing) are in BatchWarnings.
    //
    // Binds the batch-save document to `file` (its keys are kept when it
    // exists; a malformed file is refused and left alone), runs
    // FORMVIEWDLL_CallFunction(32) into `result` and saves the document to
    // the file atomically; when a key could not be written, the file is left
    // as it was.
    HostResult Export(const std::string& file, int32_t& result);
    // Binds the document to the keys of `file` (which must exist and be
    // well-formed) and runs FORMVIEWDLL_CallFunction(48) into `result`. The
    // document stays bound for a later ReadPrinterSettings. When a key could
    // not be read, the document is emptied and the page reloaded (code 49),
    // so that nothing of the file is taken by a later step.
    HostResult Import(const std::string& file, int32_t& result);
    // What the terminal's import does so that the page shows the file's
    // settings: Import, then FORMVIEWDLL_ReadPrinterSettings into `result`
    // (the page takes the store, restores every key and stores the record
    // when all were found), then code 49 (the page reloads and shows it).
    // A failed Import stops it, with nothing stored.
    HostResult ImportAndShow(const std::string& file, int32_t& result);
    // The warnings of the last Export, Import or ImportAndShow.
    const std::vector<std::string>& BatchWarnings() const { return batchWarnings; }

    // --- the printer -------------------------------------------------------------
    // A fault or timing setting of the printer behind the port ("write=refuse").
    HostResult ConfigurePrinter(const std::string& setting);
    // One line per setting the printer accepts.
    static std::string PrinterSettingsHelp();
    // Why the printer is not reached now (the port's last sentence, which
    // names it); success while it is connected, and for the built-in
    // simulator.
    HostResult PrinterProblem() const;
    // "the built-in printer simulator" or "the printer at tcp://HOST:PORT".
    std::string PrinterDescription() const;

    // --- what the host sees ------------------------------------------------------
    // The data manager's record of the plug-in's type (64 bytes for this
    // plug-in; empty when the entry holds nothing).
    std::vector<uint8_t> Record() const;
    std::vector<WindowInfo> Tree() const;
    HWND PageWindow() const;
    bool PageShown() const;
    // The host's main window and its container, for a front end that puts
    // windows of its own around them (null before Start).
    HWND MainWindowHandle() const;
    HWND ContainerHandle() const;
    // For a front end with a progress dialog of its own: `hooks` answer
    // UWM_CREATE_PROGRESS and UWM_RUN_PROGRESS in place of the host kit's
    // progress window (empty hooks put that one back), and the dialog passes
    // every value it is sent to ReportProgress, which tells the progress
    // listener as the host kit's window does. After Start.
    void UseProgressHooks(MainWindow::ProgressHooks hooks);
    void ReportProgress(int32_t percent);
    // The pixel size of one terminal cell on the page: its dialog font's base
    // units, measured with MapDialogRect.
    void PageBaseUnits(int& pixelsPerColumn, int& pixelsPerRow) const;
    // True once the plug-in has posted WM_CLOSE to the main window (it does
    // when it finds no language file at all).
    bool CloseRequested() const;
    // Dispatches messages posted to this thread's windows (the plug-in's
    // WM_CLOSE among them).
    void PumpPosted();
    const std::string& DataPath() const { return dataPath; }
    // The JSON file the batch-save document was last bound to (by an export
    // or an import); empty before.
    const std::string& BoundFile() const { return boundFile; }
    bool FirstRun() const { return firstRun; }
    const LarkspurOptions& Options() const { return options; }

    // When Persist writes the data file.
    enum class SaveAttempt {
        kWhenChanged,  // the data changed since the last save and since the last failed one
        kAgain,        // also when the last attempt on the same data failed
    };
    // Saves the data file. A failure is answered once per change of the data
    // (a later kWhenChanged on the same data answers success and writes
    // nothing); the data stays in memory, unsaved.
    HostResult Persist(SaveAttempt attempt = SaveAttempt::kWhenChanged);
    // The data manager holds data the data file does not.
    bool HasUnsavedData() const;
    // The failure of the last save that failed.
    const HostResult& LastSaveFailure() const { return lastSaveFailure; }
    // The reason of a save failure without the data file's name in front
    // ("cannot create a temporary file: No such file or directory").
    std::string SaveFailureReason(const HostResult& failure) const;
    // Makes `path` the data file: locks it (DataFileLock.h) and saves the
    // data there; the old file and its lock are let go. A file there that is
    // not a data file (a JSON export, a text) is refused (kTargetRefused) and
    // left as it is, as is a folder or a device. On failure everything stays
    // as it was.
    HostResult ChangeDataFile(const std::string& path);
    // Why the settings cannot be saved in the data file's folder, found at
    // start (a folder that is read-only or cannot be made); success when
    // they can, or once another data file was chosen.
    const HostResult& CannotSaveHere() const { return cannotSaveHere; }

private:
    // What binding the batch-save document to a file that is not there does.
    enum class MissingFile { kStartEmpty, kRefuse };

    // The steps of Start, in order.
    HostResult CreateHost();
    HostResult ConnectPrinter();
    HostResult LockDataFile();
    // The lock of `path` in `lock`, its folder made first; `cannotSave` says
    // why nothing can be saved there, when that is so.
    static HostResult Lock(const std::string& path, std::unique_ptr<DataFileLock>& lock, HostResult& cannotSave);
    // Saves the data manager into `path` through `lock`.
    HostResult SaveTo(const std::string& path, DataFileLock* lock);
    HostResult LoadDataFile();
    HostResult StartPlugin();

    uint32_t RecordWriteCount() const;
    // Every progress value of a run, from the host kit's window or a front
    // end's own dialog: noted, then told to the listener.
    void NoteProgress(int32_t percent);
    // From the port, on the thread that used it: the reconnect's progress.
    void NotePortEvent(HostPrinterPort::PortEvent event);
    uint32_t PortCloses() const;
    // Why the plug-in found no language files: the folder or its 0409.DAT
    // missing, in one sentence.
    std::string LanguageFilesProblem() const;
    HostResult BindDocument(const std::string& file, MissingFile missing);
    // The page's control `id` of the given kind that a person could operate.
    HostResult FindUsableControl(int id, bool (*isKind)(ControlKind), const char* kindName, HWND& control) const;

    LarkspurOptions options;
    std::string dataPath;
    std::string boundFile;
    // Destroyed after the host, which unloads the plug-in that uses them.
    std::unique_ptr<BatchSaveJsonMgr> batchSave;
    std::unique_ptr<TcpPrinterPort> tcpPort;
    std::unique_ptr<Host> host;
    PluginInfo info{};
    bool started = false;
    bool initialized = false;
    bool firstRun = false;
    bool dataReady = false;                  // the data file was loaded, or there was none
    std::unique_ptr<DataFileLock> dataLock;  // held while the session runs
    HostResult cannotSaveHere;
    // What the data file holds (none before the first save of a first run),
    // and what the last failed save tried to write.
    std::optional<PluginDataManager::ChangeStamp> savedStamp;
    std::vector<std::string> batchWarnings;
    std::optional<PluginDataManager::ChangeStamp> failedStamp;
    HostResult lastSaveFailure;
    MessageBoxHandler messageBoxHandler;
    ProgressListener progressListener;
    RunObserver runObserver;
    int lastProgressBelowEnd = -1;  // of the current or last "Set"
    StageListener stageListener;
    StageTracker stages;
    // The progress window of the run under way, told when the words change
    // without a value; null between runs.
    std::atomic<HWND> progressTarget{nullptr};
};

}  // namespace larkspur
