// Threads, events, waits, critical sections and handle safety, with the fault
// hooks the worker's failure paths use.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

// For threads that may never run: a plain routine owns nothing to free.
DWORD WINAPI SetFlagRoutine(LPVOID parameter) {
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    return 1;
}

class ThreadsTest : public testsupport::LeakCheckedTest {
protected:
    void TearDown() override {
        platform::ClearFaults();
        LeakCheckedTest::TearDown();
    }
};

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

// ResumeThread on a running thread answers 0; suspend counts nest.
TEST_F(ThreadsTest, ResumeAnswersThePreviousCount) {
    HANDLE t = StartThread([]() -> DWORD { return 0; }, CREATE_SUSPENDED);
    EXPECT_EQ(SuspendThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(t), 1u);
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ResumeThread(t), (DWORD)-1);
    CloseHandle(t);
}

// A thread terminated before it started never runs, ends with the given code
// and signals its handle; a running thread cannot be terminated.
TEST_F(ThreadsTest, TerminateBeforeRunSetsExitCode) {
    std::atomic<bool> ran{false};
    HANDLE t = CreateThread(nullptr, 0, SetFlagRoutine, &ran, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(TerminateThread(t, static_cast<DWORD>(-24)));
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(-24));
    EXPECT_EQ(ResumeThread(t), (DWORD)-1);
    EXPECT_FALSE(TerminateThread(t, 5));
    EXPECT_EQ(ExitCodeOf(t), static_cast<DWORD>(-24));
    EXPECT_FALSE(ran.load());
    CloseHandle(t);

    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = StartThread([&]() -> DWORD { return WaitForSingleObject(stop, INFINITE); });
    EXPECT_FALSE(TerminateThread(running, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    SetEvent(stop);
    WaitForSingleObject(running, INFINITE);
    EXPECT_EQ(ExitCodeOf(running), WAIT_OBJECT_0);
    CloseHandle(running);
    CloseHandle(stop);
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
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// Every operation on a closed handle fails with Win32's failure result, even
// after the slot was reused by a new object; it never reaches the new one.
TEST_F(ThreadsTest, ClosedHandlesFailSafely) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = StartThread([]() -> DWORD { return 4; });
    WaitForSingleObject(t, INFINITE);
    ASSERT_TRUE(CloseHandle(e));
    ASSERT_TRUE(CloseHandle(t));
    HANDLE reused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(reused, e);

    SetLastError(0);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(reused, 0), WAIT_TIMEOUT);  // untouched by the late SetEvent
    EXPECT_FALSE(ResetEvent(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    DWORD code = 12345;
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 12345u);
    EXPECT_EQ(ResumeThread(t), (DWORD)-1);
    EXPECT_FALSE(TerminateThread(t, 0));
    EXPECT_FALSE(SetThreadPriority(t, 0));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_ERROR_RETURN);
    // Null and made-up values too.
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x7FFF0000)));
    EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(3)));
    // A handle of one kind is not another kind.
    HANDLE thread = StartThread([]() -> DWORD { return 0; });
    EXPECT_FALSE(SetEvent(thread));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(reused);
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

// The fault hooks fail exactly the next call of their function.
TEST_F(ThreadsTest, FaultHooksAreOneShot) {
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

// Finished threads do not leak handles or keep counting as running.
TEST_F(ThreadsTest, NothingLeaksAfterThreadsEnd) {
    size_t handlesBefore = platform::LiveHandleCount();
    for (int i = 0; i < 20; ++i) {
        HANDLE t = StartThread([]() -> DWORD { return 0; });
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);
    for (int i = 0; i < 100 && platform::RunningThreadCount() != 0; ++i) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(e, 5);
        CloseHandle(e);
    }
    EXPECT_EQ(platform::RunningThreadCount(), 0u);
}

// The virtual clock: Sleep returns at once and moves the tick count and the
// calendar for every thread; the calendar can be set back.
TEST_F(ThreadsTest, VirtualClockDrivesSleepTicksAndCalendar) {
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

}  // namespace
