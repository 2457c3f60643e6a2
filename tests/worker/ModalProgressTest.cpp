// The host's progress dialog is modal: while "Set" runs, the main window is
// disabled and what stands for the user's input to the page (a posted click,
// posted keys) is thrown away, so nothing the user does changes the page
// while the worker reads it; other posted messages are still handled. Under
// ThreadSanitizer a click that got through would be a data race on the page's
// radio index (written here, read by the worker).
#include "tests/worker/WorkerFixture.h"

namespace worker_test {
namespace {

class ModalProgressTest : public WorkerHostTest {};

TEST_F(ModalProgressTest, PostedClickDuringSetChangesNothing) {
    Start();
    EditSettings();
    HWND main = host->Main().Handle();
    ASSERT_TRUE(IsWindowEnabled(main));
    std::vector<BOOL> enabledDuringRun;
    std::vector<ProgressWindow::RunEvent::Kind> events;
    // A click on "Disable Buzzer", posted as a front end posts the user's
    // input: once as the run starts, while the worker reads the page's
    // controls, and once more at its first report. A key for the error
    // count's list, and a close request, which is no input and must still
    // arrive.
    auto postInput = [&] { PostMessageW(Control(kRadioDisable), BM_CLICK, 0, 0); };
    Progress().SetRunObserver([&](const ProgressWindow::RunEvent& event) {
        events.push_back(event.kind);
        enabledDuringRun.push_back(IsWindowEnabled(main));
        if (event.kind == ProgressWindow::RunEvent::Kind::kStarted) postInput();
    });
    bool posted = false;
    Progress().SetListener([&](int32_t) {
        enabledDuringRun.push_back(IsWindowEnabled(main));
        if (posted) return;
        posted = true;
        postInput();
        PostMessageW(Control(kErrorCount), WM_KEYDOWN, 0x28 /* down */, 0);
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    const int closesBefore = host->Main().CloseRequests();

    ClickSet();

    ASSERT_TRUE(posted);
    EXPECT_EQ(Progress().DiscardedInput(), 3);
    EXPECT_EQ(host->Main().CloseRequests(), closesBefore + 1) << "posted messages that are not input go on";
    for (BOOL enabled : enabledDuringRun) EXPECT_FALSE(enabled) << "the main window is disabled for the whole run";
    EXPECT_EQ(events, (std::vector<ProgressWindow::RunEvent::Kind>{ProgressWindow::RunEvent::Kind::kStarted,
                                                                   ProgressWindow::RunEvent::Kind::kEnded}));
    EXPECT_TRUE(IsWindowEnabled(main)) << "enabled again after the run";
    // The edit went to the printer and the store as it was before the click.
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(WordsOf(Printer().StoredSettings()), kEditedWords);
    // Nothing of the input is replayed afterwards.
    MainWindow::PumpPending();
    EXPECT_EQ(SendMessageW(Control(kRadioOption), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Control(kRadioDisable), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(LeavePage(), 0) << "the page holds what was stored: no edit happened";
}

// A main window that someone else disabled before the run stays disabled;
// the run enables only what it disabled.
TEST_F(ModalProgressTest, AWindowDisabledBeforeTheRunStaysDisabled) {
    Start();
    EditSettings();
    HWND main = host->Main().Handle();
    EnableWindow(main, FALSE);
    ClickSet();
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EnableWindow(main, TRUE);
}

// The exit code of the worker, read for a host that asks for it, is the
// result of the write; the plug-in still reads it itself.
TEST_F(ModalProgressTest, TheWorkersExitCodeIsReadWhenAskedFor) {
    Start();
    EditSettings();
    int32_t code = 0;
    ClickSet();
    EXPECT_FALSE(host->Main().LastExitCode(&code)) << "not read unless asked for";
    EXPECT_EQ(host->Main().ProgressRuns(), 1);
    host->Main().ReadExitCodes(true);
    SelectByData(kErrorCount, 0);
    ClickSet();
    ASSERT_TRUE(host->Main().LastExitCode(&code));
    EXPECT_EQ(code, 1);
    Configure("write=refuse");
    SelectByData(kErrorCount, 1);
    ClickSet();
    ASSERT_TRUE(host->Main().LastExitCode(&code));
    EXPECT_EQ(code, -105) << "the engine's refusal";
    EXPECT_EQ(host->Main().ProgressRuns(), 3);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed}) << "the plug-in read it too";
    // A printer found not ready before the run: no run, nothing read.
    Configure("status=16");
    ClickSet();
    EXPECT_EQ(host->Main().ProgressRuns(), 3);
    EXPECT_EQ(host->Main().LastPrinterState(), 16);
}

}  // namespace
}  // namespace worker_test
