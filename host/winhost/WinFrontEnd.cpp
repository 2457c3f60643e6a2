#include "host/winhost/WinFrontEnd.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formview/HostMessages.h"
#include "host/script/ScriptRunner.h"
#include "host/session/LarkspurSession.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "host/winhost/ProgressDialog.h"
#include "host/winhost/ScriptInput.h"
#include "host/winhost/WinFrame.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageTemplate.h"

namespace winhost {

namespace {

using larkspur::LarkspurOptions;
using larkspur::LarkspurSession;
using larkspur::SetReport;

// The recorder's answer that presses nothing: the system's box stays for the
// person at the screen, and MessageBoxW returns what they chose.
constexpr int kPersonAnswers = 0;

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// The page's own size in pixels: its template's dialog units in the page's
// font. A page that is not there yet gets the size of the classic dialog
// font.
SIZE PageSize(HWND page) {
    RECT units{0, 0, kBuzzerPageTemplate.cx, kBuzzerPageTemplate.cy};
    if (!page || !MapDialogRect(page, &units)) {
        units.right = kBuzzerPageTemplate.cx * 6 / 4;
        units.bottom = kBuzzerPageTemplate.cy * 13 / 8;
    }
    return SIZE{units.right, units.bottom};
}

void InitialiseCommonControls() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&classes);
}

// The windows both ways of running put on the session's host: the frame
// around the main window and the progress dialog of "Set". Made once the
// session has started (the page exists then, and gives its size); taken
// down before the session shuts down, while the windows still exist.
class HostWindows {
public:
    HostWindows(LarkspurSession& hostSession, WinFrame::CommandHandler handler) : session(hostSession) {
        InitialiseCommonControls();
        HWND main = session.MainWindowHandle();
        progress = std::make_unique<ProgressDialog>(main);
        progress->SetListener([this](int32_t percent) { session.ReportProgress(percent); });
        session.UseProgressHooks(progress->Hooks());
        const SIZE page = PageSize(session.PageWindow());
        frame = std::make_unique<WinFrame>(main, session.ContainerHandle(), page.cx, page.cy, std::move(handler));
        frame->SetPrinterText(Wide(session.PrinterDescription()));
        frame->SetPageShown(session.PageShown());
    }

    ~HostWindows() {
        if (HWND main = session.MainWindowHandle()) ShowWindow(main, SW_HIDE);
        frame.reset();
        session.UseProgressHooks({});
        progress.reset();
    }

    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    WinFrame& Frame() { return *frame; }

private:
    LarkspurSession& session;
    std::unique_ptr<ProgressDialog> progress;
    std::unique_ptr<WinFrame> frame;
};

// Whether the process has somewhere to write text: a console, a file or a
// pipe it was started with. A program started from the desktop has none.
bool HasStandardHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void ReportStartFailure(const std::string& message, bool windowed) {
    if (HasStandardHandle(STD_ERROR_HANDLE)) std::fprintf(stderr, "larkspur: %s\n", message.c_str());
    if (windowed) MessageBoxW(nullptr, Wide(message).c_str(), kUtilityName, MB_OK | MB_ICONERROR);
}

// --- windowed ---------------------------------------------------------------

class WindowedFrontEnd {
public:
    explicit WindowedFrontEnd(const LarkspurOptions& options) : session(options) {}

    int Run(int showCommand);

private:
    void OnCommand(FrameCommand command);
    void Set();
    void Export();
    void Import();
    void ReadPrinterSettings();
    void Reload();
    void Commit();
    void LeavePage(bool thenQuit);
    void ShowPage();
    void Quit();

    // An action starts: the boxes it shows are counted from here.
    void Begin();
    // Saves what changed and brings the frame up to date.
    void Finish();
    void Status(const std::string& sentence);
    std::string FirstBoxLine();
    // The file of an export or import, from the system's file dialog; empty
    // when the person cancelled.
    std::optional<std::string> AskForFile(bool forSaving);

    LarkspurSession session;
    std::unique_ptr<HostWindows> windows;
    std::mutex boxMutex;  // the plug-in shows boxes from its worker thread too
    int boxesShown = 0;
    std::u16string lastBoxText;
    std::string lastFile = "buzzer-settings.json";
    bool quitting = false;
};

