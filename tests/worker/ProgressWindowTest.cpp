// The host's progress dialog on its own: the window it makes, the record of
// the values shown, and the modal loop that ends only when the worker thread
// has ended, answering the worker's messages meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"

#include "formview/HostMessages.h"
#include "host/hostkit/MainWindow.h"
#include "host/hostkit/ProgressWindow.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

class ProgressWindowTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        platform::UseVirtualClock();
    }
    void TearDown() override {
        platform::UseRealClock();
        LeakCheckedTest::TearDown();
    }
};

struct WorkerArgs {
    HWND window;
    std::vector<int32_t> percents;
    DWORD exitCode;
};

// Reports each value to the progress window from its own thread (a
// cross-thread send: it returns only once the dialog has handled it).
DWORD WINAPI Reporter(LPVOID parameter) {
    auto* args = static_cast<WorkerArgs*>(parameter);
    for (int32_t p : args->percents) SendMessageW(args->window, UWM_SET_PROGRESS, static_cast<WPARAM>(p), 0);
    return args->exitCode;
}

TEST_F(ProgressWindowTest, RecordsEveryValueUntilTheWorkerEnds) {
    MainWindow main;
    ProgressWindow progress;
    progress.Attach(main);
    std::vector<int32_t> heard;
    progress.SetListener([&](int32_t p) { heard.push_back(p); });
    const size_t windowsBefore = platform::LiveWindowCount();

    HWND window = reinterpret_cast<HWND>(SendMessageW(main.Handle(), UWM_CREATE_PROGRESS, 0, 0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(progress.Handle(), window);
    EXPECT_EQ(platform::LiveWindowCount(), windowsBefore + 1);

    WorkerArgs args{window, {0, 40, 41, 99, 100}, 5};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Reporter, &args, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ProgressWaitBlock block{&thread, &event, 1, 100};
    ASSERT_EQ(ResumeThread(thread), 1u);
    SendMessageW(main.Handle(), UWM_RUN_PROGRESS, reinterpret_cast<WPARAM>(&block), 1234);

    // Returned only after the thread ended.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(progress.Values(), args.percents);
    EXPECT_EQ(heard, args.percents);
    EXPECT_TRUE(progress.LastRunSawThreadEnd());
    EXPECT_EQ(progress.LastRunParameter(), 1234);
    // The dialog closes with the run.
    EXPECT_EQ(progress.Handle(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(platform::LiveWindowCount(), windowsBefore);
    CloseHandle(thread);
    CloseHandle(event);
}

TEST_F(ProgressWindowTest, RefusingToCreateAnswersZero) {
    MainWindow main;
    ProgressWindow progress;
    progress.Attach(main);
    progress.SetRefuseCreate(true);
    EXPECT_EQ(SendMessageW(main.Handle(), UWM_CREATE_PROGRESS, 0, 0), 0);
    EXPECT_EQ(progress.CreateCount(), 1);
    progress.SetRefuseCreate(false);
    EXPECT_NE(SendMessageW(main.Handle(), UWM_CREATE_PROGRESS, 0, 0), 0);
}

TEST_F(ProgressWindowTest, WindowLeftFromARunThatNeverStartedIsReplaced) {
    ProgressWindow progress;
    const size_t windowsBefore = platform::LiveWindowCount();
    HWND first = progress.Create();
    HWND second = progress.Create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(platform::LiveWindowCount(), windowsBefore + 1);
}

TEST_F(ProgressWindowTest, UnusableBlocksEndTheRunAtOnce) {
    ProgressWindow progress;
    progress.Create();
    EXPECT_EQ(progress.Run(nullptr, 0), 0);
    EXPECT_FALSE(progress.LastRunSawThreadEnd());

    HANDLE none = nullptr;
    ProgressWaitBlock nullThread{&none, &none, 1, 100};
    EXPECT_EQ(progress.Run(&nullThread, 0), 0);
    EXPECT_FALSE(progress.LastRunSawThreadEnd());

    // A closed thread handle: nothing to wait for.
    WorkerArgs args{nullptr, {}, 0};
    HANDLE thread = CreateThread(nullptr, 0, &Reporter, &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    ProgressWaitBlock closed{&thread, &none, 1, 100};
    EXPECT_EQ(progress.Run(&closed, 0), 0);
    EXPECT_FALSE(progress.LastRunSawThreadEnd());
    EXPECT_EQ(progress.RunCount(), 3);
}

TEST_F(ProgressWindowTest, QuitDuringTheRunStillWaitsForTheWorker) {
    MainWindow main;
    ProgressWindow progress;
    progress.Attach(main);
    HWND window = progress.Create();
    ASSERT_NE(window, nullptr);
    // The program is asked to quit while the first value is shown; the worker
    // still has values to report and must have them answered.
    progress.SetListener([](int32_t p) {
        if (p == 10) PostQuitMessage(0);
    });
    WorkerArgs args{window, {10, 20, 30}, 0};
    HANDLE thread = CreateThread(nullptr, 0, &Reporter, &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ProgressWaitBlock block{&thread, &thread, 1, 100};
    progress.Run(&block, 0);

    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(progress.Values(), (std::vector<int32_t>{10, 20, 30}));
    // The quit is left for the program's own loop.
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    CloseHandle(thread);
}

}  // namespace
