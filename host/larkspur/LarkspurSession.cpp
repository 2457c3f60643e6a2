/*
 * Runs the plug-in inside a Host and offers its page, its functions and its stored record to a
 * front end. Start builds the host, connects the printer, locks and loads the data file, then
 * loads and initializes the plug-in; Shutdown undoes this in an order that keeps borrowed objects
 * alive. Calls into the plug-in are followed by PumpPosted, so that messages it posted are handled
 * before the caller looks at the outcome. Settings live in the host's data manager and reach the
 * disk only through Persist, which Start and Shutdown call. Batch export and import pass through
 * one shared JSON document that BindDocument prepares.
 */
#include "host/larkspur/LarkspurSession.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "engine/PrinterSimulator.h"
#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/BatchSaveResult.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "host/larkspur/DataFilePath.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Gives the messages something to put in their brackets when the failure carries no text of its
// own.
std::string DescribeFileFailure(const HostResult& status) {
    return status.Message().empty() ? std::string("it cannot be read") : status.Message();
}

}  // namespace

LarkspurSession::LarkspurSession(LarkspurOptions sessionOptions) : options(std::move(sessionOptions)) {}

LarkspurSession::~LarkspurSession() { Shutdown(); }

// May be called before Start: the handler is kept and Start hands it to the new host. With a host
// running it takes effect at once, and an empty handler removes the responder.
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

void LarkspurSession::SetProgressListener(ProgressListener listener) {
    progressListener = std::move(listener);
    if (host) host->Progress().SetListener(progressListener);
}

