// The full-screen terminal face: its loop of keys, menu and redraws around the page.
#include "host/terminal/TerminalFrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/hostkit/BoundWindow.h"
#include "host/session/LarkspurSession.h"
#include "host/session/MessageBoxButtons.h"
#include "host/session/UtilityCommands.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/FrontEndActions.h"
#include "host/terminal/MessageBoxView.h"
#include "host/terminal/PageNavigator.h"
#include "host/terminal/TerminalGuard.h"
#include "host/terminal/TerminalKey.h"
#include "host/terminal/TerminalMenu.h"
#include "host/terminal/TerminalScreen.h"
#include "platform/TextConversion.h"
#include "plugin/PluginExports.h"

namespace larkspur {

namespace {

// Sent by the presenter thread to the front end's window: wParam is the box,
// the result its answer.
constexpr UINT kShowBoxMessage = WM_APP + 1;
constexpr const char16_t* kBoxWindowClass = u"LarkspurFrontEnd";

// The front end's loop: keys to the page, the actions or the menu; posted
// messages; the data file saved after every change; the screen redrawn.
class FrontEnd final : private BoundWindowHandler {
public:
    // The members initialise in the order they are declared, not the order written here: the
    // screen takes the page, and the actions take both.
    FrontEnd(LarkspurSession& s, TerminalGuard& guard)
        : session(s), page(s), screen(s, page, guard), actions(s, screen, page) {}
    // Runs before the members are destroyed, so a message that arrives while the window goes away
    // still finds the page, screen and actions that OnMessage uses.
    ~FrontEnd() { DestroyBoundWindow(boxWindow); }

    // The hidden window through which message boxes reach this thread.
    bool CreateBoxWindow() {
        boxWindow = CreateBoundWindow(*this, kBoxWindowClass, BoundWindowShape{});
        return boxWindow != nullptr;
    }
    HWND BoxWindow() const { return boxWindow; }

    void OnProgress(int32_t percent) {
        // The current view is passed in because a report in the finishing stage keeps the bar
        // where it was. If no view is set, the report starts from an empty bar.
        ProgressView view = AdvanceProgress(screen.Progress().value_or(ProgressView{}), percent);
        // Replaces the words AdvanceProgress chose from the percentage alone, since the session
        // may know more than the value tells.
        view.words = session.ProgressWords();
        screen.SetProgress(view);
        page.Refresh();
        screen.Draw();
    }

    // The words changed without a value (the page reconnecting).
    void OnWords(UiText words) {
        // Without this test, words that arrive outside a run would open a progress box that no run
        // would close.
        if (!screen.Progress()) return;
        ProgressView view = *screen.Progress();
        view.words = words;
        screen.SetProgress(view);
        screen.Draw();
    }

    // The progress box closes with the run, before the page says how it went
    // (a failure's box is not drawn over a bar), and what was typed meanwhile
    // is thrown away.
    void OnRun(const ProgressWindow::RunEvent& event) {
        if (event.kind == ProgressWindow::RunEvent::Kind::kStarted) {
            // Shows the box with an empty bar as soon as the run starts, before the first
            // percentage is reported.
            screen.SetProgress(ProgressView{});
            screen.Draw();
            return;
        }
        screen.SetProgress(std::nullopt);
        TerminalKey::DiscardTyped();
        page.Refresh();
        screen.Draw();
    }

    void SetStarting(bool starting) { screen.SetStarting(starting); }
    void Draw() { screen.Draw(); }
    bool QuitUnsaved() const { return actions.QuitUnsaved(); }

    void SetStatus(std::string text) { screen.SetStatus(std::move(text)); }
    void Started() { actions.Started(); }

    void OfferDataFileAtStart() {
        page.Refresh();
        screen.Draw();
        actions.SayPrinterAtStart();
        actions.OfferDataFileAtStart();
    }

