// White-box tests of "Set" and the worker runner: this binary compiles the
// plug-in's own sources, so a test-only page can override GetVerifyTiming
// (the real page never does) and the tests can read WriteSettings' result and
// the CEngineCommCtrl fields directly. Everything else is real: the host's
// windows and progress dialog, the printer port, the simulator and the engine
// module (loaded by the plug-in code by name, by ordinal).
#include <gtest/gtest.h>
#include <ostream>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"

#include "buzzer/CBUZZERSTGView.h"
#include "buzzer/EngineApi.h"
#include "engine/EngineResult.h"
#include "engine/PrinterSimulator.h"
#include "formview/CEngineCommCtrl.h"
#include "host/hostkit/ContainerWindow.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostContextBuilder.h"
#include "host/hostkit/MainWindow.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/hostkit/SimPrinterPort.h"
#include "plugin/CBUZZERSTGViewCtrl.h"
#include "plugin/HostContext.h"
#include "tests/support/LeakCheckedTest.h"
#include "tests/support/PageHostTest.h"
#include "tests/worker/BoundedWait.h"

namespace {

constexpr uint32_t kBuzzerType = 0x1000A;

// The buzzer page with read-back and restart timings of the test's choosing.
class TimedView : public CBUZZERSTGView {
public:
    int32_t GetVerifyTiming(CommTiming* timing) override {
        if (!timing) return 0;
        if (answer == 0) return 0;
        *timing = verify;
        return answer;
    }
    int32_t GetRestartTiming(CommTiming* timing) override {
        if (!timing) return 0;
        if (restartAnswer == 0) return 0;
        *timing = restart;
        return restartAnswer;
    }
    using CBUZZERSTGView::OnSetCommand;

    CommTiming verify{1000, 30, 1000};
    int32_t answer = 1;
    CommTiming restart{5000, 10, 2000};
    int32_t restartAnswer = 1;
};

class TimedViewCtrl : public CBUZZERSTGViewCtrl {
public:
    void CreatePages() override {
        view = new TimedView;
        pages.push_back(view);
    }
    TimedView* view = nullptr;
};

using testsupport::page::Join;
using testsupport::page::Range;

class WorkerWhiteBoxTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        platform::ClearFaults();
        platform::UseVirtualClock();
        boxes = std::make_unique<MessageBoxRecorder>();
        main = std::make_unique<MainWindow>();
        progress = std::make_unique<ProgressWindow>();
        progress->Attach(*main);
        runs = std::make_unique<worker_test::BoundedProgressRuns>(*main, *progress);
        container = std::make_unique<ContainerWindow>(main->Handle(), 0, 0, 760, 570);
        port = std::make_unique<SimPrinterPort>(printer);
        main->AttachPrinterPort(port.get());
        InitializeCriticalSection(&lock);
        data.AddEntry(kBuzzerType);

        HostContextOptions options;
        options.languageDir = Host::DefaultLanguageDirectory();
        options.interfaceKind = 1;
        options.interfaceName = u"USB";
        options.printerPort = port.get();
        options.pluginDataMgr = data.Mgr();
        options.printerLock = &lock;
        ASSERT_TRUE(HostContextBuilder::Build(options, context));
        ASSERT_NE(context, nullptr);

