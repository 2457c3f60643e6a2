// The utility's host session: start-up, the plug-in's exports in a host's order, the data file and its saves, and
// shutdown.
#include "host/session/LarkspurSession.h"

#include <filesystem>
#include <system_error>

#include "batchsave/BatchSaveKeys.h"
#include "engine/PrinterSimulator.h"
#include "host/hostkit/AtomicFile.h"
#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/BatchSaveReport.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/LineEscape.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "host/session/DataFileLock.h"
#include "host/session/DataFilePath.h"
#include "host/session/SessionClock.h"
#include "host/session/TextCells.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

// An error while looking the path up counts as "not there", since the overload with an error code
// answers false instead of throwing. For such a path Export starts from an empty document and
// Import refuses.
bool FileExists(const std::string& path) {
    std::error_code unused;
    return std::filesystem::exists(PathFromUtf8(path), unused);
}

// The fallback is a clause, not a sentence, because the text is set into a longer message such as
// LoadDataFile's.
std::string DescribeFileFailure(const HostResult& status) {
    return status.Message().empty() ? std::string("it cannot be read") : status.Message();
}

// Every refusal by an export during StartPlugin gets this one error kind, so only the message
// tells which export it was and what it answered.
HostResult PluginFailure(std::string message) {
    return HostResult::Failure(HostError::kPluginFailed, std::move(message));
}

// Passed by address to FindUsableControl, as is IsComboBox, so both must keep the signature
// bool(ControlKind).
bool IsButton(ControlKind kind) {
    return kind == ControlKind::RadioButton || kind == ControlKind::CheckBox || kind == ControlKind::PushButton;
}

bool IsComboBox(ControlKind kind) { return kind == ControlKind::ComboBox; }

}  // namespace

// Only keeps the options. There is no host until Start, so handlers set before then wait in the
// members and CreateHost hands them on.
LarkspurSession::LarkspurSession(LarkspurOptions sessionOptions) : options(std::move(sessionOptions)) {}

// The result of the last save is dropped here. A caller that must report lost settings calls
// Shutdown itself first; the second call then finds no host and returns at once.
LarkspurSession::~LarkspurSession() { (void)Shutdown(); }

// The handler is kept as well as passed on: a host that exists takes it now, and one made later
// gets it in CreateHost.
void LarkspurSession::SetMessageBoxHandler(MessageBoxHandler handler) {
    messageBoxHandler = std::move(handler);
    if (host) {
        if (messageBoxHandler) {
            host->MessageBoxes().SetResponder(messageBoxHandler);
        } else {
            host->MessageBoxes().SetResponder({});
        }
    }
}

// Nothing is passed to the host: NoteProgress looks at this member at each value, so a new
// listener takes effect from the next value on.
void LarkspurSession::SetProgressListener(ProgressListener listener) { progressListener = std::move(listener); }

void LarkspurSession::SetStageListener(StageListener listener) { stageListener = std::move(listener); }

void LarkspurSession::TellWords() {
    if (stageListener) stageListener(stages.Words());
}

// Answers 0 also when there is no host, no port, or a port that is not a HostPrinterPort. The
// stage tracker gets this count along with each progress value and port event.
uint32_t LarkspurSession::PortCloses() const {
    const auto* port = host ? dynamic_cast<const HostPrinterPort*>(host->Port()) : nullptr;
    return port ? port->GetActivity().closes : 0;
}

// Runs on the thread that used the port, which is why the target window is an atomic, read once
// into a local. SendMessageW returns only after the window has handled the note.
void LarkspurSession::NotePortEvent(HostPrinterPort::PortEvent event) {
    const HWND target = progressTarget.load();
    if (!target) return;  // no run: nothing shows a stage
    // Sent, not posted: the words are shown before the page goes on, and a
    // posted note could arrive after the run's window is gone.
    if (stages.Port(event, PortCloses())) SendMessageW(target, kProgressWordsChanged, 0, 0);
}

// The tracker is updated before the listener is called, so a listener that asks for ProgressWords
// gets the words of this value and not of the one before.
void LarkspurSession::NoteProgress(int32_t percent) {
    stages.Value(percent, PortCloses());
    // The closing 100 is left out so that the last real stage survives: after 10, 55, 100 this
    // holds 55, which SendSetCommand reports as lastStage.
    if (percent < 100) lastProgressBelowEnd = percent;
    if (progressListener) progressListener(percent);
}

void LarkspurSession::SetRunObserver(RunObserver observer) {
    runObserver = std::move(observer);
    if (host) host->Progress().SetRunObserver(runObserver);
}