    // Each pass takes at most one key, then handles posted messages, saves and redraws. A wait
    // that ends without a key does the same, so the screen follows the page even when nobody
    // types. Because the quit test stands at the top, the pass that decides to quit still saves
    // its data before the loop ends.
    int Loop() {
        page.Refresh();
        screen.Draw();
        while (!actions.Quitting()) {
            if (std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs)) {
                Handle(*key);
            } else if (TerminalGuard::QuitRequested()) {
                // Read gives nothing at once when a quit is requested, so this branch is reached
                // without waiting out the key time.
                actions.Quit(FrontEndActions::QuitRequest::kForced);
            }
            session.PumpPosted();
            // Leaves without the save and redraw below; the caller still shuts the session down
            // and reports the non-zero status.
            if (session.CloseRequested()) return kExitStartFailed;
            actions.SaveData();
            page.Refresh();
            screen.Draw();
        }
        return 0;
    }

private:
    // A box from the presenter thread, handled inside whatever modal loop
    // this thread is in (MessageBoxW's, or the progress dialog's), so only
    // this thread ever draws.
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kShowBoxMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
        // The pointer refers to the sender's own box. It stays valid because SendMessageW holds
        // the sender until this function returns, so it must not be kept beyond that.
        const auto& box = *reinterpret_cast<const MessageBoxRecorder::Box*>(wParam);
        actions.NoteBox(box);
        page.Refresh();
        // The box runs its own key loop here, and its result travels back through SendMessageW as
        // the presenter thread's answer.
        return MessageBoxView(screen, SpecOfMessageBox(box)).Run();
    }

    void Handle(const TerminalKey& key) {
        // The new size needs no action of its own, since Loop redraws after every key.
        if (key.IsFunction(KEY_RESIZE)) return;
        if (!TerminalScreen::LargeEnough(LINES, COLS)) {
            // Only quitting works on a screen too small to show the page.
            if (key.IsChar(L'q') || key.IsChar(L'Q')) actions.Quit();
            return;
        }
        actions.Begin();
        // The page is asked first, so the letters s, m and q act as shortcuts only when the page
        // has no use for them, and a key it handles never reaches the branches below.
        PageNavigator::KeyResult onPage = page.HandleKey(key);
        if (onPage.handled) {
            if (onPage.status) screen.SetStatus(*onPage.status);
            if (onPage.edited) actions.NotePageEdit();
            if (onPage.pressed) actions.NotePressed(onPage.pressed);
        } else if (key.IsChar(L's') || key.IsChar(L'S') || key.IsFunction(KEY_F(5))) {
            actions.Set();
        } else if (key.IsChar(L'm') || key.IsChar(L'M') || key.IsFunction(KEY_F(10))) {
            RunMenu();
        } else if (key.IsChar(L'q') || key.IsChar(L'Q')) {
            actions.Quit();
        } else {
            screen.SetStatus(Tr(UiText::kKeysHelp));
        }
    }

    // The list is built anew each time the menu opens, because its first entry depends on whether
    // the page is shown.
    void RunMenu() {
        using AfterLeaving = FrontEndActions::AfterLeaving;
        struct Item {
            std::string label;
            std::function<void()> action;
        };
        // Read once and captured by the action, so the label the user picks and what it does
        // always agree.
        const bool shown = session.PageShown();
        const std::vector<Item> items = {
            {Tr(shown ? UiText::kMenuLeave : UiText::kMenuShow),
             [this, shown] { shown ? actions.LeavePage(AfterLeaving::kKeepRunning) : actions.ShowPage(); }},
            {Tr(UiText::kMenuExport), [this] { actions.Export(); }},
            {Tr(UiText::kMenuImport), [this] { actions.Import(); }},
            {Tr(UiText::kMenuRestore), [this] { actions.ReadPrinterSettings(); }},
            {Tr(UiText::kMenuReadPrinter), [this] { actions.ReadFromPrinter(); }},
            {Tr(UiText::kMenuReload), [this] { actions.Reload(); }},
            {Tr(UiText::kMenuCommit), [this] { actions.Commit(); }},
            {Tr(UiText::kMenuDataFile), [this] { actions.ChooseDataFile(); }},
            {Tr(UiText::kMenuQuit), [this] { actions.Quit(); }},
        };
        // Labels keep the order of the items, which lets menu.Chosen() index the items directly.
        std::vector<std::string> labels;
        for (const Item& item : items) labels.push_back(item.label);
        TerminalMenu menu(screen, labels);
        switch (menu.Run()) {
            case TerminalMenu::Outcome::kClosed:
                return;
            case TerminalMenu::Outcome::kQuitRequested:
                // A signal or a hang-up ended the menu, so this quit is forced, unlike the one
                // chosen from the list.
                actions.Quit(FrontEndActions::QuitRequest::kForced);
                return;
            case TerminalMenu::Outcome::kChosen:
                actions.Begin();
                items[menu.Chosen()].action();
                return;
        }
    }

