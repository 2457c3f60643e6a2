// Threads, events, waits, critical sections and handle safety. Written
// against win32.h alone, so that they run on our layer and on the system's
// Win32 (under Wine) alike; the tests of what our layer adds or refuses (the
// fault hooks the worker's failure paths use, handle generations, the
// virtual clock, the calls it does not support) are at the end, for our
// layer only.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"
#if !defined(_WIN32)
#include "platform/platform.h"
#endif

using namespace platform_test;

namespace {

// For threads that may never run: a plain routine owns nothing to free.
DWORD WINAPI SetFlagRoutine(LPVOID parameter) {
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    return 1;
}

using ThreadsTest = testsupport::LeakCheckedTest;

// A thread created suspended does not run until resumed; ResumeThread answers
// the previous suspend count, and the thread's id is the one announced.
TEST_F(ThreadsTest, SuspendedThreadRunsOnlyAfterResume) {
    std::atomic<bool> ran{false};
    std::atomic<DWORD> idInside{0};
    DWORD id = 0;
    HANDLE t = StartThread(
        [&]() -> DWORD {
            ran = true;
            idInside = GetCurrentThreadId();
            return 17;
        },
        CREATE_SUSPENDED, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ExitCodeOf(t), STILL_ACTIVE);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(idInside.load(), id);
    EXPECT_EQ(ExitCodeOf(t), 17u);
    // A thread handle stays signalled.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(t));
}

// Suspend counts nest; ResumeThread answers the previous count, 0 for a
// running thread and for one that has ended, and an ended thread cannot be
// suspended.
TEST_F(ThreadsTest, ResumeAnswersThePreviousCount) {
    HANDLE t = StartThread([]() -> DWORD { return 0; }, CREATE_SUSPENDED);
    EXPECT_EQ(SuspendThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(t), 1u);
    WaitForSingleObject(t, INFINITE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ResumeThread(t), 0u);
    EXPECT_EQ(ResumeThread(t), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(SuspendThread(t), (DWORD)-1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Its priority can still be read and set.
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    CloseHandle(t);
}

// A thread terminated before it started never runs, ends with the given code
// and signals its handle; it keeps its suspend count, which resuming brings
// down without starting it.
TEST_F(ThreadsTest, TerminateBeforeRunSetsExitCode) {
    std::atomic<bool> ran{false};
    HANDLE t = CreateThread(nullptr, 0, SetFlagRoutine, &ran, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(TerminateThread(t, static_cast<DWORD>(-24)));
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(-24));
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 0u);
    EXPECT_EQ(SuspendThread(t), (DWORD)-1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(-24));
    EXPECT_FALSE(ran.load());
    CloseHandle(t);
}

// Manual-reset events stay set for every waiter; auto-reset ones release one.
TEST_F(ThreadsTest, ManualAndAutoResetEvents) {
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);

    // A waiter on another thread is released by SetEvent.
    HANDLE t = StartThread([&]() -> DWORD { return WaitForSingleObject(manual, INFINITE); });
    Sleep(10);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(t), WAIT_OBJECT_0);
    HANDLE both[] = {manual, t};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(manual);
    CloseHandle(automatic);
}

// Every operation on a closed, null or made-up handle fails with Win32's
// failure result and ERROR_INVALID_HANDLE, and a handle of one kind is not
// another kind.
TEST_F(ThreadsTest, ClosedHandlesFailSafely) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = StartThread([]() -> DWORD { return 4; });
    WaitForSingleObject(t, INFINITE);
    ASSERT_TRUE(CloseHandle(e));
    ASSERT_TRUE(CloseHandle(t));

    const struct {
        const char* what;
        bool failed;
    } cases[] = {
        {"SetEvent", (SetLastError(0), !SetEvent(e))},
        {"ResetEvent", !ResetEvent(e)},
        {"CloseHandle", !CloseHandle(e)},
        {"WaitForSingleObject", WaitForSingleObject(e, 0) == WAIT_FAILED},
        {"ResumeThread", ResumeThread(t) == (DWORD)-1},
        {"TerminateThread", !TerminateThread(t, 0)},
        {"SetThreadPriority", !SetThreadPriority(t, 0)},
        {"GetThreadPriority", GetThreadPriority(t) == THREAD_PRIORITY_ERROR_RETURN},
        {"SetEvent(null)", !SetEvent(nullptr)},
        {"CloseHandle(made up)", !CloseHandle(reinterpret_cast<HANDLE>(0x7FFF0000))},
        {"SetEvent(made up)", !SetEvent(reinterpret_cast<HANDLE>(3))},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.failed) << c.what;
    SetLastError(0);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DWORD code = 12345;
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(code, 12345u);
    HANDLE thread = StartThread([]() -> DWORD { return 0; });
    SetLastError(0);
    EXPECT_FALSE(SetEvent(thread));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The critical section is recursive; another thread cannot enter meanwhile.
TEST_F(ThreadsTest, CriticalSectionIsRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    HANDLE t = StartThread([&]() -> DWORD {
        BOOL got = TryEnterCriticalSection(&cs);
        if (got) LeaveCriticalSection(&cs);
        return got;
    });
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(FALSE));
    CloseHandle(t);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    t = StartThread([&]() -> DWORD {
        BOOL got = TryEnterCriticalSection(&cs);
        if (got) LeaveCriticalSection(&cs);
        return got;
    });
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(TRUE));
    CloseHandle(t);
    DeleteCriticalSection(&cs);
}

// Counting under the lock from several threads loses nothing.
TEST_F(ThreadsTest, CriticalSectionExcludes) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    int counter = 0;
    HANDLE threads[4];
    for (auto& t : threads)
        t = StartThread([&]() -> DWORD {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
            return 0;
        });
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(counter, 40000);
    for (auto& t : threads) CloseHandle(t);
    DeleteCriticalSection(&cs);
}