// The flag is set before the first step, so the steps run once per session even when one fails. A
// later call answers success whatever the first one answered, so the caller has to keep the first
// result.
HostResult LarkspurSession::Start() {
    if (started) return HostResult::Success();
    started = true;
    (void)SelectClock(options.clock);  // the front end told the person when there was no such clock
    // Each step runs only if the one before it succeeded, and the first failure is the one
    // returned. What was built by then stays until Shutdown.
    HostResult result = CreateHost();
    if (result) result = ConnectPrinter();
    // The observer goes on after ConnectPrinter because that step may put the TCP port in place of
    // the host's own; set earlier, it would sit on the port no longer used.
    if (result) {
        if (auto* port = dynamic_cast<HostPrinterPort*>(host->Port()))
            port->SetEventObserver([this](HostPrinterPort::PortEvent event) { NotePortEvent(event); });
    }
    // The lock comes before the load, so no second utility can change the file between the reading
    // of its settings and a later save over them.
    if (result) result = LockDataFile();
    if (result) result = LoadDataFile();
    if (result) result = StartPlugin();
    return result;
}

// Builds the host with its windows and listeners but without the plug-in. StartPlugin loads that
// last, when the port, the batch-save manager and the data it will look for are in place.
HostResult LarkspurSession::CreateHost() {
    HostOptions hostOptions;
    hostOptions.languageId = options.languageId;
    // An empty option is not passed on, which leaves the host options' own default in force.
    if (!options.languageDir.empty()) hostOptions.languageDir = platform::Utf8ToUtf16(options.languageDir);
    hostOptions.interfaceKind = options.interfaceKind;
    hostOptions.interfaceName = platform::Utf8ToUtf16(options.interfaceName);
    hostOptions.modeWord = options.modeWord;
    hostOptions.portFlagA = options.portFlagA;
    hostOptions.portFlagB = options.portFlagB;
    // The entry is registered from the plug-in's own info once it is loaded,
    // after the data file has had its say.
    hostOptions.registerBuzzerEntry = false;
    // The host is told not to bring a batch-save manager because the session puts its own into the
    // context below, where BindDocument can reach the document.
    hostOptions.withBatchSave = false;
    hostOptions.loadPlugin = false;
    if (!options.modulePath.empty()) hostOptions.pluginPath = platform::Utf8ToUtf16(options.modulePath);
    host = std::make_unique<Host>(hostOptions);
    if (messageBoxHandler) host->MessageBoxes().SetResponder(messageBoxHandler);
    host->Progress().SetListener([this](int32_t percent) { NoteProgress(percent); });
    host->Progress().SetWordsListener([this] { TellWords(); });
    // Empty hooks select the host kit's own progress window. It still goes through the session's
    // wrappers, so stages and port events work the same for either kind of dialog.
    UseProgressHooks({});
    if (runObserver) host->Progress().SetRunObserver(runObserver);
    // The worker's result tells the user why a "Set" failed.
    host->Main().ReadExitCodes(true);
    if (!host->ContextResult()) return host->ContextResult().Within("an option does not fit the host context");

    batchSave = std::make_unique<BatchSaveJsonMgr>();
    // The context gets a bare pointer while the session stays the owner, so the manager has to
    // outlive the host and the plug-in that use it.
    host->Context().batchSaveMgr = batchSave.get();
    return HostResult::Success();
}

HostResult LarkspurSession::ConnectPrinter() {
    // For any other kind of printer the port the host already has stays in use.
    if (options.printer != PrinterKind::Tcp) return HostResult::Success();
    std::string address = "tcp://" + options.tcpHost + ":" + std::to_string(options.tcpPort);
    if (options.tcpHost.find(':') != std::string::npos)
        address = "tcp://[" + options.tcpHost + "]:" + std::to_string(options.tcpPort);
    // A printer that is off does not stop the start: the stored settings can
    // be shown and exported, and Set and Play try the printer again.
    HostResult connected = TcpPrinterPort::ConnectOrRetryLater(address, tcpPort);
    // The test is on the port, not on the result: a failed connection that still yields a port is
    // one to be retried later, and only a missing port stops the start.
    if (!tcpPort) return connected.Within("cannot reach the printer at " + address);
    // The host borrows the port and the session owns it, so Shutdown resets the host first.
    host->UsePrinterPort(tcpPort.get());
    return HostResult::Success();
}

