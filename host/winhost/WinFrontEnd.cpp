// Windows form only: the Windows host program, its windowed and scripted runs around the shared session and commands.
#include "host/winhost/WinFrontEnd.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formview/HostMessages.h"
#include "host/script/ScriptRunner.h"
#include "host/session/LarkspurSession.h"
#include "host/session/UtilityCommands.h"
#include "host/session/UtilityTexts.h"
#include "host/winhost/HostWindows.h"
#include "host/winhost/ScriptInput.h"
#include "host/winhost/VirtualClock.h"
#include "host/winhost/WinFrame.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageIds.h"

namespace winhost {

namespace {

using larkspur::Happened;
using larkspur::LarkspurOptions;
using larkspur::LarkspurSession;
using larkspur::Outcome;
using larkspur::UiText;
using larkspur::UtilityCommands;

// The recorder's answer that presses nothing: the system's box stays for the
// person at the screen, and MessageBoxW returns what they chose.
constexpr int kPersonAnswers = 0;

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// Whether the process has somewhere to write text: a console, a file or a
// pipe it was started with. A program started from the desktop has none.
bool HasStandardHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE on
    // failure; GetFileType answers FILE_TYPE_UNKNOWN for a handle that leads nowhere.
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The two outlets are independent: a windowed run started from a console reports in both places,
// while a scripted run shows no box that would wait for a person.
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

// The page's "Play" button talks to the printer inside the page: the window's
// part is to say what came of it. The thread's window-procedure hooks see the
// button's notification to the page before and after the page handled it.
class WindowedFrontEnd;
WindowedFrontEnd* playWatcher = nullptr;  // the one windowed front end of the process

class WindowedFrontEnd {
public:
    explicit WindowedFrontEnd(const LarkspurOptions& options)
        : texts(WindowTexts(options)), session(options), commands(session) {
        // The window speaks the page's language, and so do the sentences of
        // the commands.
        larkspur::UtilityTexts::SetCurrent(texts);
    }