        ctrl = std::make_unique<TimedViewCtrl>();
        ASSERT_EQ(
            ctrl->Initialize(context.get(), CWnd::FromHandle(main->Handle()), CWnd::FromHandle(container->Handle())),
            0);
        ASSERT_EQ(ctrl->WriteDefaultPluginData(kBuzzerType), 0);
        view = ctrl->view;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(ctrl->ShowPage(view), 1);
        view->LoadSettings();
        // "Option Buzzer", pattern C on the automatic cut.
        ASSERT_TRUE(platform::ClickButton(view->radioOptionBuzzer.GetSafeHwnd()));
        SelectData(view->comboAutoCutPattern, 3);
    }

    void TearDown() override {
        if (ctrl) ctrl->Finalize();
        ctrl.reset();
        runs.reset();
        context.reset();
        container.reset();
        progress.reset();
        main.reset();
        port.reset();
        DeleteCriticalSection(&lock);
        boxes.reset();
        // What the module's detach does once the controller is gone; here
        // the test program plays the module.
        EngineApi::Unload();
        platform::ClearFaults();
        platform::UseRealClock();
        LeakCheckedTest::TearDown();
    }

    static void SelectData(CComboBox& combo, DWORD_PTR value) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetItemData(i) == value) {
                ASSERT_TRUE(platform::SelectComboItemAsUser(combo.GetSafeHwnd(), i));
                return;
            }
        FAIL() << "no item " << value;
    }

    void Configure(const std::string& setting) {
        HostResult configured = port->Configure(setting);
        ASSERT_TRUE(configured) << configured;
    }

    uint16_t StoredWord(size_t index) {
        std::vector<uint8_t> bytes = data.Data(kBuzzerType);
        uint16_t word = 0;
        if (bytes.size() >= 48) std::memcpy(&word, bytes.data() + 32 + 2 * index, 2);
        return word;
    }

    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<ProgressWindow> progress;
    std::unique_ptr<worker_test::BoundedProgressRuns> runs;
    std::unique_ptr<ContainerWindow> container;
    PrinterSimulator printer;
    std::unique_ptr<SimPrinterPort> port;
    CRITICAL_SECTION lock{};
    PluginDataManager data;
    std::unique_ptr<HostContext> context;
    std::unique_ptr<TimedViewCtrl> ctrl;
    TimedView* view = nullptr;
};