// Two utilities on one data file would each overwrite what the other stored;
// the second one is turned away instead.
HostResult LarkspurSession::Lock(const std::string& path, std::unique_ptr<DataFileLock>& lock, HostResult& cannotSave) {
    // A folder that cannot be made is not an error yet. The lock is tried all the same, and a
    // refused lock is the answer that counts.
    const HostResult folder = EnsureParentFolder(path);
    if (HostResult locked = DataFileLock::Acquire(path, lock); !locked) return locked;
    // Two answers leave this method: the returned one says whether to go on, cannotSave whether
    // the file can be written. A HostResult is true on success, so a true cannotSave means that
    // saving is possible.
    cannotSave = lock->CannotSaveReason();
    // The folder's own reason says more than the lock file's.
    if (!cannotSave && !folder) cannotSave = folder;
    return HostResult::Success();
}

HostResult LarkspurSession::LockDataFile() {
    // In memory only there is no file, so nothing to lock: dataPath stays
    // empty until a data file is chosen (ChangeDataFile).
    if (options.dataKeeping == DataKeeping::kMemoryOnly) return HostResult::Success();
    dataPath = options.dataPath.empty() ? DefaultDataPath() : options.dataPath;
    // A folder that takes no file ends up in cannotSaveHere and the start goes on; only a refused
    // lock is returned as a failure.
    return Lock(dataPath, dataLock, cannotSaveHere);
}

// With a lock, the write is handed to DataFileLock::Save to be carried out; without one it is done
// directly. The path must be the one the lock was acquired for.
HostResult LarkspurSession::SaveTo(const std::string& path, DataFileLock* lock) {
    auto save = [&] { return host->DataManager().SaveToFile(PathFromUtf8(path)); };
    return lock ? lock->Save(save) : save();
}

// Sets the state Persist relies on. A loaded file sets savedStamp, a missing one leaves it empty
// so that the first Persist writes, and a refused one leaves dataReady false so that no save can
// replace it.
HostResult LarkspurSession::LoadDataFile() {
    if (options.dataKeeping == DataKeeping::kMemoryOnly) {
        firstRun = true;
        dataReady = true;
        return HostResult::Success();
    }
    HostResult loaded = host->DataManager().LoadFromFile(PathFromUtf8(dataPath));
    if (loaded.Error() == HostError::kNotFound) {
        firstRun = true;
    } else if (!loaded) {
        // Nothing of this run stays beside a file it refused.
        dataLock->Abandon();
        dataLock.reset();
        return HostResult::Failure(loaded.Error(), "the data file " + dataPath + " cannot be used (" +
                                                       DescribeFileFailure(loaded) +
                                                       "); it was left as it is. Move it away, or name another "
                                                       "file with --data.");
    } else {
        // Taken right after the load, so data nobody has touched since compares as saved and the
        // file is not rewritten.
        savedStamp = host->DataManager().Stamp();
    }
    dataReady = true;
    return HostResult::Success();
}

// Looks for the cause in order: the folder's name, the folder, then its 0409.DAT. Each sentence
// holds only because the checks before it passed, so the order matters.
std::string LarkspurSession::LanguageFilesProblem() const {
    const std::string dir =
        options.languageDir.empty() ? platform::Utf16ToUtf8(Host::DefaultLanguageDirectory()) : options.languageDir;
    // The plug-in takes the folder as UTF-16 text: a name of other bytes
    // reaches it changed, and it finds nothing there.
    if (const std::string_view part = FirstNonUtf8Part(dir); !part.empty())
        return "the name of the language folder " + ShowName(dir) + " is not UTF-8 text" +
               (part.size() < dir.size() ? " (" + ShowName(part) + " is not)" : std::string()) +
               ", so the plug-in, which takes folder names as UTF-16 text, cannot open the files in it (give the "
               "folder a UTF-8 name, or name another with --lang-dir)";
    // The error code keeps the two lookups from throwing; a folder or file that cannot be looked
    // up is reported like a missing one.
    std::error_code error;
    if (!std::filesystem::is_directory(PathFromUtf8(dir), error))
        return "the language folder " + dir + " does not exist (name the folder of the NNNN.DAT files with --lang-dir)";
    if (!std::filesystem::exists(PathFromUtf8(dir + "/0409.DAT"), error))
        return "the language folder " + dir +
               " holds no 0409.DAT, the English texts the page needs when its language has no file (name the folder "
               "that holds them with --lang-dir)";
    // The folder and the English texts are both there, so nothing found here explains the closing,
    // and the person is pointed to the plug-in's own message.
    return "its message said why";
}

