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
#include "host/winhost/HostWindows.h"
#include "host/winhost/ScriptInput.h"
#include "host/winhost/VirtualClock.h"
#include "host/winhost/WinFrame.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"

namespace winhost {

namespace {

using larkspur::LarkspurOptions;
using larkspur::LarkspurSession;
using larkspur::SetReport;
using larkspur::UiText;

// The recorder's answer that presses nothing: the system's box stays for the
// person at the screen, and MessageBoxW returns what they chose.
constexpr int kPersonAnswers = 0;

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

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

// --clock virtual: the loaded plug-in's and engine's waits end at once, as
// the terminal utility's do on its platform layer. Null for the real clock.
std::unique_ptr<VirtualClock> StartClock(const LarkspurOptions& options) {
    if (options.clock != larkspur::ClockKind::Virtual) return nullptr;
    std::u16string plugin = u"QUORLBUZZERSTG.dll";
    if (!options.modulePath.empty()) {
        const std::u16string path = Wide(options.modulePath);
        const size_t slash = path.find_last_of(u"\\/");
        plugin = slash == std::u16string::npos ? path : path.substr(slash + 1);
    }
    return std::make_unique<VirtualClock>(GetModuleHandleW(plugin.c_str()),
                                          GetModuleHandleW(u"BuzzerSettingEngine.dll"),
                                          GetModuleHandleW(u"platform.dll"));
}

// The end of a run whose settings could not be kept, as the terminal utility
// ends it: a sentence on standard error and status 3. The clock goes first:
// the modules it patched are unloaded.
int EndOfRun(LarkspurSession& session, std::unique_ptr<VirtualClock>& clock, int status) {
    clock.reset();
    HostResult saved = session.Shutdown();
    if (saved) return status;
    if (HasStandardHandle(STD_ERROR_HANDLE))
        std::fprintf(stderr, "larkspur: the settings could not be saved in %s: %s; they are lost\n",
                     session.DataPath().c_str(), session.SaveFailureReason(saved).c_str());
    return larkspur::kExitNotSaved;
}

// --- windowed ---------------------------------------------------------------

class WindowedFrontEnd {
public:
    explicit WindowedFrontEnd(const LarkspurOptions& options) : texts(WindowTexts(options)), session(options) {
        // The window speaks the page's language, and so do the sentences of
        // the commands.
        larkspur::UtilityTexts::SetCurrent(texts);
    }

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

    larkspur::UtilityTexts texts;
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
    std::unique_ptr<VirtualClock> clock = StartClock(session.Options());
    windows = std::make_unique<HostWindows>(session, texts, [this](FrameCommand command) { OnCommand(command); });
    Status(session.FirstRun() ? texts.Format(UiText::kFirstRun, {session.DataPath()})
                              : texts.Format(UiText::kStoredShown, {session.DataPath()}));
    if (const HostResult& why = session.CannotSaveHere(); !why)
        Status(texts.Get(UiText::kCannotSaveCaption) + ": " + session.DataPath() + " (" +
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
        if (windows) windows->Frame().FollowFocus();
        if (session.CloseRequested()) {
            // The plug-in closed the utility; its own box said why.
            status = larkspur::kExitStartFailed;
            break;
        }
    }
    windows.reset();
    return EndOfRun(session, clock, status);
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
    const FileDialogWords words = FileDialogTexts(texts, forSaving);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = session.MainWindowHandle();
    dialog.lpstrFilter = words.filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = u"json";
    dialog.lpstrTitle = words.title.c_str();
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
        const std::u16string question = Wide(saved.Message() + "\n\n" + texts.Get(UiText::kWinQuitAnyway));
        const std::u16string caption = Wide(texts.Get(UiText::kUnsavedCaption));
        const int answer = MessageBoxW(session.MainWindowHandle(), question.c_str(), caption.c_str(),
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
    std::unique_ptr<VirtualClock> clock = StartClock(options);
    ScriptInput input;
    int status = 0;
    {
        // The result lines stay English whatever the language; the window
        // speaks the page's.
        const larkspur::UtilityTexts texts = WindowTexts(options);
        HostWindows windows(session, texts, [&input](FrameCommand command) {
            if (command == FrameCommand::kExit) input.Stop();
        });
        windows.Frame().OfferOnlyExit();
        windows.Frame().SetStatus(Wide(texts.Get(UiText::kWinScriptRunning)));
        windows.Frame().Present(SW_SHOWNORMAL);
        status = runner.Run(input.Stream());
    }
    return EndOfRun(session, clock, status);
}

}  // namespace winhost