TEST_F(WorkerWhiteBoxTest, NoReadAttemptsStoresWithoutReadingBack) {
    view->verify = CommTiming{1000, 0, 1000};
    EXPECT_EQ(view->WriteSettings(), 1);
    EXPECT_EQ(printer.AcceptedWrites(), 1u);
    EXPECT_EQ(printer.ReadRequests(), 0u);
    EXPECT_EQ(StoredWord(0), 1);
    EXPECT_EQ(StoredWord(2), 3);
    EXPECT_EQ(progress->Values(), Join({{40}, Range(40, 49), {80, 100}}));
    EXPECT_EQ(std::memcmp(&view->savedData, &view->currentData, sizeof view->savedData), 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

struct TimingCase {
    const char* name;
    int32_t answer;  // what GetVerifyTiming answers
    CommTiming timing;
    std::vector<int32_t> readReports;  // after the 80 that follows the initial wait
    uint64_t readBackSleptMs;          // initial wait plus intervals
};

// Failure messages name the case.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class VerifyTimingTest : public WorkerWhiteBoxTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(VerifyTimingTest, ReadBackFollowsTheTiming) {
    const TimingCase& c = GetParam();
    view->answer = c.answer;
    view->verify = c.timing;
    Configure("read-fail=1000");
    const uint64_t before = platform::VirtualSleptMs();

    EXPECT_EQ(view->WriteSettings(), kEnginePrinterFailed);  // the last read's result

    EXPECT_EQ(progress->Values(), Join({{40}, Range(40, 49), {80}, c.readReports, {100}}));
    EXPECT_EQ(printer.ReadRequests(), c.readReports.size());
    EXPECT_EQ(platform::VirtualSleptMs() - before, 5000u + c.readBackSleptMs);
}

INSTANTIATE_TEST_SUITE_P(Timing, VerifyTimingTest,
                         ::testing::Values(
                             // 80 + 20 (i + 1) / 3
                             TimingCase{"ThreeReads", 1, {2500, 3, 700}, {86, 93, 100}, 2500 + 3 * 700},
                             // A page without timing: 1000 ms, 30 reads, 1000 ms apart.
                             TimingCase{"NoTimingUsesDefaults",
                                        0,
                                        {0, 0, 0},
                                        {80, 81, 82, 82, 83, 84, 84, 85, 86, 86, 87, 88, 88, 89, 90,
                                         90, 91, 92, 92, 93, 94, 94, 95, 96, 96, 97, 98, 98, 99, 100},
                                        1000 + 30 * 1000},
                             // Negative waits are no waits.
                             TimingCase{"NegativeWaits", 1, {-5, 2, -1}, {90, 100}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first wait after the write takes initialWait / 500 steps of 500 ms,
// each reported from 40 up; a wait below 500 ms has no step at all. The
// printer here is back and ready at once, so the polls end at the first.
struct RestartCase {
    const char* name;
    int32_t answer;  // what GetRestartTiming answers
    CommTiming timing;
    std::vector<int32_t> firstWaitReports;
};

// Failure messages name the case.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartTimingTest : public WorkerWhiteBoxTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTimingTest, FirstWaitFollowsTheTiming) {
    const RestartCase& c = GetParam();
    view->restartAnswer = c.answer;
    view->restart = c.timing;
    Configure("restart-ms=0");
    Configure("ready-ms=0");
    const uint64_t before = platform::VirtualSleptMs();

    EXPECT_EQ(view->WriteSettings(), 1);

    EXPECT_EQ(progress->Values(), Join({{40}, c.firstWaitReports, {80, 100}}));
    // The steps of the first wait, then the second before the read.
    EXPECT_EQ(platform::VirtualSleptMs() - before, 500u * c.firstWaitReports.size() + 1000u);
    EXPECT_EQ(StoredWord(2), 3);
}

INSTANTIATE_TEST_SUITE_P(Timing, RestartTimingTest,
                         ::testing::Values(RestartCase{"NoWait", 1, {0, 10, 2000}, {}},
                                           RestartCase{"Below500SkipsTheFirstWait", 1, {499, 10, 2000}, {}},
                                           RestartCase{"NegativeWaitIsNone", 1, {-500, 10, 2000}, {}},
                                           RestartCase{"OneStep", 1, {500, 10, 2000}, {40}},
                                           RestartCase{"RemainderDropped", 1, {999, 10, 2000}, {40}},
                                           RestartCase{"TwoSteps", 1, {1000, 10, 2000}, {40, 45}},
                                           RestartCase{"FourSteps", 1, {2000, 10, 2000}, {40, 42, 45, 47}},
                                           // A page without timing: 5000 ms, ten steps.
                                           RestartCase{"NoTimingUsesDefaults", 0, {0, 0, 0}, Range(40, 49)}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class HostFault { kNone, kNoProgressWindow, kResumeFails, kCreateThreadFails, kExitCodeUnreadable };

struct ResultCase {
    const char* name;
    std::string setting;
    HostFault hostFault;
    int32_t result;
    bool messageOne;
};

// Failure messages name the case.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class WriteResultTest : public WorkerWhiteBoxTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(WriteResultTest, WriteSettingsAnswersTheTablesResult) {
    const ResultCase& c = GetParam();
    if (!c.setting.empty()) Configure(c.setting);
    switch (c.hostFault) {
        case HostFault::kNone:
            break;
        case HostFault::kNoProgressWindow:
            progress->SetRefuseCreate(true);
            break;
        case HostFault::kResumeFails:
            platform::FailNextResumeThread();
            break;
        case HostFault::kCreateThreadFails:
            platform::FailNextCreateThread();
            break;
        case HostFault::kExitCodeUnreadable:
            platform::FailNextGetExitCodeThread();
            break;
    }
    const BuzzerSettingData savedBefore = view->savedData;

    EXPECT_EQ(view->WriteSettings(), c.result);

    size_t messageOnes = 0;
    for (const auto& box : boxes->Boxes()) messageOnes += box.text == u"Failed to change settings." ? 1 : 0;
    EXPECT_EQ(messageOnes, c.messageOne ? 1u : 0u);
    EXPECT_EQ(view->commCtrl.progressWnd, nullptr);
    if (c.result == 1) {
        EXPECT_EQ(std::memcmp(&view->savedData, &view->currentData, sizeof view->savedData), 0);
    } else {
        EXPECT_EQ(std::memcmp(&view->savedData, &savedBefore, sizeof savedBefore), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Results, WriteResultTest,
    ::testing::Values(ResultCase{"Success", "", HostFault::kNone, 1, false},
                      ResultCase{"WriteRefusedPassesTheEngineResult", "write=refuse", HostFault::kNone, kEngineRefused,
                                 true},
                      ResultCase{"NotReadyAtStart", "status=16", HostFault::kNone, -64, true},
                      ResultCase{"NotReadyAfterRestart", "ready-ms=70000", HostFault::kNone, -64, true},
                      ResultCase{"ReadBackDiffers", "readback=differ", HostFault::kNone, -65, true},
                      ResultCase{"ReadBackTailDiffers", "readback=differ-tail", HostFault::kNone, -65, true},
                      ResultCase{"NeverBack", "restart=never", HostFault::kNone, -66, true},
                      ResultCase{"PortFunctionsUnavailable", "available=0", HostFault::kNone, -66, true},
                      ResultCase{"TenFailedOpens", "open-fail=10", HostFault::kNone, -60, false},
                      ResultCase{"EveryReadFails", "read-fail=30", HostFault::kNone, kEnginePrinterFailed, true},
                      ResultCase{"NoProgressWindow", "", HostFault::kNoProgressWindow, -25, true},
                      ResultCase{"NoThread", "", HostFault::kCreateThreadFails, -25, true},
                      ResultCase{"NotResumed", "", HostFault::kResumeFails, -24, true},
                      ResultCase{"ExitCodeUnreadable", "", HostFault::kExitCodeUnreadable, -24, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerWhiteBoxTest, NoControllerDuringTheRestartWait) {
    // The page loses its controller while the worker is parked in its first
    // report (the user-interface thread is handling it); the restart wait then
    // answers -25, the worker ends, and "Set" reports the failure.
    IPageController* controller = view->viewCtrl;
    progress->SetListener([&](int32_t percent) {
        if (percent == 40 && view->viewCtrl) view->viewCtrl = nullptr;
        if (percent == 100) view->viewCtrl = controller;
    });
    const int32_t result = view->WriteSettings();
    view->viewCtrl = controller;

    EXPECT_EQ(result, -25);
    EXPECT_EQ(progress->Values(), (std::vector<int32_t>{40, 100}));
    EXPECT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(printer.AcceptedWrites(), 1u);
    EXPECT_EQ(printer.ReadRequests(), 0u);
    EXPECT_EQ(StoredWord(0), 0);
}

// A controller without the host's main window has nobody to ask for the
// printer's state or to run the dialog: the runner answers -25 at once,
// without entering the printer lock (another thread holds it throughout) or
// starting a thread.
TEST_F(WorkerWhiteBoxTest, NoMainWindowAnswersMinus25WithoutTheLock) {
    CWnd* mainWindow = ctrl->mainWnd;
    ctrl->mainWnd = nullptr;
    const size_t threadsBefore = platform::RunningThreadCount();
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    bool returnedWhileHeld = false;
    std::thread holder([&] {
        EnterCriticalSection(&lock);
        held = true;
        returnedWhileHeld = worker_test::WaitUntil([&] { return done.load(); });
        LeaveCriticalSection(&lock);
    });
    while (!held) std::this_thread::yield();

    const int32_t result = view->WriteSettings();
    done = true;
    holder.join();
    ctrl->mainWnd = mainWindow;

    EXPECT_EQ(result, -25);
    EXPECT_TRUE(returnedWhileHeld) << "the runner waited for the printer lock";
    EXPECT_EQ(main->PrinterStateQueries(), 0);
    EXPECT_EQ(progress->CreateCount(), 0);
    EXPECT_EQ(printer.AcceptedWrites(), 0u);
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
    EXPECT_EQ(boxes->Count(), 1u);
}

TEST_F(WorkerWhiteBoxTest, HandlesStayClosedAndLateProgressFailsSafely) {
    ASSERT_EQ(view->WriteSettings(), 1);
    CEngineCommCtrl& comm = view->commCtrl;
    EXPECT_EQ(comm.progressWnd, nullptr);
    // The closed values are kept, and every use of them fails.
    ASSERT_NE(comm.threadHandle, nullptr);
    ASSERT_NE(comm.progressEvent, nullptr);
    EXPECT_NE(comm.threadId, 0u);
    EXPECT_EQ(WaitForSingleObject(comm.threadHandle, 0), WAIT_FAILED);
    EXPECT_EQ(SetEvent(comm.progressEvent), FALSE);

    progress->Clear();
    EXPECT_EQ(NotifyProgress(55, &comm), 0);
    EXPECT_EQ(comm.progressCallback(70, &comm), 0);
    EXPECT_EQ(NotifyProgress(10, nullptr), 0);
    EXPECT_TRUE(progress->Values().empty());
}

TEST_F(WorkerWhiteBoxTest, ProgressCallbackIsNotifyProgressFromConstruction) {
    CEngineCommCtrl fresh;
    EXPECT_EQ(fresh.progressCallback, &NotifyProgress);
    EXPECT_EQ(fresh.progressWnd, nullptr);
    EXPECT_EQ(fresh.threadRoutine, nullptr);
    EXPECT_EQ(fresh.threadId, 0u);
    EXPECT_EQ(fresh.threadHandle, nullptr);
    EXPECT_EQ(fresh.progressEvent, nullptr);
    EXPECT_EQ(fresh.engineHandle, 0u);
    // Without a page there is no host window to run under.
    EXPECT_EQ(fresh.RunWorker(nullptr, nullptr), -25);
    // Before any run both calls fail: no window, no event.
    EXPECT_EQ(NotifyProgress(5, &fresh), 0);
}

TEST_F(WorkerWhiteBoxTest, WorkerWithoutPageTouchesNothing) {
    const uint32_t reads = printer.ReadRequests();
    EXPECT_EQ(static_cast<int32_t>(CBUZZERSTGView::WriteWorker(nullptr)), -9998);
    EXPECT_EQ(printer.AcceptedWrites(), 0u);
    EXPECT_EQ(printer.ReadRequests(), reads);
    EXPECT_TRUE(progress->Values().empty());
}

// A routine of the test's own: RunWorker answers its exit code unchanged.
DWORD WINAPI ReturnsMinus65(LPVOID) { return static_cast<DWORD>(-65); }

TEST_F(WorkerWhiteBoxTest, RunWorkerAnswersTheRoutinesExitCode) {
    view->commCtrl.threadRoutine = &ReturnsMinus65;
    EXPECT_EQ(view->commCtrl.RunWorker(view, view), -65);
    EXPECT_EQ(view->commCtrl.progressWnd, nullptr);
    EXPECT_EQ(progress->RunCount(), 1);
    EXPECT_EQ(progress->LastRunParameter(), reinterpret_cast<LPARAM>(view));
}

// Reads a page control from the worker thread (a cross-thread send) and
// reports progress, then answers 7.
DWORD WINAPI ReadsThePage(LPVOID parameter) {
    auto* page = static_cast<CBUZZERSTGView*>(parameter);
    if (page->comboAutoCutPattern.GetCurSel() == CB_ERR) return 1;
    NotifyProgress(33, &page->commCtrl);
    return 7;
}

TEST_F(WorkerWhiteBoxTest, HostThatReturnsEarlyStillGetsTheWorkersResult) {
    // A host whose UWM_RUN_PROGRESS returns at once: the block still waits
    // for the worker, answering the messages it sends meanwhile.
    MainWindow::ProgressHooks hooks;
    hooks.create = [this] { return progress->Create(); };
    hooks.run = [](ProgressWaitBlock*, LPARAM) -> LRESULT { return 0; };
    main->SetProgressHooks(hooks);
    view->commCtrl.threadRoutine = &ReadsThePage;
    const size_t threadsBefore = platform::RunningThreadCount();

    EXPECT_EQ(view->commCtrl.RunWorker(view, view), 7);
    EXPECT_EQ(progress->Values(), std::vector<int32_t>{33});
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
}

TEST_F(WorkerWhiteBoxTest, SetCommandDuringARunStartsNoSecondWorker) {
    // The dialog's loop dispatches posted messages; a "Set" or "Play" command
    // that arrives while the worker runs is ignored.
    HWND page = view->GetSafeHwnd();
    bool posted = false;
    progress->SetListener([&](int32_t percent) {
        if (percent == 40 && !posted) {
            posted = true;
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), 0);
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(1029, BN_CLICKED), 0);
        }
    });
    view->OnSetCommand();
    MainWindow::PumpPending();

    EXPECT_TRUE(posted);
    EXPECT_EQ(progress->CreateCount(), 1);
    EXPECT_EQ(printer.AcceptedWrites(), 1u);
    EXPECT_TRUE(printer.SoundedPatterns().empty());
    EXPECT_EQ(boxes->Count(), 0u);
}

}  // namespace