HostResult LarkspurSession::StartPlugin() {
    if (HostResult loaded = host->LoadPlugin(); !loaded) return loaded.Within("cannot load the plug-in");
    const PluginExportTable& exports = host->Plugin()->Exports();
    // Has to come before any access to the record: info.dataType is the key by which Record,
    // RecordWriteCount and ShowOnPage find it.
    int32_t r = exports.GetPluginInfo(&info);
    if (r != PluginResult::kOk)
        return PluginFailure("the plug-in gave no plug-in information (FORMVIEWDLL_GetPluginInfo answered " +
                             std::to_string(r) + ")");
    PluginDataManager& data = host->DataManager();
    if (data.FindIndex(info.dataType) < 0) data.AddEntry(info.dataType);
    // A data file can exist and still hold nothing for this plug-in, either no entry or an empty
    // one. That counts as a first run too, so the defaults are supplied below.
    if (data.Data(info.dataType).empty()) firstRun = true;

    r = host->Initialize();
    // The plug-in asks for closing by a posted message, which has no effect until it is
    // dispatched. Without this pump CloseRequested below would still answer false.
    PumpPosted();
    if (r != PluginResult::kOk)
        return PluginFailure("the plug-in did not start (FORMVIEWDLL_Initialize answered " + std::to_string(r) + ")");
    // Set before the check for a close request, so that Shutdown calls Finalize even when the
    // start fails from here on.
    initialized = true;
    if (CloseRequested()) return PluginFailure("the plug-in closed the utility: " + LanguageFilesProblem());
    if (firstRun) {
        r = exports.SetDefaltDataToPluginDataMgr(info.dataType);
        if (r != PluginResult::kOk)
            return PluginFailure(
                "the plug-in did not supply its default settings (FORMVIEWDLL_SetDefaltDataToPluginDataMgr "
                "answered " +
                std::to_string(r) + ")");
    }
    // A folder that takes no file is said by the front ends (CannotSaveHere)
    // and counts as unsaved data, as a save that fails later does.
    if (HostResult saved = Persist(); !saved && cannotSaveHere)
        return HostResult::Failure(saved.Error(), "cannot write the data file " + DescribeFileFailure(saved));
    // Comes after the save, so a start that fails because the data file cannot be written returns
    // without showing the page.
    host->ChangeMenuState(MenuState::kShow);
    PumpPosted();
    return HostResult::Success();
}

// Takes things down in the order of their use: the observer, the plug-in's Finalize, the save, the
// plug-in and host, then what they borrowed, and the lock last. With no host, before Start or
// after an earlier Shutdown, there is nothing to do.
HostResult LarkspurSession::Shutdown() {
    if (!host) return HostResult::Success();
    // The observer captures this session, so it is taken off before anything it touches goes away.
    if (auto* port = dynamic_cast<HostPrinterPort*>(host->Port())) port->SetEventObserver({});
    if (initialized) {
        host->Finalize();
        initialized = false;
    }
    // Pumped between Finalize and the last save, so that whatever Finalize posted is handled and
    // any data it changes is still saved.
    PumpPosted();
    // The last save; a failure leaves the file as the previous save wrote it,
    // and the caller says that the data is lost.
    HostResult saved = Persist(SaveAttempt::kAgain);
    if (saved && HasUnsavedData()) saved = lastSaveFailure;
    host->UnloadPlugin();
    host.reset();
    tcpPort.reset();
    batchSave.reset();
    // Held until after the last save, so no other utility can take the file while this one still
    // has to write it.
    dataLock.reset();
    dataReady = false;
    return saved;
}

// Like the two calls below, it pumps before returning, so the caller sees the page after the
// messages the call posted. The -1 is the session's own answer for no plug-in.
int32_t LarkspurSession::ChangeMenuState(int32_t type) {
    if (!host || !host->Plugin()) return -1;
    int32_t r = host->ChangeMenuState(type);
    PumpPosted();
    return r;
}

int32_t LarkspurSession::CallFunction(int32_t code, int32_t argument) {
    if (!host || !host->Plugin()) return 0;
    int32_t r = host->Plugin()->Exports().CallFunction(code, argument);
    PumpPosted();
    return r;
}

int32_t LarkspurSession::ReadPrinterSettings() {
    if (!host || !host->Plugin()) return -1;
    int32_t r = host->Plugin()->Exports().ReadPrinterSettings();
    PumpPosted();
    return r;
}

// The checks go from existence to kind, visibility and enabled state, and the first that fails
// gives the reason. With no page, any id is answered as not found.
HostResult LarkspurSession::FindUsableControl(int id, bool (*isKind)(ControlKind), const char* kindName,
                                              HWND& control) const {
    HWND page = PageWindow();
    control = page ? GetDlgItem(page, id) : nullptr;
    auto unusable = [id](const std::string& why) {
        return HostResult::Failure(HostError::kNotUsable, "control " + std::to_string(id) + " " + why);
    };
    if (!control) return HostResult::Failure(HostError::kNotFound, "the page has no control " + std::to_string(id));
    if (!isKind(DescribeWindow(control).kind)) return unusable(std::string("is not ") + kindName);
    // IsWindowVisible also answers false when a parent is hidden, so no control can be used while
    // the page itself is not shown.
    if (!IsWindowVisible(control)) return unusable("is hidden");
    if (!IsWindowEnabled(control)) return unusable("is disabled");
    return HostResult::Success();
}