    // Keep this order: each of the page, screen and actions is built from members above it, and
    // destruction runs in reverse.
    LarkspurSession& session;
    PageNavigator page;
    TerminalScreen screen;
    FrontEndActions actions;
    HWND boxWindow = nullptr;
};

}  // namespace

// The inner block bounds the full-screen time: the front end and then the guard are destroyed at
// its end, so the messages after it print on the normal screen. The session is declared outside
// because those messages still ask it for the data path and the reason for a failure.
int RunTerminalFrontEnd(const LarkspurOptions& options) {
    // The utility speaks the page's language, from the same files.
    UseLanguageOf(options);
    LarkspurSession session(options);
    int status = 0;
    HostResult saved;
    {
        TerminalGuard guard;
        if (!guard.Active()) {
            std::fprintf(stderr, "larkspur: %s\n", guard.Error());
            return kExitStartFailed;
        }
        FrontEnd front(session, guard);
        if (!front.CreateBoxWindow()) {
            // The guard's destructor would run only after the message was printed, so the terminal
            // is given back first.
            TerminalGuard::Restore();
            std::fprintf(stderr, "larkspur: cannot create the front end's window\n");
            return kExitStartFailed;
        }
        HWND boxWindow = front.BoxWindow();
        // Installed before Start, so a box raised while the session starts can already be shown
        // and answered.
        session.SetMessageBoxHandler([boxWindow](const MessageBoxRecorder::Box& box) {
            // The presenter thread hands the box to the user-interface thread,
            // the only one that draws.
            LRESULT answer = SendMessageW(boxWindow, kShowBoxMessage, reinterpret_cast<WPARAM>(&box), 0);
            // Zero means that no answer came back, for instance because the message could not be
            // delivered; the box's default button then stands in.
            return answer != 0 ? static_cast<int>(answer) : DefaultButtonOf(box.type);
        });
        session.SetProgressListener([&front](int32_t percent) { front.OnProgress(percent); });
        session.SetStageListener([&front](UiText words) { front.OnWords(words); });
        session.SetRunObserver([&front](const ProgressWindow::RunEvent& event) { front.OnRun(event); });
        front.SetStarting(true);
        front.Draw();
        HostResult started = session.Start();
        front.SetStarting(false);
        if (!started) {
            // From here on boxes are answered with their default button, so the shutdown does not
            // draw on the terminal or wait for a key.
            session.SetMessageBoxHandler([](const MessageBoxRecorder::Box& box) { return DefaultButtonOf(box.type); });
            (void)session.Shutdown();
            TerminalGuard::Restore();
            std::fprintf(stderr, "larkspur: %s\n", started.Message().c_str());
            return kExitStartFailed;
        }
        front.Started();
        front.OfferDataFileAtStart();
        status = front.Loop();
        // These callbacks hold a reference to front, which is destroyed at the end of this block
        // while the session lives on.
        session.SetProgressListener({});
        session.SetStageListener({});
        session.SetRunObserver({});
        session.SetMessageBoxHandler([](const MessageBoxRecorder::Box& box) { return DefaultButtonOf(box.type); });
        // The result is kept and reported below, once the terminal is back to normal.
        saved = session.Shutdown();
    }
    if (status != 0) std::fprintf(stderr, "larkspur: the plug-in closed the utility\n");
    if (!saved) {
        std::fprintf(stderr, "larkspur: the settings could not be saved in %s: %s; they are lost\n",
                     session.DataPath().c_str(), session.SaveFailureReason(saved).c_str());
        // A failed save decides the exit status even when the loop ended with a status of its own.
        return kExitNotSaved;
    }
    return status;
}

}  // namespace larkspur