int WindowedFrontEnd::Run(int showCommand) {
    // The person answers every box; the host notes what it said, so that a
    // failed "Set" can be explained in the status bar in the box's words.
    session.SetMessageBoxHandler([this](const MessageBoxRecorder::Box& box) {
        std::lock_guard<std::mutex> lock(boxMutex);
        ++boxesShown;
        lastBoxText = box.text;
        return kPersonAnswers;
    });
    if (HostResult started = session.Start(); !started) {
        (void)session.Shutdown();
        ReportStartFailure(started.Message(), true);
        return larkspur::kExitStartFailed;
    }
    windows = std::make_unique<HostWindows>(session, [this](FrameCommand command) { OnCommand(command); });
    Status(session.FirstRun() ? "First run: the plug-in's default settings are stored in " + session.DataPath() + "."
                              : "The settings stored in " + session.DataPath() + " are shown.");
    if (const HostResult& why = session.CannotSaveHere(); !why)
        Status(larkspur::Tr(larkspur::UiText::kCannotSaveCaption) + ": " + session.DataPath() + " (" +
               larkspur::ReasonAfterPath(why.Message(), session.DataPath()) + ")");
    windows->Frame().Present(showCommand);

    HWND main = session.MainWindowHandle();
    int status = 0;
    MSG message{};
    while (!quitting) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) break;  // WM_QUIT, or the queue is gone
        if (windows->Frame().TranslateShortcut(message)) continue;
        // Tab and the arrow keys move between the page's controls and the
        // frame's button as in a dialog.
        if (IsDialogMessageW(main, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (session.CloseRequested()) {
            // The plug-in closed the utility; its own box said why.
            status = larkspur::kExitStartFailed;
            break;
        }
    }
    windows.reset();
    (void)session.Shutdown();
    return status;
}

void WindowedFrontEnd::OnCommand(FrameCommand command) {
    switch (command) {
        case FrameCommand::kSet:
            Set();
            break;
        case FrameCommand::kExport:
            Export();
            break;
        case FrameCommand::kImport:
            Import();
            break;
        case FrameCommand::kReadPrinterSettings:
            ReadPrinterSettings();
            break;
        case FrameCommand::kReload:
            Reload();
            break;
        case FrameCommand::kCommit:
            Commit();
            break;
        case FrameCommand::kLeavePage:
            LeavePage(false);
            break;
        case FrameCommand::kShowPage:
            ShowPage();
            break;
        case FrameCommand::kExit:
            Quit();
            return;
    }
    Finish();
}

void WindowedFrontEnd::Begin() {
    std::lock_guard<std::mutex> lock(boxMutex);
    boxesShown = 0;
    lastBoxText.clear();
}

void WindowedFrontEnd::Finish() {
    if (HostResult saved = session.Persist(); !saved) Status(saved.Message());
    if (windows) windows->Frame().SetPageShown(session.PageShown());
}

void WindowedFrontEnd::Status(const std::string& sentence) {
    if (windows) windows->Frame().SetStatus(Wide(sentence));
}

std::string WindowedFrontEnd::FirstBoxLine() {
    std::u16string text;
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        text = lastBoxText;
    }
    const size_t end = text.find_first_of(u"\r\n");
    return platform::Utf16ToUtf8(end == std::u16string::npos ? text : text.substr(0, end));
}

std::optional<std::string> WindowedFrontEnd::AskForFile(bool forSaving) {
    std::vector<char16_t> name(MAX_PATH * 4, u'\0');
    const std::u16string suggested = Wide(lastFile);
    suggested.copy(name.data(), name.size() - 1);
    static const char16_t kFilter[] = u"JSON documents (*.json)\0*.json\0All files (*.*)\0*.*\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = session.MainWindowHandle();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = u"json";
    dialog.lpstrTitle = forSaving ? u"Export the settings" : u"Import the settings";
    dialog.Flags =
        OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | (forSaving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = forSaving ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    lastFile = platform::Utf16ToUtf8(name.data());
    return lastFile;
}

void WindowedFrontEnd::Set() {
    if (!session.PageShown()) {
        Status("The page is not shown; show it from the Page menu first.");
        return;
    }
    Begin();
    Status("Set: writing the settings to the printer...");
    SetReport report;
    HostResult sent = session.SendSetCommand(report);
    const bool stored = report.stored;
    int boxes = 0;
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        boxes = boxesShown;
    }
    if (!sent) {
        Status("Set could not start: " + sent.Message() + ".");
    } else if (stored) {
        Status(session.Options().modeWord == kModeWordStoreOnly
                   ? "Set: the settings are stored (this mode does not write them to the printer)."
                   : "Set: the printer took the settings, and they are stored.");
    } else if (boxes > 0) {
        Status("Set failed: " + FirstBoxLine() + " Nothing was stored.");
    } else {
        Status("Set ended without storing the settings.");
    }
}