// The order of the steps matters: the data file is locked before it is read, and read before the
// plug-in is loaded, so that the plug-in starts on the stored settings. A failure returns with
// `error` filled and leaves what was already built for Shutdown to release.
bool LarkspurSession::Start(std::string& error) {
    if (started) return true;
    started = true;

    if (options.clock == ClockKind::Virtual) {
        platform::UseVirtualClock();
    } else {
        platform::UseRealClock();
    }

    HostOptions hostOptions;
    hostOptions.languageId = options.languageId;
    if (!options.languageDir.empty()) hostOptions.languageDir = platform::Utf8ToUtf16(options.languageDir);
    hostOptions.interfaceKind = options.interfaceKind;
    hostOptions.interfaceName = platform::Utf8ToUtf16(options.interfaceName);
    hostOptions.modeWord = options.modeWord;
    hostOptions.portFlagA = options.portFlagA;
    hostOptions.portFlagB = options.portFlagB;
    // The entry is registered from the plug-in's own info once it is loaded,
    // after the data file has had its say.
    hostOptions.registerBuzzerEntry = false;
    // The host makes no batch-save manager of its own, because the session puts its
    // BatchSaveJsonMgr into the context below and keeps hold of it for the file work.
    hostOptions.withBatchSave = false;
    // Loading waits for the explicit LoadPlugin call further down, after the data file.
    hostOptions.loadPlugin = false;
    if (!options.modulePath.empty()) hostOptions.pluginPath = platform::Utf8ToUtf16(options.modulePath);
    host = std::make_unique<Host>(hostOptions);
    // Boxes and progress are connected before the plug-in is loaded, so that those of its start
    // are seen too.
    if (messageBoxHandler) host->MessageBoxes().SetResponder(messageBoxHandler);
    if (progressListener) host->Progress().SetListener(progressListener);
    if (!host->ContextError().empty()) {
        error = "an option does not fit the host context: " + host->ContextError();
        return false;
    }

    batchSave = std::make_unique<BatchSaveJsonMgr>();
    host->Context().batchSaveMgr = batchSave.get();

    if (options.printer == PrinterKind::Tcp) {
        std::string address = "tcp://" + options.tcpHost + ":" + std::to_string(options.tcpPort);
        if (options.tcpHost.find(':') != std::string::npos)
            address = "tcp://[" + options.tcpHost + "]:" + std::to_string(options.tcpPort);
        std::string why;
        tcpPort = TcpPrinterPort::Connect(address, &why);
        if (!tcpPort) {
            error = "cannot reach the printer at " + address + ": " + why;
            return false;
        }
        // The host gets a plain pointer; the session keeps the ownership, so tcpPort must outlive
        // the host.
        host->UsePrinterPort(tcpPort.get());
    }

    dataPath = options.dataPath.empty() ? DefaultDataPath() : options.dataPath;
    std::string folderError;
    if (!EnsureParentFolder(dataPath, folderError)) {
        error = "cannot keep the data file " + dataPath + ": " + folderError;
        return false;
    }
    // Two utilities on one data file would each overwrite what the other
    // stored; the second one is turned away instead.
    std::string lockPath = dataPath + ".lock";
    // The lock belongs to this open descriptor, so lockFd stays open until Shutdown. O_CLOEXEC
    // keeps started programs from inheriting it and holding the lock after this one ends.
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = "cannot create the lock file " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting for the other
    // program to end.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another larkspur is using the data file " + dataPath +
                                           "; close it first, or name another file with --data"
                                     : "cannot lock " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    HostResult loaded = host->DataManager().LoadFromFile(dataPath);
    // A missing file is a normal first run and may be written later. A file that exists but does
    // not load stops the start without setting dataReady, and that keeps Persist, which Shutdown
    // also calls, from replacing it.
    if (loaded.Error() == HostError::kNotFound) {
        firstRun = true;
        dataReady = true;
    } else if (!loaded) {
        error = "the data file " + dataPath + " cannot be used (" + DescribeFileFailure(loaded) +
                "); it was left as it is. Move it away, or name another file with --data.";
        return false;
    } else {
        // Remembers the loaded state in the form Persist compares, so an unchanged session does
        // not write the file.
        savedBytes = host->DataManager().Serialize();
        dataReady = true;
    }

    if (!host->LoadPlugin()) {
        error = "cannot load the plug-in: " + host->LoadError();
        return false;
    }
    const PluginExportTable& exports = host->Plugin()->Exports();
    int32_t r = exports.GetPluginInfo(&info);
    if (r != 0) {
        error =
            "the plug-in gave no plug-in information (FORMVIEWDLL_GetPluginInfo answered " + std::to_string(r) + ")";
        return false;
    }
    PluginDataManager& data = host->DataManager();
    if (data.FindIndex(info.dataType) < 0) data.AddEntry(info.dataType);
    // A data file without a record for this plug-in's data type also counts as a first run, so the
    // defaults are supplied for it as well.
    if (data.Data(info.dataType).empty()) firstRun = true;

    r = host->Initialize();
    PumpPosted();
    if (r != 0) {
        error = "the plug-in did not start (FORMVIEWDLL_Initialize answered " + std::to_string(r) + ")";
        return false;
    }
    // Set only after the plug-in has accepted the start; Shutdown calls Finalize only when it is
    // set.
    initialized = true;
    // The plug-in can answer 0 and still have closed the main window, either directly or through a
    // message just pumped.
    if (CloseRequested()) {
        error = "the plug-in closed the utility (its message said why)";
        return false;
    }
    // Comes after Initialize, since the plug-in itself supplies the defaults, and before the page
    // is shown, so that the page opens with them.
    if (firstRun) {
        r = exports.SetDefaltDataToPluginDataMgr(info.dataType);
        if (r != 0) {
            error =
                "the plug-in did not supply its default settings (FORMVIEWDLL_SetDefaltDataToPluginDataMgr "
                "answered " +
                std::to_string(r) + ")";
            return false;
        }
    }
    // Writes the defaults of a first run at once, and shows early that the data file can be
    // written.
    if (!Persist(error)) return false;
    host->ChangeMenuState(MenuState::kShow);
    PumpPosted();
    return true;
}

// The plug-in is finalized and its posted messages handled before the last save, so that what they
// store is included. The host goes before tcpPort and batchSave, since it holds plain pointers to
// both. The lock is released last, when the file is no longer touched. Without a host, as on a
// second call, nothing happens.
void LarkspurSession::Shutdown() {
    if (!host) return;
    if (initialized) {
        host->Finalize();
        initialized = false;
    }
    PumpPosted();
    std::string ignored;
    Persist(ignored);
    host->UnloadPlugin();
    host.reset();
    tcpPort.reset();
    batchSave.reset();
    if (lockFd >= 0) {
        ::close(lockFd);  // releases the lock
        lockFd = -1;
    }
}

int32_t LarkspurSession::ChangeMenuState(int32_t type) {
    if (!host || !host->Plugin()) return -1;
    int32_t r = host->ChangeMenuState(type);
    PumpPosted();
    return r;
}

// Without a plug-in the answer is 0, whereas ChangeMenuState and ReadPrinterSettings give -1 in
// that case.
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