// The click changes the page and perhaps the record, but nothing is saved here; writing the data
// file is left to Persist.
HostResult LarkspurSession::Click(int id) {
    HWND button = nullptr;
    if (HostResult usable = FindUsableControl(id, &IsButton, "a button", button); !usable) return usable;
    if (!platform::ClickButton(button))
        return HostResult::Failure(HostError::kNotUsable, "control " + std::to_string(id) + " did not take the click");
    PumpPosted();
    return HostResult::Success();
}

// Finds the item by its data, not its position: with items whose data are 0, 5 and 9, data 9 gives
// index 2. When two items share the data, the first one is chosen.
HostResult LarkspurSession::Select(int id, int32_t data, int& index, std::u16string& text) {
    HWND combo = nullptr;
    if (HostResult usable = FindUsableControl(id, &IsComboBox, "a combo box", combo); !usable) return usable;
    // On an error the count is -1, the loop does not run, and the answer is that there is no such
    // item.
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    index = -1;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == static_cast<LRESULT>(data)) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0)
        return HostResult::Failure(
            HostError::kNotFound, "combo box " + std::to_string(id) + " has no item with data " + std::to_string(data));
    if (!platform::SelectComboItemAsUser(combo, index))
        return HostResult::Failure(HostError::kNotUsable,
                                   "combo box " + std::to_string(id) + " did not take the choice");
    // Read again after the choice, since the page's handler may have changed the list; the bounds
    // check covers a list that has become shorter than the index.
    WindowInfo after = DescribeWindow(combo);
    text = static_cast<size_t>(index) < after.items.size() ? after.items[static_cast<size_t>(index)].text
                                                           : std::u16string();
    PumpPosted();
    return HostResult::Success();
}

// Notes the counters before the command, sends it, and builds the report from the differences, so
// that earlier runs do not show up in it.
HostResult LarkspurSession::SendSetCommand(SetReport& report) {
    report = SetReport{};
    HWND page = PageWindow();
    if (!page) return HostResult::Failure(HostError::kNotStarted, "the plug-in has no page");
    HWND button = GetDlgItem(page, IDC_BUTTON_SET);
    auto* port = dynamic_cast<HostPrinterPort*>(host->Port());
    const HostPrinterPort::Activity activityBefore = port ? port->GetActivity() : HostPrinterPort::Activity{};
    const uint32_t writesBefore = RecordWriteCount();
    const int runsBefore = host->Main().ProgressRuns();
    const int queriesBefore = host->Main().PrinterStateQueries();
    lastProgressBelowEnd = -1;

    // Sent straight to the page because the button is hidden and Click would refuse it.
    // SendMessageW returns when the page has finished with the command, so the counters can be
    // read afterwards.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SET, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    PumpPosted();

    // Compares the number of writes, not the bytes, so storing the same settings again still
    // counts as stored.
    report.stored = RecordWriteCount() != writesBefore;
    report.ran = host->Main().ProgressRuns() != runsBefore;
    // The exit code is asked for only if this command started a run; otherwise it would be that of
    // an earlier one.
    report.exitCodeKnown = report.ran && host->Main().LastExitCode(&report.exitCode);
    report.stateAsked = host->Main().PrinterStateQueries() != queriesBefore;
    // Filled in even when this command did not ask the printer, so it may be an older answer. Read
    // it together with stateAsked.
    report.printerState = host->Main().LastPrinterState();
    report.lastStage = lastProgressBelowEnd;
    if (port) {
        const HostPrinterPort::Activity after = port->GetActivity();
        report.functionsUsable = port->available != 0;
        report.resets = after.resetA - activityBefore.resetA;
        report.opens = after.opens - activityBefore.opens;
    }
    if (tcpPort) {
        if (HostResult problem = tcpPort->LastProblem(); !problem) report.portProblem = problem.Message();
    }
    // Success means only that the command reached the page. Whether the settings were stored or
    // the printer took them is in the report.
    return HostResult::Success();
}

