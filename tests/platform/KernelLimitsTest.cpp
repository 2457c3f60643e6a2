// The edges of the kernel objects: a wait for all of several objects refuses
// a handle given twice, a stale handle never reaches a later object however
// often its slot is used again, and a critical section that was never
// initialised or was deleted stops a checked build instead of letting every
// thread in.
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

class KernelLimitsTest : public testsupport::LeakCheckedTest {};

// Waiting for any of the objects may name one twice. Waiting for all of them
// cannot take one object twice: the documentation says the array may not
// hold a handle twice without saying what the wait answers, and our layer
// refuses it before anything is taken (our layer's rule, Linux only; the
// system under Wine waits).
TEST_F(KernelLimitsTest, WaitForAllRefusesAHandleGivenTwice) {
    HANDLE a = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const struct {
        std::vector<HANDLE> handles;
        BOOL all;
        DWORD result;
        DWORD error;
    } cases[] = {
#if !defined(_WIN32)
        {{a, a}, TRUE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
        {{a, b, a}, TRUE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
        {{b, a, b}, TRUE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
#endif
        {{b, b}, FALSE, WAIT_OBJECT_0, 0},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0), c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Nothing so far took the auto-reset event's signal (a refused wait takes
    // nothing).
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    const HANDLE both[] = {a, b};
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
}

#if !defined(_WIN32)
// Our layer's own rules, Linux only: the system gives a closed handle's
// value out again (documented handles are only valid until closed), and its
// critical sections are not checked.

// Event handles made and closed many times over, more often than one slot
// has generations: every value is new, and the first one, long closed,
// never works again.
TEST_F(KernelLimitsTest, AStaleHandleNeverReachesALaterObject) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(CloseHandle(first));
    std::unordered_set<uintptr_t> seen{reinterpret_cast<uintptr_t>(first)};
    size_t repeated = 0;
    for (int i = 0; i < 3 * 16384; ++i) {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(h, nullptr) << i;
        if (!seen.insert(reinterpret_cast<uintptr_t>(h)).second) ++repeated;
        EXPECT_FALSE(SetEvent(first)) << i;
        CloseHandle(h);
    }
    EXPECT_EQ(repeated, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The same for windows.
TEST_F(KernelLimitsTest, AStaleWindowHandleNeverReachesALaterWindow) {
    HWND first = MakeWindow(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(DestroyWindow(first));
    std::unordered_set<uintptr_t> seen{reinterpret_cast<uintptr_t>(first)};
    size_t repeated = 0;
    for (int i = 0; i < 17000; ++i) {
        HWND w = CreateWindowExW(0, HandlerClass(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr) << i;
        if (!seen.insert(reinterpret_cast<uintptr_t>(w)).second) ++repeated;
        DestroyWindow(w);
    }
    EXPECT_EQ(repeated, 0u);
    EXPECT_FALSE(IsWindow(first));
}

class CriticalSectionDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::CriticalSectionsChecked()) GTEST_SKIP() << "this build does not check critical sections";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// Never initialised (zeroed as a static one is, or holding garbage as one
// on the stack may) or deleted: every use stops the program, naming the call.
TEST_F(CriticalSectionDeathTest, ASectionThatIsNotInitialisedStopsTheProgram) {
    const struct {
        const char* call;
        void (*use)(LPCRITICAL_SECTION);
    } uses[] = {
        {"EnterCriticalSection", [](LPCRITICAL_SECTION cs) { EnterCriticalSection(cs); }},
        {"TryEnterCriticalSection", [](LPCRITICAL_SECTION cs) { TryEnterCriticalSection(cs); }},
        {"LeaveCriticalSection", [](LPCRITICAL_SECTION cs) { LeaveCriticalSection(cs); }},
        {"DeleteCriticalSection", [](LPCRITICAL_SECTION cs) { DeleteCriticalSection(cs); }},
    };
    for (const auto& u : uses) {
        CRITICAL_SECTION zeroed;
        std::memset(&zeroed, 0, sizeof zeroed);
        CRITICAL_SECTION garbage;
        std::memset(&garbage, 0xCD, sizeof garbage);
        CRITICAL_SECTION deleted;
        InitializeCriticalSection(&deleted);
        DeleteCriticalSection(&deleted);
        const std::string message =
            std::string(u.call) + " on critical section .* never initialised or has been deleted";
        EXPECT_DEATH(u.use(&zeroed), message) << u.call;
        EXPECT_DEATH(u.use(&garbage), message) << u.call;
        EXPECT_DEATH(u.use(&deleted), message) << u.call;
    }
}

// An initialised section is used as before, and may be initialised again
// after it was deleted.
TEST_F(CriticalSectionDeathTest, AnInitialisedSectionWorksAndCanBeInitialisedAgain) {
    CRITICAL_SECTION cs;
    for (int round = 0; round < 2; ++round) {
        InitializeCriticalSection(&cs);
        EnterCriticalSection(&cs);
        EXPECT_TRUE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
        DeleteCriticalSection(&cs);
    }
}

#endif  // !_WIN32

}  // namespace