    int Run(int showCommand);

private:
    static LRESULT CALLBACK BeforePageCommand(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK AfterPageCommand(int code, WPARAM wParam, LPARAM lParam);
    bool IsPlay(HWND window, UINT message, WPARAM wParam) const;

    void OnCommand(FrameCommand command);
    void Set();
    void Export();
    void Import();
    void ChangeDataFile();
    void LeavePage(bool thenQuit);
    void Quit();

    // Saves what changed and brings the frame up to date.
    void Finish();
    // The outcome's sentence in the status bar, in place of the last one.
    void Say(const Outcome& outcome);
    // The file of an export, an import or another data file, from the
    // system's file dialog with `words`; empty when the person cancelled.
    struct FileQuestion {
        FileDialogWords words;
        bool forSaving;
        std::string suggested;
        const char16_t* extension;
    };
    std::optional<std::string> AskForFile(const FileQuestion& question);

    larkspur::UtilityTexts texts;
    LarkspurSession session;
    UtilityCommands commands;
    std::unique_ptr<HostWindows> windows;
    HHOOK beforeHook = nullptr;
    HHOOK afterHook = nullptr;
    // Ends the message loop in Run. LeavePage sets it when asked to quit, and Quit sets it or
    // takes it back when the person decides to stay.
    bool quitting = false;
};

bool WindowedFrontEnd::IsPlay(HWND window, UINT message, WPARAM wParam) const {
    return message == WM_COMMAND && LOWORD(wParam) == IDC_BUTTON_PLAY && HIWORD(wParam) == BN_CLICKED &&
           window == session.PageWindow() && window != nullptr;
}

LRESULT CALLBACK WindowedFrontEnd::BeforePageCommand(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && playWatcher) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (playWatcher->IsPlay(sent->hwnd, sent->message, sent->wParam)) playWatcher->commands.Begin();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WindowedFrontEnd::AfterPageCommand(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && playWatcher) {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (playWatcher->IsPlay(sent->hwnd, sent->message, sent->wParam)) {
            playWatcher->Say(playWatcher->commands.Played());
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int WindowedFrontEnd::Run(int showCommand) {
    // The person answers every box; the host notes what it said, so that a
    // failed "Play" can be explained in the status bar in the box's words.
    session.SetMessageBoxHandler([this](const MessageBoxRecorder::Box& box) {
        commands.NoteBox(box);
        return kPersonAnswers;
    });
    if (HostResult started = session.Start(); !started) {
        (void)session.Shutdown();
        ReportStartFailure(started.Message(), true);
        return larkspur::kExitStartFailed;
    }
    std::unique_ptr<VirtualClock> clock = StartClock(session.Options());
    windows = std::make_unique<HostWindows>(session, texts, [this](FrameCommand command) { OnCommand(command); });
    Say(commands.Started());
    if (const Outcome unreachable = commands.PrinterUnreachable(); unreachable.what != Happened::kNothing)
        Say(unreachable);
    const Outcome started = commands.Started();
    const Outcome language = commands.LanguageMissing();
    if (language.what == Happened::kNothing)
        Say(started);
    else
        windows->Frame().SetStatus(Wide(Describe(started) + " " + Describe(language)));
    if (const Outcome cannot = commands.CannotSaveHere(); cannot.what != Happened::kNothing) Say(cannot);
    windows->Frame().Present(showCommand);
    playWatcher = this;
    beforeHook = SetWindowsHookExW(WH_CALLWNDPROC, &BeforePageCommand, nullptr, GetCurrentThreadId());
    afterHook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterPageCommand, nullptr, GetCurrentThreadId());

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
    if (afterHook) UnhookWindowsHookEx(afterHook);
    if (beforeHook) UnhookWindowsHookEx(beforeHook);
    playWatcher = nullptr;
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
            Say(commands.TakeFromImportedFile());
            break;
        case FrameCommand::kReadFromPrinter:
            Say(commands.ReadFromPrinter());
            break;
        case FrameCommand::kReload:
            Say(commands.Reload());
            break;
        case FrameCommand::kCommit:
            Say(commands.Commit());
            break;
        case FrameCommand::kChangeDataFile:
            ChangeDataFile();
            break;
        case FrameCommand::kLeavePage:
            LeavePage(false);
            break;
        case FrameCommand::kShowPage:
            Say(commands.Show());
            break;
        case FrameCommand::kExit:
            Quit();
            return;
    }
    Finish();
}

void WindowedFrontEnd::Finish() {
    if (const Outcome saved = commands.Save(); saved.what != Happened::kNothing) Say(saved);
    if (windows) windows->Frame().SetPageShown(session.PageShown());
}

void WindowedFrontEnd::Say(const Outcome& outcome) {
    if (windows) windows->Frame().SetStatus(Wide(Describe(outcome)));
}

std::optional<std::string> WindowedFrontEnd::AskForFile(const FileQuestion& question) {
    std::vector<char16_t> name(MAX_PATH * 4, u'\0');
    const std::u16string suggested = Wide(question.suggested);
    suggested.copy(name.data(), name.size() - 1);
    const FileDialogWords& words = question.words;
    const bool forSaving = question.forSaving;
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = session.MainWindowHandle();
    dialog.lpstrFilter = words.filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = question.extension;
    dialog.lpstrTitle = words.title.c_str();
    dialog.Flags =
        OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | (forSaving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = forSaving ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    return platform::Utf16ToUtf8(name.data());
}

void WindowedFrontEnd::Set() {
    // The sentence of the write stays while the progress dialog runs.
    if (session.PageShown()) Say(Outcome(Happened::kSetWriting));
    Say(commands.Set());
}

void WindowedFrontEnd::Export() {
    // An export writes the stored settings: edits on the page are Set first,
    // or left out knowingly.
    if (commands.UnstoredEdits()) {
        const std::u16string question =
            Wide(texts.Get(UiText::kExportEditsQuestion) + "\n\n" + texts.Get(UiText::kWinExportEditsChoice));
        const int answer =
            MessageBoxW(session.MainWindowHandle(), question.c_str(),
                        Wide(texts.Get(UiText::kExportEditsCaption)).c_str(), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDYES) {
            Set();
            if (commands.UnstoredEdits()) return;  // the Set said why it stored nothing
        } else if (answer != IDNO) {
            Say(Outcome(Happened::kCancelled));
            return;
        }
    }
    std::optional<std::string> file = AskForFile({FileDialogTexts(texts, true), true, commands.LastFile(), u"json"});
    Say(file ? commands.Export(*file) : Outcome(Happened::kCancelled));
}

void WindowedFrontEnd::Import() {
    std::optional<std::string> file = AskForFile({FileDialogTexts(texts, false), false, commands.LastFile(), u"json"});
    Say(file ? commands.Import(*file) : Outcome(Happened::kCancelled));
}

void WindowedFrontEnd::ChangeDataFile() {
    // The data file's own name is suggested: its folder may be the one that
    // went away, and the dialog starts where it can.
    const std::string& current = session.DataPath();
    const size_t slash = current.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    std::optional<std::string> file = AskForFile({DataFileDialogTexts(texts), true, name, u"dat"});
    Say(file ? commands.ChangeDataFile(*file) : Outcome(Happened::kCancelled));
}

void WindowedFrontEnd::LeavePage(bool thenQuit) {
    const Outcome left = commands.Leave();
    Say(left);
    if (thenQuit && left.what != Happened::kStay) quitting = true;
}

void WindowedFrontEnd::Quit() {
    // The page is left first, so its edits are stored (or the person stays).
    const bool wasShown = session.PageShown();
    if (wasShown) {
        LeavePage(true);
        if (!quitting) return;
    }
    quitting = true;
    const Outcome saved = commands.Save();
    if (saved.what != Happened::kNothing) Say(saved);
    if (!session.HasUnsavedData() && commands.PrinterLacksStored()) {
        const std::u16string question = Wide(commands.UnwrittenQuestion() + "\n\n" + texts.Get(UiText::kWinQuitAnyway));
        const int answer =
            MessageBoxW(session.MainWindowHandle(), question.c_str(),
                        Wide(texts.Get(UiText::kUnwrittenCaption)).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES) {
            quitting = false;
            if (wasShown) Say(commands.Show());
            return;
        }
    }
    if (session.HasUnsavedData()) {
        const std::u16string question = Wide(commands.UnsavedQuestion() + "\n\n" + texts.Get(UiText::kWinQuitAnyway));
        const int answer =
            MessageBoxW(session.MainWindowHandle(), question.c_str(), Wide(texts.Get(UiText::kUnsavedCaption)).c_str(),
                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES) {
            quitting = false;
            Say(commands.NotSaved());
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
