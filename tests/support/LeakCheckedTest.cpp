#include "tests/support/LeakCheckedTest.h"

#include <chrono>
#include <thread>

#include "platform/win32.h"
#if defined(_WIN32)
#include <tlhelp32.h>

#include <string_view>
#else
#include "platform/platform.h"
#endif

namespace testsupport {

namespace {

// The highest system colour index (the menu bar's).
constexpr int kLastSystemColor = 30;

#if defined(_WIN32)

// The system keeps no count that Wine answers, so the three are taken by
// looking: every window of this process (top-level ones and their
// descendants), every open kernel handle, every thread.

// Each thread that has a window gets input-method windows from the system,
// which live as long as the thread: they are not the test's.
bool IsSystemsOwnWindow(HWND window) {
    char16_t name[32];
    const int length = GetClassNameW(window, name, 32);
    const std::u16string_view cls(name, length > 0 ? static_cast<size_t>(length) : 0);
    return cls == u"IME" || cls == u"MSCTFIME UI";
}

BOOL CALLBACK CountChild(HWND window, LPARAM count) {
    if (!IsSystemsOwnWindow(window)) ++*reinterpret_cast<size_t*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || IsSystemsOwnWindow(window)) return TRUE;
    ++*reinterpret_cast<size_t*>(count);
    EnumChildWindows(window, CountChild, count);
    return TRUE;
}

size_t ProcessWindowCount() {
    size_t count = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Handle values are multiples of 4 handed out from the lowest free one, so
// the open handles lie in a dense run from 4: the scan stops after a long
// stretch of values that are not open.
size_t OpenHandleCount() {
    constexpr ULONG_PTR kGapToStop = 4 * 256;
    size_t count = 0;
    ULONG_PTR lastOpen = 0;
    for (ULONG_PTR value = 4; value - lastOpen <= kGapToStop; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            lastOpen = value;
        }
    }
    return count;
}

size_t ProcessThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

#endif

}  // namespace

PlatformCounts PlatformCounts::Now() {
#if defined(_WIN32)
    return {ProcessWindowCount(), OpenHandleCount(), ProcessThreadCount()};
#else
    return {platform::LiveWindowCount(), platform::LiveHandleCount(), platform::RunningThreadCount()};
#endif
}

void ExpectCountsReturnTo(const PlatformCounts& before) {
    // Real time on purpose: the virtual clock would not let the ending thread
    // run any sooner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (PlatformCounts::Now().threads > before.threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const PlatformCounts now = PlatformCounts::Now();
    EXPECT_EQ(now.windows, before.windows) << "windows left behind";
    EXPECT_EQ(now.handles, before.handles) << "handles left open";
    EXPECT_EQ(now.threads, before.threads) << "threads still running";
}

void LeakCheckedTest::SetUp() {
    // The system's colour brushes belong to the system and live as long as
    // the process, made at their first use (a control's default colours, for
    // one). Made before counting, they are not taken for the first test's.
    for (int index = 0; index <= kLastSystemColor; ++index) GetSysColorBrush(index);
#if defined(_WIN32)
    // So are the handles the system opens for itself the first time a window
    // is shown and a button clicked, and keeps for the process.
    static const bool warmedUp = [] {
        HWND window =
            CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
        HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 0, 10, 10,
                                      window, nullptr, nullptr, nullptr);
        SendMessageW(button, BM_CLICK, 0, 0);
        UpdateWindow(window);
        DestroyWindow(window);
        // Whatever that left in the thread's queue is not the test's either.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return true;
    }();
    (void)warmedUp;
#endif
    countsAtStart = PlatformCounts::Now();
}

void LeakCheckedTest::TearDown() {
    if (HasFailure()) return;
    ExpectCountsReturnTo(countsAtStart);
}

}  // namespace testsupport
