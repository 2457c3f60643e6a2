// The modal loop never busy-waits: a wake handle that stays signalled wakes
// it once, each new signal wakes it again, and an auto-reset event's signal
// is taken. The loop's condition counts how often it is asked; a loop that
// spun while another thread waited 50 ms of real time would be asked
// thousands of times and burn that time on the processor.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <functional>

#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

// Real time passes for the calling thread without any sleep on the virtual
// clock: a wait on an event nobody sets.
void PassRealTime(DWORD ms) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, ms);
    CloseHandle(never);
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Runs the loop on the calling thread with the given wake handle while
// `other` runs on a thread of its own; `other` ends the loop by setting the
// flag and waking this thread. Answers how often the condition was asked
// and the processor time the loop took.
struct LoopRun {
    int asked = 0;
    double cpuMs = 0;
    int result = -1;
};
LoopRun RunLoopWith(HANDLE wake, const std::function<void(std::atomic<bool>& stop, std::atomic<int>& asked)>& other) {
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    const DWORD self = GetCurrentThreadId();
    HANDLE t = StartThread([&]() -> DWORD {
        other(stop, asked);
        stop = true;
        platform::WakeThread(self);
        return 0;
    });
    const double before = ThreadCpuMs();
    LoopRun run;
    run.result = platform::RunModalLoop(
        [&] {
            ++asked;
            return stop.load();
        },
        &wake, 1);
    run.cpuMs = ThreadCpuMs() - before;
    run.asked = asked.load();
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return run;
}

class ModalLoopTest : public testsupport::LeakCheckedTest {};

enum class Kind { SetManualEvent, ManualEventSetWhileWaiting, EndedThread };

class ModalLoopStaysSignalledTest : public ModalLoopTest, public ::testing::WithParamInterface<Kind> {};

// A handle that is (or becomes) signalled and stays so wakes the loop once;
// the loop then waits for something new instead of asking its condition
// over and over.
TEST_P(ModalLoopStaysSignalledTest, WakesOnceAndThenWaits) {
    HANDLE wake = nullptr;
    switch (GetParam()) {
        case Kind::SetManualEvent:
            wake = CreateEventW(nullptr, TRUE, TRUE, nullptr);
            break;
        case Kind::ManualEventSetWhileWaiting:
            wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            break;
        case Kind::EndedThread:
            wake = StartThread([]() -> DWORD { return 0; });
            WaitForSingleObject(wake, INFINITE);
            break;
    }
    ASSERT_NE(wake, nullptr);
    const LoopRun run = RunLoopWith(wake, [&](std::atomic<bool>&, std::atomic<int>&) {
        if (GetParam() == Kind::ManualEventSetWhileWaiting) {
            PassRealTime(10);
            SetEvent(wake);
        }
        PassRealTime(50);
    });
    EXPECT_EQ(run.result, platform::kModalDone);
    // Before the first wait, once woken by the handle, once by WakeThread:
    // two looks each, and the last one that ends it.
    EXPECT_LE(run.asked, 8);
    EXPECT_LT(run.cpuMs, 25.0);
    // The loop took nothing from the handle.
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_OBJECT_0);
    CloseHandle(wake);
}

INSTANTIATE_TEST_SUITE_P(Handles, ModalLoopStaysSignalledTest,
                         ::testing::Values(Kind::SetManualEvent, Kind::ManualEventSetWhileWaiting, Kind::EndedThread));

// A signalled auto-reset event wakes the loop once and its signal is taken.
TEST_F(ModalLoopTest, AnAutoResetEventsSignalIsTaken) {
    HANDLE wake = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    const LoopRun run = RunLoopWith(wake, [](std::atomic<bool>&, std::atomic<int>&) { PassRealTime(50); });
    EXPECT_EQ(run.result, platform::kModalDone);
    EXPECT_LE(run.asked, 8);
    EXPECT_LT(run.cpuMs, 25.0);
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_TIMEOUT);
    CloseHandle(wake);
}

#if !defined(_WIN32)
// Each new signal of a manual-reset event wakes the loop again, even though
// the event was signalled all along but for a moment. Our layer's own rule:
// the system gives no way to see a reset and a set between two looks, so
// there a manual-reset event wakes the loop again only once a look has
// found it unsignalled.
TEST_F(ModalLoopTest, EachNewSignalWakesTheLoopAgain) {
    HANDLE wake = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    int seen = 0;
    const LoopRun run = RunLoopWith(wake, [&](std::atomic<bool>&, std::atomic<int>& asked) {
        for (int round = 0; round < 3; ++round) {
            const int before = asked.load();
            ResetEvent(wake);
            SetEvent(wake);
            for (int waited = 0; waited < 5000 && asked.load() == before; ++waited) PassRealTime(1);
            if (asked.load() > before) ++seen;
            PassRealTime(20);
        }
    });
    EXPECT_EQ(run.result, platform::kModalDone);
    EXPECT_EQ(seen, 3);
    EXPECT_LE(run.asked, 20);
    CloseHandle(wake);
}
#endif  // !_WIN32

}  // namespace