// Loads an existing file into the one document the plug-in works on, or for an export starts an
// empty one. boundFile changes only when the binding succeeded.
HostResult LarkspurSession::BindDocument(const std::string& file, MissingFile missing) {
    if (!host || !batchSave) return HostResult::Failure(HostError::kNotStarted, "the utility has not started");
    BatchSaveDocument& document = batchSave->Document();
    if (FileExists(file)) {
        HostResult loaded = document.LoadFile(file);
        if (loaded) boundFile = file;
        return loaded;
    }
    if (missing == MissingFile::kRefuse) return HostResult::Failure(HostError::kNotFound, file + ": no such file");
    // Without this, keys of the file bound before would be written into the new one.
    document.Clear();
    boundFile = file;
    return HostResult::Success();
}

HostResult LarkspurSession::Export(const std::string& file, int32_t& result) {
    batchWarnings.clear();
    if (HostResult bound = BindDocument(file, MissingFile::kStartEmpty); !bound) return bound;
    // Started just before the call, so the report below covers the keys of this export only.
    batchSave->Store().BeginJournal();
    result = CallFunction(FunctionCode::kBatchExport, 0);
    // The plug-in's own answer goes back in result but decides nothing; the journal decides
    // whether the file is written.
    const BatchSaveReport report = ReportExport(batchSave->Store());
    batchWarnings = report.warnings;
    if (report.Failed())
        return HostResult::Failure(HostError::kKeysFailed,
                                   file + ": not written, the page's settings did not go in: " + report.FailureText());
    return batchSave->Document().SaveFile(file);
}

HostResult LarkspurSession::Import(const std::string& file, int32_t& result) {
    batchWarnings.clear();
    if (HostResult bound = BindDocument(file, MissingFile::kRefuse); !bound) return bound;
    batchSave->Store().BeginJournal();
    result = CallFunction(FunctionCode::kBatchImport, 0);
    const BatchSaveReport report = ReportImport(batchSave->Store(), BuzzerBatchKeys::kAll);
    batchWarnings = report.warnings;
    if (report.Failed()) {
        // The page took defaults for what it could not read: it drops them,
        // and nothing of the file is left for a later step to take.
        batchSave->Document().Clear();
        CallFunction(FunctionCode::kReload, 0);
        return HostResult::Failure(HostError::kKeysFailed, file + ": nothing was imported: " + report.FailureText());
    }
    // The page has the file's values but the session has stored nothing yet; ImportAndShow adds
    // the steps that do.
    return HostResult::Success();
}

HostResult LarkspurSession::ImportAndShow(const std::string& file, int32_t& result) {
    if (HostResult imported = Import(file, result); !imported) return imported;
    // Replaces the answer of the import in result. It must run before the reload, which shows the
    // stored record and would otherwise bring back the old settings.
    result = ReadPrinterSettings();
    CallFunction(FunctionCode::kReload, 0);
    return HostResult::Success();
}

HostResult LarkspurSession::ConfigurePrinter(const std::string& setting) {
    auto* port = host ? dynamic_cast<HostPrinterPort*>(host->Port()) : nullptr;
    if (!port) return HostResult::Failure(HostError::kNotStarted, "there is no printer port");
    return port->Configure(setting);
}

std::string LarkspurSession::PrinterSettingsHelp() { return PrinterSimulator::SettingsHelp(); }

std::string LarkspurSession::PrinterDescription() const {
    if (options.printer == PrinterKind::Tcp)
        return "the printer at tcp://" + options.tcpHost + ":" + std::to_string(options.tcpPort);
    return "the built-in printer simulator";
}

// Works without a plug-in as well: the path then stays empty, and the engine lookup gets an empty
// path.
PrinterSettings LarkspurSession::ReadPrinter() {
    if (!host) return {};
    std::u16string pluginPath;
    if (PluginModule* plugin = host->Plugin()) {
        char16_t buffer[MAX_PATH * 4] = {};
        const DWORD length = GetModuleFileNameW(plugin->Handle(), reinterpret_cast<LPWSTR>(buffer),
                                                static_cast<DWORD>(sizeof(buffer) / sizeof(buffer[0])));
        // A failed call gives length 0, which leaves the path empty.
        pluginPath.assign(buffer, length);
    }
    return ReadFromPrinter(host->Port(), EngineModuleBeside(pluginPath));
}