void WindowedFrontEnd::Export() {
    std::optional<std::string> file = AskForFile(true);
    if (!file) {
        Status("Export cancelled.");
        return;
    }
    int32_t result = 0;
    if (HostResult exported = session.Export(*file, result); !exported) {
        Status("Export failed: " + exported.Message());
    } else if (result == PluginResult::kPageOk) {
        Status("Exported the settings to " + *file + ".");
    } else {
        Status("Export answered " + std::to_string(result) + "; " + *file + " was saved.");
    }
}

void WindowedFrontEnd::Import() {
    std::optional<std::string> file = AskForFile(false);
    if (!file) {
        Status("Import cancelled.");
        return;
    }
    int32_t result = 0;
    if (HostResult imported = session.ImportAndShow(*file, result); !imported) {
        Status("Import failed: " + imported.Message());
    } else if (result == PluginResult::kPageOk) {
        Status("Imported the settings from " + *file + "; they are stored and shown.");
    } else {
        Status(*file + " does not hold every buzzer setting (result " + std::to_string(result) +
               "); the stored settings were kept.");
    }
}

void WindowedFrontEnd::ReadPrinterSettings() {
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.ReadPrinterSettings();
    if (r == PluginResult::kPageOk) {
        session.CallFunction(FunctionCode::kReload, 0);
        Status(session.Record() != before ? "Read the settings from the batch-save store; they are stored and shown."
                                          : "Read the settings from the batch-save store; they match the stored ones.");
    } else {
        Status("The batch-save store does not hold every buzzer setting (result " + std::to_string(r) +
               "); nothing was stored. Import a file first.");
    }
}

void WindowedFrontEnd::Reload() {
    session.CallFunction(FunctionCode::kReload, 0);
    Status("Reloaded the page from the stored settings.");
}

void WindowedFrontEnd::Commit() {
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
    if (r != PluginResult::kPageOk) {
        Status("Commit answered " + std::to_string(r) + ".");
    } else {
        Status(session.Record() != before ? "Committed: the edited settings are stored."
                                          : "Committed: nothing had changed.");
    }
}

void WindowedFrontEnd::LeavePage(bool thenQuit) {
    Begin();
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.ChangeMenuState(MenuState::kLeave);
    if (r == PluginResult::kUserStays) {
        Status("You chose to stay on the page.");
        return;
    }
    if (r == PluginResult::kOk) {
        Status(session.Record() != before ? "Left the page; the edited settings are stored."
                                          : "Left the page; nothing had changed.");
    } else {
        Status("Leaving the page answered " + std::to_string(r) + ".");
    }
    if (thenQuit) quitting = true;
}

void WindowedFrontEnd::ShowPage() {
    const int32_t r = session.ChangeMenuState(MenuState::kShow);
    Status(r == PluginResult::kPageOk ? "The page is shown with the stored settings."
                                      : "Showing the page answered " + std::to_string(r) + ".");
}

void WindowedFrontEnd::Quit() {
    // The page is left first, so its edits are stored (or the person stays).
    if (session.PageShown()) {
        LeavePage(true);
        if (!quitting) return;
    }
    quitting = true;
    if (HostResult saved = session.Persist(); !saved) {
        const std::u16string question = Wide(saved.Message() + "\n\nThe settings are not saved. Quit anyway?");
        const int answer = MessageBoxW(session.MainWindowHandle(), question.c_str(), kUtilityName,
                                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES) {
            quitting = false;
            Status(saved.Message());
            return;
        }
    }
    PostQuitMessage(0);
}

}  // namespace

int RunWindowed(const LarkspurOptions& options, int showCommand) {
    WindowedFrontEnd frontEnd(options);
    return frontEnd.Run(showCommand);
}

int RunScripted(const LarkspurOptions& options) {
    LarkspurSession session(options);
    larkspur::ScriptRunner runner(session, stdout);
    runner.Install();
    if (HostResult started = session.Start(); !started) {
        // Shut down while the runner, which answers any last box, still exists.
        (void)session.Shutdown();
        ReportStartFailure(started.Message(), false);
        return larkspur::kExitStartFailed;
    }
    ScriptInput input;
    int status = 0;
    {
        HostWindows windows(session, [&input](FrameCommand command) {
            if (command == FrameCommand::kExit) input.Stop();
        });
        windows.Frame().OfferOnlyExit();
        windows.Frame().SetStatus(u"Running the script read from standard input.");
        windows.Frame().Present(SW_SHOWNORMAL);
        status = runner.Run(input.Stream());
    }
    (void)session.Shutdown();
    return status;
}

}  // namespace winhost