// Finished threads do not leak handles or keep counting as running.
TEST_F(ThreadsTest, NothingLeaksAfterThreadsEnd) {
    const testsupport::PlatformCounts before = testsupport::PlatformCounts::Now();
    for (int i = 0; i < 20; ++i) {
        HANDLE t = StartThread([]() -> DWORD { return 0; });
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    EXPECT_EQ(testsupport::PlatformCounts::Now().handles, before.handles);
    for (int i = 0; i < 100 && testsupport::PlatformCounts::Now().threads != before.threads; ++i) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(e, 5);
        CloseHandle(e);
    }
    EXPECT_EQ(testsupport::PlatformCounts::Now().threads, before.threads);
}

#if !defined(_WIN32)

// ---------------------------------------------------------------------------
// Our layer only: what it adds to Win32 (fault hooks, handle generations, the
// virtual clock) and what it refuses where Win32 would act.
// ---------------------------------------------------------------------------

class LayerThreadsTest : public testsupport::LeakCheckedTest {
protected:
    void TearDown() override {
        platform::ClearFaults();
        LeakCheckedTest::TearDown();
    }
};

// A running thread cannot be stopped safely here, so TerminateThread refuses
// (Win32 ends it wherever it is); nor can it be suspended. An ended thread
// keeps its exit code: Win32 documents nothing for a second TerminateThread
// (Wine answers TRUE and replaces the code), ours refuses it.
TEST_F(LayerThreadsTest, RunningThreadsAreNeitherTerminatedNorSuspended) {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = StartThread([&]() -> DWORD { return WaitForSingleObject(stop, INFINITE); });
    EXPECT_FALSE(TerminateThread(running, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SuspendThread(running), (DWORD)-1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    SetEvent(stop);
    WaitForSingleObject(running, INFINITE);
    EXPECT_EQ(ExitCodeOf(running), WAIT_OBJECT_0);
    EXPECT_FALSE(TerminateThread(running, 5));
    EXPECT_EQ(ExitCodeOf(running), WAIT_OBJECT_0);
    CloseHandle(running);
    CloseHandle(stop);
}

// Events have no names here.
TEST_F(LayerThreadsTest, NamedEventsAreRefused) {
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// Handles carry a generation: after its slot was reused by a new object, a
// closed handle still fails, and never reaches the new one (on Win32 the
// value itself comes back).
TEST_F(LayerThreadsTest, ClosedHandlesNeverReachTheirSlotsNextObject) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    HANDLE reused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(reused, e);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(reused, 0), WAIT_TIMEOUT);  // untouched by the late SetEvent
    CloseHandle(reused);
}

// The fault hooks fail exactly the next call of their function.
TEST_F(LayerThreadsTest, FaultHooksAreOneShot) {
    platform::FailNextCreateThread();
    std::atomic<bool> never{false};
    EXPECT_EQ(CreateThread(nullptr, 0, SetFlagRoutine, &never, CREATE_SUSPENDED, nullptr), nullptr);
    HANDLE t = StartThread([]() -> DWORD { return 8; }, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);

    platform::FailNextResumeThread(2);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);  // still suspended
    EXPECT_EQ(ResumeThread(t), 1u);
    WaitForSingleObject(t, INFINITE);

    platform::FailNextGetExitCodeThread();
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 8u);
    CloseHandle(t);

    platform::FailNextCreateEvent();
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr);
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(e, nullptr);
    CloseHandle(e);

    platform::FailNextResumeThread();
    std::atomic<bool> ran{false};
    HANDLE s = CreateThread(nullptr, 0, SetFlagRoutine, &ran, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(ResumeThread(s), (DWORD)-1);
    EXPECT_TRUE(TerminateThread(s, static_cast<DWORD>(-24)));
    EXPECT_EQ(ExitCodeOf(s), static_cast<DWORD>(-24));
    EXPECT_FALSE(ran.load());
    CloseHandle(s);
}

// The virtual clock: Sleep returns at once and moves the tick count and the
// calendar for every thread; the calendar can be set back.
TEST_F(LayerThreadsTest, VirtualClockDrivesSleepTicksAndCalendar) {
    platform::UseVirtualClock(5000, 1767225600);
    EXPECT_TRUE(platform::IsVirtualClock());
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(timeGetTime(), 5000u);
    Sleep(60000);
    EXPECT_EQ(GetTickCount(), 65000u);
    EXPECT_EQ(platform::CalendarSeconds(), 1767225600 + 60);
    HANDLE t = StartThread([]() -> DWORD {
        for (int i = 0; i < 30; ++i) Sleep(1000);
        return GetTickCount();
    });
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ExitCodeOf(t), 95000u);
    CloseHandle(t);
    EXPECT_EQ(platform::VirtualSleptMs(), 90000u);
    EXPECT_EQ(platform::CalendarSeconds(), 1767225600 + 90);
    platform::SetVirtualCalendarSeconds(1767225600 - 3600);
    EXPECT_EQ(platform::CalendarSeconds(), 1767225600 - 3600);
    EXPECT_EQ(GetTickCount(), 95000u);
    Sleep(2500);
    EXPECT_EQ(platform::CalendarSeconds(), 1767225600 - 3600 + 2);
    platform::AdvanceVirtualClock(500);
    EXPECT_EQ(GetTickCount(), 98000u);
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_EQ(ticks, static_cast<uint64_t>(1767225600 - 3600 + 3) * 10000000ull + 116444736000000000ull);
    platform::UseRealClock();
    EXPECT_FALSE(platform::IsVirtualClock());
    DWORD before = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - before, 15u);
}

#endif  // !_WIN32

}  // namespace