// Presses a button only if a user could: it must exist, be a radio button, check box or push
// button, and be visible and enabled. Each refusal has its own message, and nothing is pressed in
// those cases.
bool LarkspurSession::Click(int id, std::string& error) {
    HWND page = PageWindow();
    HWND button = page ? GetDlgItem(page, id) : nullptr;
    if (!button) {
        error = "the page has no control " + std::to_string(id);
        return false;
    }
    ControlKind kind = DescribeWindow(button).kind;
    if (kind != ControlKind::RadioButton && kind != ControlKind::CheckBox && kind != ControlKind::PushButton) {
        error = "control " + std::to_string(id) + " is not a button";
        return false;
    }
    if (!IsWindowVisible(button)) {
        error = "control " + std::to_string(id) + " is hidden";
        return false;
    }
    if (!IsWindowEnabled(button)) {
        error = "control " + std::to_string(id) + " is disabled";
        return false;
    }
    if (!platform::ClickButton(button)) {
        error = "control " + std::to_string(id) + " did not take the click";
        return false;
    }
    PumpPosted();
    return true;
}

// Chooses a combo box item by the data attached to it, not by its position. With items holding 0,
// 5 and 10, data 5 gives index 1. The checks before the search are those of Click.
bool LarkspurSession::Select(int id, int32_t data, int& index, std::u16string& text, std::string& error) {
    HWND page = PageWindow();
    HWND combo = page ? GetDlgItem(page, id) : nullptr;
    if (!combo) {
        error = "the page has no control " + std::to_string(id);
        return false;
    }
    if (DescribeWindow(combo).kind != ControlKind::ComboBox) {
        error = "control " + std::to_string(id) + " is not a combo box";
        return false;
    }
    if (!IsWindowVisible(combo)) {
        error = "control " + std::to_string(id) + " is hidden";
        return false;
    }
    if (!IsWindowEnabled(combo)) {
        error = "control " + std::to_string(id) + " is disabled";
        return false;
    }
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // -1 marks "not found" and is also what the caller sees in `index` when no item matches; the
    // first match wins.
    index = -1;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == static_cast<LRESULT>(data)) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        error = "combo box " + std::to_string(id) + " has no item with data " + std::to_string(data);
        return false;
    }
    if (!platform::SelectComboItemAsUser(combo, index)) {
        error = "combo box " + std::to_string(id) + " did not take the choice";
        return false;
    }
    // The text is read back after the choice; an index past the items now listed gives an empty
    // text instead of reading outside the vector.
    WindowInfo after = DescribeWindow(combo);
    text = static_cast<size_t>(index) < after.items.size() ? after.items[static_cast<size_t>(index)].text
                                                           : std::u16string();
    PumpPosted();
    return true;
}

// Sends the page the message a press of its Set button would send, without Click's checks for a
// hidden or disabled button. SendMessageW returns only when the page has handled it. A true return
// says the command was sent; `stored` says whether the record was written.
bool LarkspurSession::SendSetCommand(std::string& error, bool& stored) {
    stored = false;
    HWND page = PageWindow();
    if (!page) {
        error = "the plug-in has no page";
        return false;
    }
    HWND button = GetDlgItem(page, IDC_BUTTON_SET);
    uint32_t before = RecordWriteCount();
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SET, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    PumpPosted();
    // Write counts are compared rather than the record's bytes, because storing the same settings
    // again would leave the bytes equal.
    stored = RecordWriteCount() != before;
    return true;
}

// Readies the shared document for one operation on `file`. An existing file is loaded into it, for
// an export too; a missing one is an error only when mustExist is set. Callers check batchSave
// first, since it is used here without a test.
bool LarkspurSession::BindDocument(const std::string& file, bool mustExist, std::string& error) {
    BatchSaveDocument& document = batchSave->Document();
    if (!FileExists(file)) {
        if (mustExist) {
            error = file + ": no such file";
            return false;
        }
        // Empties what an earlier import or export left, so that it does not end up in the new
        // file.
        document.Clear();
        return true;
    }
    if (HostResult loaded = document.LoadFile(file); !loaded) {
        error = loaded.Message();
        return false;
    }
    return true;
}

// `result` is the plug-in's answer, and the document is saved whatever it is. A false return means
// that the file could not be read or written. An existing file that does not load ends the export
// before anything is written over it.
bool LarkspurSession::Export(const std::string& file, int32_t& result, std::string& error) {
    if (!host || !batchSave) {
        error = "the utility has not started";
        return false;
    }
    if (!BindDocument(file, false, error)) return false;
    result = CallFunction(FunctionCode::kBatchExport, 0);
    if (HostResult saved = batchSave->Document().SaveFile(file); !saved) {
        error = saved.Message();
        return false;
    }
    return true;
}

