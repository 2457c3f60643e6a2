// The Windows host's own windows on the system's controls (under Wine): the
// modal progress dialog of "Set" driven by a real worker thread, the frame
// around a main window and a container, and the script's input read from a
// pipe while the thread keeps handling its messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formview/HostMessages.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/CellCanvas.h"
#include "host/terminal/ProgressBox.h"
#include "host/winhost/ProgressDialog.h"
#include "host/winhost/ScriptInput.h"
#include "host/winhost/WinFrame.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

#include <commctrl.h>

namespace {

using winhost::FrameCommand;
using winhost::ProgressDialog;
using winhost::ScriptInput;
using winhost::WinFrame;

constexpr UINT kProbeMessage = WM_APP + 7;

std::u16string TextOf(HWND window) {
    char16_t buffer[256] = {};
    const int length = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::u16string ClassOf(HWND window) {
    char16_t buffer[64] = {};
    const int length = GetClassNameW(window, buffer, 64);
    return std::u16string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

HWND ChildOfClass(HWND parent, const std::u16string& className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == className) return child;
    return nullptr;
}

// A plain top-level window and a child in it, of a class that counts the
// probe messages its own procedure sees (so a test can tell that a subclass
// passed them on).
class Windows {
public:
    Windows() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.lpszClassName = u"WinHostTestWindow";
        RegisterClassW(&windowClass);
        main = CreateWindowExW(0, u"WinHostTestWindow", u"Larkspur Utility", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
        container = CreateWindowExW(0, u"WinHostTestWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 760, 570, main, nullptr,
                                    nullptr, nullptr);
        ShowWindow(main, SW_SHOW);
        probes = 0;
    }
    ~Windows() {
        if (IsWindow(main)) DestroyWindow(main);
    }

    static inline std::atomic<int> probes{0};
    HWND main = nullptr;
    HWND container = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kProbeMessage) {
            ++probes;
            return 42;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

// What the worker saw of the host's windows while the dialog ran: it asks
// across threads, as the plug-in's worker does.
struct WorkerView {
    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::vector<int> percents;
    std::vector<int> positions;
    std::vector<std::u16string> stages;
    bool ownerEnabled = true;
    bool dialogShown = false;
    bool dialogSurvivedClose = false;
};

DWORD WINAPI Worker(LPVOID parameter) {
    auto* view = static_cast<WorkerView*>(parameter);
    HWND bar = ChildOfClass(view->dialog, u"msctls_progress32");
    HWND stage = ChildOfClass(view->dialog, u"Static");
    // A send is answered only once the host's thread handles messages, which
    // it does inside the modal run: what follows is seen from within it.
    SendMessageW(view->dialog, WM_NULL, 0, 0);
    view->ownerEnabled = IsWindowEnabled(view->owner) != FALSE;
    view->dialogShown = IsWindowVisible(view->dialog) != FALSE;
    for (int percent : view->percents) {
        SendMessageW(view->dialog, UWM_SET_PROGRESS, static_cast<WPARAM>(percent), 0);
        view->positions.push_back(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
        view->stages.push_back(TextOf(stage));
    }
    // The user cannot end the work by closing its dialog.
    SendMessageW(view->dialog, WM_CLOSE, 0, 0);
    view->dialogSurvivedClose = IsWindow(view->dialog) != FALSE;
    return 0;
}

// The built-in English texts, for the pieces that are given no language.
const larkspur::UtilityTexts kEnglish;

// The stages every face shows: the terminal's box says the same words at the
// same values.
TEST(ProgressDialog, StagesFollowThePlugInsBands) {
    struct Case {
        int percent;
        const char16_t* stage;
    };
    ProgressDialog progress(nullptr, kEnglish);
    for (const Case& c :
         {Case{-5, u"Writing the settings to the printer..."}, Case{39, u"Writing the settings to the printer..."},
          Case{40, u"The printer took the settings and restarts; waiting for it..."},
          Case{49, u"The printer took the settings and restarts; waiting for it..."},
          Case{50, u"Asking the printer whether it is back..."}, Case{79, u"Asking the printer whether it is back..."},
          Case{80, u"Reading the settings back from the printer..."},
          Case{99, u"Reading the settings back from the printer..."}, Case{100, u"Finishing..."},
          Case{130, u"Finishing..."}}) {
        EXPECT_EQ(progress.StageText(c.percent), c.stage) << c.percent;
    }
}

// The dialog names, for every value the page can report, the stage the
// terminal's progress box names: the terminal's box, drawn by its own code,
// holds the dialog's words.
TEST(ProgressDialog, NamesTheStageTheTerminalBoxNames) {
    Windows windows;
    ProgressDialog progress(windows.main, kEnglish);
    HWND dialog = progress.Create();
    ASSERT_NE(dialog, nullptr);
    HWND stage = ChildOfClass(dialog, u"Static");
    ASSERT_NE(stage, nullptr);
    for (int percent = 0; percent <= 100; ++percent) {
        SendMessageW(dialog, UWM_SET_PROGRESS, static_cast<WPARAM>(percent), 0);
        const std::string shown = platform::Utf16ToUtf8(TextOf(stage));
        ASSERT_FALSE(shown.empty()) << percent;
        larkspur::CellCanvas canvas(12, 100);
        larkspur::DrawProgressBox(canvas, larkspur::AdvanceProgress(larkspur::ProgressView{}, percent));
        EXPECT_NE(canvas.ToText().find(shown), std::string::npos)
            << percent << ": the dialog says \"" << shown << "\", the terminal's box\n"
            << canvas.ToText();
    }
}

TEST(ProgressDialog, CreateMakesAHiddenOwnedDialogWithAProgressBar) {
    Windows windows;
    ProgressDialog progress(windows.main, kEnglish);
    HWND dialog = progress.Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), windows.main);
    EXPECT_FALSE(IsWindowVisible(dialog));
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU) << "no close button: the worker ends the dialog";
    EXPECT_EQ(TextOf(dialog), u"Set");
    HWND bar = ChildOfClass(dialog, u"msctls_progress32");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(progress.Position(), 0);
    // A second Create replaces the first dialog.
    HWND second = progress.Create();
    EXPECT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

// The modal run with a real worker: the owner is disabled while it runs and
// enabled after, the bar and the words follow every report, the listener
// hears each value, WM_CLOSE does not end it, and the dialog is gone after.
TEST(ProgressDialog, RunIsModalUntilTheWorkerEnds) {
    Windows windows;
    ProgressDialog progress(windows.main, kEnglish);
    std::vector<int32_t> heard;
    progress.SetListener([&heard](int32_t percent) { heard.push_back(percent); });
    WorkerView view;
    view.owner = windows.main;
    view.dialog = progress.Create();
    view.percents = {40, 45, 80, 100, 130, -5};
    ASSERT_NE(view.dialog, nullptr);

    HANDLE thread = CreateThread(nullptr, 0, &Worker, &view, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ProgressWaitBlock block{&thread, &event, 1, 100};
    EXPECT_EQ(progress.Run(&block, 0), 0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "Run returned before the worker ended";
    CloseHandle(thread);
    CloseHandle(event);

    EXPECT_FALSE(view.ownerEnabled) << "the main window takes no input while the worker reads the page";
    EXPECT_TRUE(view.dialogShown);
    EXPECT_TRUE(view.dialogSurvivedClose);
    EXPECT_EQ(view.positions, (std::vector<int>{40, 45, 80, 100, 100, 0}));
    ASSERT_EQ(view.stages.size(), 6u);
    EXPECT_EQ(view.stages[0], u"The printer took the settings and restarts; waiting for it...");
    EXPECT_EQ(view.stages[2], u"Reading the settings back from the printer...");
    EXPECT_EQ(heard, (std::vector<int32_t>{40, 45, 80, 100, 130, -5})) << "the listener hears the values as sent";
    EXPECT_TRUE(IsWindowEnabled(windows.main));
    EXPECT_FALSE(IsWindow(view.dialog));
    EXPECT_EQ(progress.Handle(), nullptr);
}

TEST(ProgressDialog, RunWithoutAWorkerReturnsAtOnce) {
    Windows windows;
    ProgressDialog progress(windows.main, kEnglish);
    HWND dialog = progress.Create();
    EXPECT_EQ(progress.Run(nullptr, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(windows.main));
    EXPECT_FALSE(IsWindow(dialog));
}

// The hooks a main window calls: create answers the dialog, run runs it.
TEST(ProgressDialog, HooksCreateAndRunTheDialog) {
    Windows windows;
    ProgressDialog progress(windows.main, kEnglish);
    MainWindow::ProgressHooks hooks = progress.Hooks();
    ASSERT_TRUE(hooks.create && hooks.run);
    HWND dialog = hooks.create();
    EXPECT_EQ(dialog, progress.Handle());
    EXPECT_EQ(hooks.run(nullptr, 0), 0);
    EXPECT_FALSE(IsWindow(dialog));
}

// --- the frame ----------------------------------------------------------------

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<WinFrame>(windows.main, windows.container, 570, 427, kEnglish,
                                           [this](FrameCommand command) { commands.push_back(command); });
    }
    void TearDown() override { frame.reset(); }

    Windows windows;
    std::vector<FrameCommand> commands;
    std::unique_ptr<WinFrame> frame;
};

std::vector<std::u16string> MenuLabels(HMENU menu) {
    std::vector<std::u16string> labels;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char16_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        labels.emplace_back(text);
    }
    return labels;
}

bool Enabled(HMENU menu, FrameCommand command) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

TEST_F(FrameTest, TheMenuBarOffersEveryCommand) {
    HMENU menu = GetMenu(windows.main);
    ASSERT_EQ(menu, frame->Menu());
    EXPECT_EQ(MenuLabels(menu), (std::vector<std::u16string>{u"&File", u"&Printer", u"P&age"}));
    EXPECT_EQ(MenuLabels(GetSubMenu(menu, 0)),
              (std::vector<std::u16string>{u"&Export settings...\tCtrl+E", u"&Import settings...\tCtrl+I",
                                           u"Save the settings in another &data file...", u"", u"E&xit\tAlt+F4"}));
    EXPECT_EQ(MenuLabels(GetSubMenu(menu, 1)),
              (std::vector<std::u16string>{u"&Set (write to the printer)\tF5",
                                           u"&Read printer settings: take them from the imported file",
                                           u"Read &from the printer (shows what it holds, stores nothing)"}));
    EXPECT_EQ(
        MenuLabels(GetSubMenu(menu, 2)),
        (std::vector<std::u16string>{u"&Leave the page (its edits are stored here)", u"&Show the page", u"",
                                     u"&Reload the page from the stored settings", u"Store the page's &edits here"}));
}

// Menu items, the Set button and closing the window reach the handler as
// commands; closing does not close the window.
TEST_F(FrameTest, CommandsReachTheHandler) {
    SendMessageW(windows.main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(FrameCommand::kExport), 0), 0);
    SendMessageW(windows.main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(FrameCommand::kCommit), 1), 0);
    SendMessageW(windows.main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(FrameCommand::kReadFromPrinter), 0), 0);
    SendMessageW(windows.main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(FrameCommand::kChangeDataFile), 0), 0);
    SendMessageW(frame->SetButton(), BM_CLICK, 0, 0);
    SendMessageW(windows.main, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A command of another window's id is not the frame's.
    SendMessageW(windows.main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(commands,
              (std::vector<FrameCommand>{FrameCommand::kExport, FrameCommand::kCommit, FrameCommand::kReadFromPrinter,
                                         FrameCommand::kChangeDataFile, FrameCommand::kSet, FrameCommand::kExit}));
    EXPECT_TRUE(IsWindow(windows.main));
}

TEST_F(FrameTest, FiveIsTheSetShortcut) {
    MSG key{};
    key.hwnd = windows.main;
    key.message = WM_KEYDOWN;
    key.wParam = VK_F5;
    EXPECT_TRUE(frame->TranslateShortcut(key));
    key.wParam = VK_F6;
    EXPECT_FALSE(frame->TranslateShortcut(key));
    EXPECT_EQ(commands, (std::vector<FrameCommand>{FrameCommand::kSet}));
}

// Messages that are not the frame's reach the window's own procedure.
TEST_F(FrameTest, OtherMessagesPassToTheWindowsOwnProcedure) {
    EXPECT_EQ(SendMessageW(windows.main, kProbeMessage, 0, 0), 42);
    EXPECT_EQ(SendMessageW(windows.container, kProbeMessage, 0, 0), 42);
    EXPECT_EQ(Windows::probes.load(), 2);
}

TEST_F(FrameTest, TheContainerHasThePagesSizeAndTheWindowFitsAroundIt) {
    RECT container{};
    GetWindowRect(windows.container, &container);
    MapWindowPoints(nullptr, windows.main, reinterpret_cast<POINT*>(&container), 2);
    EXPECT_EQ(container.right - container.left, 570);
    EXPECT_EQ(container.bottom - container.top, 427);
    RECT client{};
    GetClientRect(windows.main, &client);
    RECT button{};
    GetWindowRect(frame->SetButton(), &button);
    MapWindowPoints(nullptr, windows.main, reinterpret_cast<POINT*>(&button), 2);
    RECT status{};
    GetWindowRect(frame->StatusBar(), &status);
    MapWindowPoints(nullptr, windows.main, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_GE(client.right, container.right);
    EXPECT_GT(button.top, container.bottom) << "the Set button sits under the page";
    EXPECT_EQ(button.right, container.right);
    EXPECT_GE(status.top, button.bottom);
    EXPECT_EQ(status.bottom, client.bottom) << "the status bar runs along the bottom";
    EXPECT_TRUE(GetWindowLongW(windows.container, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(FrameTest, TheStatusBarSaysWhatHappenedAndNamesThePrinter) {
    frame->SetStatus(u"Set: the printer took the settings, and they are stored.");
    frame->SetPrinterText(u"the built-in printer simulator");
    EXPECT_EQ(frame->Status(), u"Set: the printer took the settings, and they are stored.");
    char16_t printer[64] = {};
    SendMessageW(frame->StatusBar(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(printer));
    EXPECT_EQ(std::u16string(printer), u"the built-in printer simulator");
    EXPECT_EQ(SendMessageW(frame->StatusBar(), SB_GETPARTS, 0, 0), 2);
}

TEST_F(FrameTest, PageCommandsFollowWhetherThePageIsShown) {
    HMENU menu = frame->Menu();
    struct Case {
        FrameCommand command;
        bool whileShown;
    };
    const Case cases[] = {{FrameCommand::kSet, true},       {FrameCommand::kLeavePage, true},
                          {FrameCommand::kReload, true},    {FrameCommand::kCommit, true},
                          {FrameCommand::kShowPage, false}, {FrameCommand::kExport, true},
                          {FrameCommand::kImport, true},    {FrameCommand::kReadPrinterSettings, true},
                          {FrameCommand::kExit, true},      {FrameCommand::kReadFromPrinter, true}};
    frame->SetPageShown(true);
    for (const Case& c : cases) EXPECT_EQ(Enabled(menu, c.command), c.whileShown) << static_cast<int>(c.command);
    EXPECT_TRUE(IsWindowEnabled(frame->SetButton()));
    frame->SetPageShown(false);
    const FrameCommand always[] = {FrameCommand::kExport, FrameCommand::kImport, FrameCommand::kReadPrinterSettings,
                                   FrameCommand::kExit};
    for (const Case& c : cases) {
        const bool expected = std::find(std::begin(always), std::end(always), c.command) != std::end(always) ||
                              c.command == FrameCommand::kShowPage;
        EXPECT_EQ(Enabled(menu, c.command), expected) << static_cast<int>(c.command);
    }
    EXPECT_FALSE(IsWindowEnabled(frame->SetButton()));
}

TEST_F(FrameTest, AScriptLeavesOnlyExit) {
    frame->OfferOnlyExit();
    HMENU menu = frame->Menu();
    for (WORD id = static_cast<WORD>(FrameCommand::kExport); id <= static_cast<WORD>(FrameCommand::kChangeDataFile);
         ++id)
        EXPECT_EQ(Enabled(menu, static_cast<FrameCommand>(id)), id == static_cast<WORD>(FrameCommand::kExit)) << id;
    EXPECT_FALSE(IsWindowEnabled(frame->SetButton()));
    MSG key{};
    key.hwnd = windows.main;
    key.message = WM_KEYDOWN;
    key.wParam = VK_F5;
    EXPECT_FALSE(frame->TranslateShortcut(key)) << "no shortcut while a script drives the page";
}

// The frame goes before the window: the window's own procedure and no menu
// are left; the window goes first: nothing is left to undo.
TEST(Frame, EndsCleanlyInEitherOrder) {
    {
        Windows windows;
        const LONG_PTR own = GetWindowLongPtrW(windows.main, GWLP_WNDPROC);
        auto frame =
            std::make_unique<WinFrame>(windows.main, windows.container, 570, 427, kEnglish, [](FrameCommand) {});
        EXPECT_NE(GetWindowLongPtrW(windows.main, GWLP_WNDPROC), own);
        frame.reset();
        EXPECT_EQ(GetWindowLongPtrW(windows.main, GWLP_WNDPROC), own);
        EXPECT_EQ(GetMenu(windows.main), nullptr);
        EXPECT_EQ(SendMessageW(windows.main, kProbeMessage, 0, 0), 42);
    }
    {
        Windows windows;
        auto frame =
            std::make_unique<WinFrame>(windows.main, windows.container, 570, 427, kEnglish, [](FrameCommand) {});
        DestroyWindow(windows.main);
        frame.reset();  // must not touch the destroyed windows' menu or controls
        SUCCEED();
    }
}

// --- the script's input ---------------------------------------------------------

// Standard input replaced by a pipe for the life of the object.
class PipeAsInput {
public:
    PipeAsInput() {
        previous = GetStdHandle(STD_INPUT_HANDLE);
        CreatePipe(&readEnd, &writeEnd, nullptr, 0);
        SetStdHandle(STD_INPUT_HANDLE, readEnd);
    }
    // The read end stays open: the reader thread may still be reading it,
    // and ends once the write end is closed.
    ~PipeAsInput() {
        SetStdHandle(STD_INPUT_HANDLE, previous);
        CloseWriter();
    }
    void Write(const std::string& text) {
        DWORD written = 0;
        WriteFile(writeEnd, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    void CloseWriter() {
        if (writeEnd) CloseHandle(writeEnd);
        writeEnd = nullptr;
    }

private:
    HANDLE previous = nullptr;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
};

// While no line has come, the thread handles its messages; the lines then
// arrive whole, and the end of the input ends the stream.
TEST(ScriptInput, HandlesMessagesWhileWaitingForALine) {
    Windows windows;
    PipeAsInput pipe;
    ScriptInput input;
    PostMessageW(windows.main, kProbeMessage, 0, 0);
    std::thread writer([&pipe] {
        // The probe is handled before the line exists: it waits for the
        // window to have seen it.
        for (int i = 0; i < 500 && Windows::probes.load() == 0; ++i) Sleep(10);
        pipe.Write("click 1002\nselect 1014");
        Sleep(50);
        pipe.Write(" 1\n");
        pipe.CloseWriter();
    });
    std::string line;
    ASSERT_TRUE(std::getline(input.Stream(), line));
    EXPECT_EQ(Windows::probes.load(), 1) << "the posted message was handled while the script waited";
    EXPECT_EQ(line, "click 1002");
    ASSERT_TRUE(std::getline(input.Stream(), line));
    EXPECT_EQ(line, "select 1014 1");
    EXPECT_FALSE(std::getline(input.Stream(), line)) << "the end of the input ends the stream";
    writer.join();
}

// A writer that sends far more than the script has read (one endless line,
// say) waits in its pipe: the reader thread keeps only a bounded amount
// ahead, so the writer is still writing while nothing is read, and finishes
// once the stream takes the bytes.
TEST(ScriptInput, ReadsOnlyABoundedAmountAhead) {
    PipeAsInput pipe;
    ScriptInput input;
    std::atomic<bool> written{false};
    const std::string bulk(8 * 1024 * 1024, 'x');
    std::thread writer([&] {
        pipe.Write(bulk);
        pipe.Write("\n");
        written = true;
        pipe.CloseWriter();
    });
    // Time for a reader without a bound to drain the pipe entirely.
    for (int i = 0; i < 50 && !written; ++i) Sleep(10);
    EXPECT_FALSE(written.load()) << "the reader took every byte while nobody read the stream";
    size_t taken = 0;
    for (int c; (c = input.Stream().get()) != std::char_traits<char>::eof();) ++taken;
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(taken, bulk.size() + 1);
}

// The input to stop from a timer of the waiting thread, as the frame's Exit
// does when the person closes the window while the script waits.
ScriptInput* inputToStop = nullptr;

void CALLBACK StopInput(HWND, UINT, UINT_PTR, DWORD) {
    if (inputToStop) inputToStop->Stop();
}

TEST(ScriptInput, StopEndsTheStreamWhileTheInputIsOpen) {
    PipeAsInput pipe;
    ScriptInput input;
    inputToStop = &input;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &StopInput);
    std::string line;
    EXPECT_FALSE(std::getline(input.Stream(), line));
    KillTimer(nullptr, timer);
    inputToStop = nullptr;
}

TEST(ScriptInput, AQuitEndsTheStreamAndIsPostedAgain) {
    PipeAsInput pipe;
    ScriptInput input;
    PostQuitMessage(3);
    std::string line;
    EXPECT_FALSE(std::getline(input.Stream(), line));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is left for the thread's loop";
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