bool LarkspurSession::ShowOnPage(const std::array<uint8_t, kBuzzerSettingsBytes>& words) {
    if (!host || !host->Plugin()) return false;
    PluginDataManager& data = host->DataManager();
    const int32_t index = data.FindIndex(info.dataType);
    MemoryPluginDataStream* stream = index >= 0 ? data.Stream(index) : nullptr;
    if (stream == nullptr || stream->Bytes().size() < kBuzzerSettingsOffset + kBuzzerSettingsBytes) return false;
    // Lending the record changes the stream's count, not what the data file
    // would hold: a data file that was saved stays counted as saved.
    const bool wasSaved = !HasUnsavedData();
    // A full copy, because SetBytes replaces the whole record and the old bytes must be put back
    // exactly.
    const std::vector<uint8_t> stored = stream->Bytes();
    std::vector<uint8_t> lent = stored;
    // Only the settings' own bytes are overlaid; the rest of the record stays, so the page reloads
    // a complete one. The size check above keeps the copy inside it.
    std::copy(words.begin(), words.end(), lent.begin() + kBuzzerSettingsOffset);
    stream->SetBytes(std::move(lent));
    const int32_t r = CallFunction(FunctionCode::kReload, 0);
    // Put back before the answer is looked at, so a failed reload does not leave the lent bytes in
    // the record.
    stream->SetBytes(stored);
    // The stamp is taken after the last SetBytes; an earlier one would already be out of date.
    // Data that was unsaved before stays unsaved.
    if (wasSaved) savedStamp = data.Stamp();
    return r == PluginResult::kPageOk;
}

HostResult LarkspurSession::PrinterProblem() const {
    if (!tcpPort || tcpPort->IsOpen() == 1) return HostResult::Success();
    HostResult problem = tcpPort->LastProblem();
    // A closed port may have no problem noted, for which LastProblem answers success; a general
    // sentence then stands in, so a closed port is not reported as fine.
    return problem ? HostResult::Failure(HostError::kUnreachable, "the printer is not connected") : problem;
}

std::vector<uint8_t> LarkspurSession::Record() const {
    if (!host) return {};
    return host->DataManager().Data(info.dataType);
}

std::vector<WindowInfo> LarkspurSession::Tree() const { return SnapshotWindows(PageWindow()); }

HWND LarkspurSession::PageWindow() const { return host ? host->PageWindow() : nullptr; }

HWND LarkspurSession::MainWindowHandle() const { return host ? host->Main().Handle() : nullptr; }

HWND LarkspurSession::ContainerHandle() const { return host ? host->Container().Handle() : nullptr; }

// Wraps whichever hooks are used, the front end's or the host kit's, so that the session knows
// when a run's window exists.
void LarkspurSession::UseProgressHooks(MainWindow::ProgressHooks hooks) {
    if (!host) return;
    // Only when both are missing does the host kit's window take over. If just one is missing, the
    // wrappers answer null for the create hook or 0 for the run hook.
    if (!hooks.create && !hooks.run) {
        host->Progress().Attach(host->Main());
        ProgressWindow& window = host->Progress();
        hooks.create = [&window] { return window.Create(); };
        hooks.run = [&window](ProgressWaitBlock* block, LPARAM parameter) { return window.Run(block, parameter); };
    }
    // The run's window is where a change of words without a value goes.
    MainWindow::ProgressHooks watched;
    // The stages start afresh before the window is made known, so a port event of the new run does
    // not meet the words of the last one.
    watched.create = [this, create = std::move(hooks.create)] {
        const HWND window = create ? create() : nullptr;
        stages.Begin();
        progressTarget.store(window);
        return window;
    };
    watched.run = [this, run = std::move(hooks.run)](ProgressWaitBlock* block, LPARAM parameter) {
        const LRESULT result = run ? run(block, parameter) : 0;
        // Cleared as soon as the run returns, so a later port event finds no target instead of
        // sending to a window that may be gone.
        progressTarget.store(nullptr);
        return result;
    };
    host->Main().SetProgressHooks(std::move(watched));
}

void LarkspurSession::ReportProgress(int32_t percent) { NoteProgress(percent); }

bool LarkspurSession::PageShown() const {
    HWND page = PageWindow();
    return page && IsWindowVisible(page);
}

// MapDialogRect turns 4 by 8 dialog units into exactly one base unit each way: with a font of 7 by
// 16 base units, right becomes 7 and bottom 16.
void LarkspurSession::PageBaseUnits(int& pixelsPerColumn, int& pixelsPerRow) const {
    // One base unit is 4 horizontal and 8 vertical dialog units.
    RECT r{0, 0, 4, 8};
    HWND page = PageWindow();
    if (page && MapDialogRect(page, &r) && r.right > 0 && r.bottom > 0) {
        pixelsPerColumn = r.right;
        pixelsPerRow = r.bottom;
    } else {
        // Used with no page or a failed measurement, so callers get values above zero they can
        // divide by.
        pixelsPerColumn = 6;
        pixelsPerRow = 13;
    }
}

bool LarkspurSession::CloseRequested() const { return host && host->Main().IsClosed(); }

void LarkspurSession::PumpPosted() { MainWindow::PumpPending(); }