bool LarkspurSession::Import(const std::string& file, int32_t& result, std::string& error) {
    if (!host || !batchSave) {
        error = "the utility has not started";
        return false;
    }
    if (!BindDocument(file, true, error)) return false;
    result = CallFunction(FunctionCode::kBatchImport, 0);
    return true;
}

// Goes through ReadPrinterSettings, which takes the settings from the bound document, where Import
// uses the plug-in's batch import function. The reload runs whatever the result, so that the page
// matches the stored record again.
bool LarkspurSession::ImportAndShow(const std::string& file, int32_t& result, std::string& error) {
    if (!host || !batchSave) {
        error = "the utility has not started";
        return false;
    }
    if (!BindDocument(file, true, error)) return false;
    result = ReadPrinterSettings();
    CallFunction(FunctionCode::kReload, 0);
    return true;
}

bool LarkspurSession::ConfigurePrinter(const std::string& setting, std::string& error) {
    // The cast gives null for a port that is not a HostPrinterPort, so this case and a missing
    // host end in the same message.
    auto* port = host ? dynamic_cast<HostPrinterPort*>(host->Port()) : nullptr;
    if (!port) {
        error = "there is no printer port";
        return false;
    }
    return port->Configure(setting, &error);
}

std::string LarkspurSession::PrinterSettingsHelp() { return PrinterSimulator::SettingsHelp(); }

std::string LarkspurSession::PrinterDescription() const {
    if (options.printer == PrinterKind::Tcp)
        return "the printer at tcp://" + options.tcpHost + ":" + std::to_string(options.tcpPort);
    return "the built-in printer simulator";
}

// Returns a copy, so callers can keep it and compare it with a later one; empty without a host.
std::vector<uint8_t> LarkspurSession::Record() const {
    if (!host) return {};
    return host->DataManager().Data(info.dataType);
}

std::vector<WindowInfo> LarkspurSession::Tree() const { return SnapshotWindows(PageWindow()); }

HWND LarkspurSession::PageWindow() const { return host ? host->PageWindow() : nullptr; }

bool LarkspurSession::PageShown() const {
    HWND page = PageWindow();
    return page && IsWindowVisible(page);
}

void LarkspurSession::PageBaseUnits(int& pixelsPerColumn, int& pixelsPerRow) const {
    // One base unit is 4 horizontal and 8 vertical dialog units.
    RECT r{0, 0, 4, 8};
    HWND page = PageWindow();
    // MapDialogRect turns the rectangle into pixels in place, so right and bottom become the size
    // of one base unit. Without a page, or with a zero size, 6 by 13 is used, which keeps both
    // results above zero for callers that divide by them.
    if (page && MapDialogRect(page, &r) && r.right > 0 && r.bottom > 0) {
        pixelsPerColumn = r.right;
        pixelsPerRow = r.bottom;
    } else {
        pixelsPerColumn = 6;
        pixelsPerRow = 13;
    }
}

bool LarkspurSession::CloseRequested() const { return host && host->Main().IsClosed(); }

void LarkspurSession::PumpPosted() { MainWindow::PumpPending(); }

// Only differences between two calls mean anything: SendSetCommand takes one before and one after.
// No host or no stream counts as 0.
uint32_t LarkspurSession::RecordWriteCount() const {
    if (!host) return 0;
    PluginDataManager& data = host->DataManager();
    MemoryPluginDataStream* stream = data.Stream(data.FindIndex(info.dataType));
    return stream ? stream->WriteCount() : 0;
}

// Writes the data file only when the serialized settings differ from what was last loaded or
// saved. True also covers the cases with nothing to write.
bool LarkspurSession::Persist(std::string& error) {
    // A data file that could not be loaded is never replaced: it may hold
    // settings the user still wants.
    if (!host || !dataReady) return true;
    std::vector<uint8_t> bytes = host->DataManager().Serialize();
    if (bytes == savedBytes) return true;
    HostResult saved = host->DataManager().SaveToFile(dataPath);
    if (!saved) {
        error = "cannot write the data file " + dataPath + ": " + DescribeFileFailure(saved);
        return false;
    }
    // Updated only after a successful save, so after a failure the next call still sees a
    // difference and tries again.
    savedBytes = std::move(bytes);
    return true;
}

}  // namespace larkspur