// 0 stands for no host and no stream as well as for no writes, so the value is of use only
// compared with an earlier one.
uint32_t LarkspurSession::RecordWriteCount() const {
    if (!host) return 0;
    PluginDataManager& data = host->DataManager();
    MemoryPluginDataStream* stream = data.Stream(data.FindIndex(info.dataType));
    return stream ? stream->WriteCount() : 0;
}

HostResult LarkspurSession::Persist(SaveAttempt attempt) {
    // A data file that could not be loaded is never replaced: it may hold
    // settings the user still wants.
    if (!host || !dataReady) return HostResult::Success();
    // Taken before the write, so that it names the data the save was given.
    PluginDataManager::ChangeStamp stamp = host->DataManager().Stamp();
    // Example: A is saved, an edit makes B and its save fails. Another kWhenChanged call on B
    // writes nothing and answers success; an edit to C, or kAgain, tries again.
    if (stamp == savedStamp) return HostResult::Success();
    // Told once; the data stays unsaved until it changes or a retry is asked.
    if (attempt == SaveAttempt::kWhenChanged && stamp == failedStamp) return HostResult::Success();
    // Kept in memory only, as asked: there is no file it could be missing from.
    if (dataPath.empty()) {
        // Marked as saved, so HasUnsavedData does not warn about data that was meant to stay in
        // memory.
        savedStamp = std::move(stamp);
        return HostResult::Success();
    }
    HostResult saved = SaveTo(dataPath, dataLock.get());
    if (!saved) {
        // Only failedStamp moves on; savedStamp keeps naming what the file holds, so
        // HasUnsavedData stays true.
        failedStamp = std::move(stamp);
        lastSaveFailure = saved;
        return saved;
    }
    savedStamp = std::move(stamp);
    failedStamp.reset();
    return HostResult::Success();
}

// This, not a success from Persist, tells whether the file is up to date, as Persist also answers
// success for a failure already told. Before the first save savedStamp is empty and differs from
// any stamp.
bool LarkspurSession::HasUnsavedData() const { return host && dataReady && host->DataManager().Stamp() != savedStamp; }

std::string LarkspurSession::SaveFailureReason(const HostResult& failure) const {
    const std::string reason = ReasonAfterPath(failure.Message(), dataPath);
    return reason.empty() ? std::string("it cannot be written") : reason;
}

// Every step that can fail comes before the members change, so after a refusal the session still
// has its old path, lock and stamps.
HostResult LarkspurSession::ChangeDataFile(const std::string& path) {
    if (!host || !dataReady) return HostResult::Failure(HostError::kNotStarted, "the utility has not started");
    if (path == dataPath) return Persist(SaveAttempt::kAgain);
    // Another spelling of the data file is the data file: its lock is ours.
    std::string target;
    std::string current;
    if (ResolveFileTarget(path, target) && ResolveFileTarget(dataPath, current) && target == current)
        return Persist(SaveAttempt::kAgain);
    // Kept apart from dataLock, so the old file stays locked until the data is in the new one.
    std::unique_ptr<DataFileLock> newLock;
    HostResult cannotSave;
    if (HostResult locked = Lock(path, newLock, cannotSave); !locked) return locked;
    auto refuse = [&](HostResult why) {
        newLock->Abandon();
        return why;
    };
    // Stricter than the start, which goes on with a folder that takes no file: here the person
    // asked for a place to save, so it is refused.
    if (!cannotSave) return refuse(cannotSave.Within("the settings cannot be saved in " + path));
    // Only a data file is replaced: anything else there (an export, a text)
    // may be the user's only copy of something.
    PluginDataManager probe;
    // Read into a separate manager, so the session's data is untouched. A data file that passes is
    // overwritten with the current settings, not loaded; a missing file is fine too.
    HostResult existing = probe.LoadFromFile(PathFromUtf8(path));
    if (!existing && existing.Error() != HostError::kNotFound)
        return refuse(HostResult::Failure(HostError::kTargetRefused,
                                          "not replaced: " + path + " is not a data file of this utility (" +
                                              ReasonAfterPath(existing.Message(), path) +
                                              "); it was left as it is. Name another file."));
    PluginDataManager::ChangeStamp stamp = host->DataManager().Stamp();
    if (HostResult saved = SaveTo(path, newLock.get()); !saved) return refuse(saved);
    // The move lets go of the old file's lock. The new file is written by now, and the members
    // below change together to describe it.
    dataLock = std::move(newLock);
    dataPath = path;
    // The reason found at start was about the old folder and no longer applies.
    cannotSaveHere = HostResult::Success();
    savedStamp = std::move(stamp);
    failedStamp.reset();
    return HostResult::Success();
}

}  // namespace larkspur
