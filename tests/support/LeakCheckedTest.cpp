#include "tests/support/LeakCheckedTest.h"

#include <chrono>
#include <thread>

#include "platform/win32.h"
#if defined(_WIN32)
#include <tlhelp32.h>
#include <winternl.h>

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

// Whether the handle is an event: the type's name, as the kernel's object
// query answers it (the documented PUBLIC_OBJECT_TYPE_INFORMATION).
bool IsEvent(HANDLE handle) {
    using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query =
        reinterpret_cast<QueryObject>(GetProcAddress(GetModuleHandleW(u"ntdll.dll"), "NtQueryObject"));
    constexpr int kObjectTypeInformation = 2;
    struct {
        PUBLIC_OBJECT_TYPE_INFORMATION info;
        char16_t more[64];
    } answer{};
    ULONG length = 0;
    if (query == nullptr || query(handle, kObjectTypeInformation, &answer, sizeof answer, &length) != 0) return false;
    const std::u16string_view name(reinterpret_cast<const char16_t*>(answer.info.TypeName.Buffer),
                                   answer.info.TypeName.Length / sizeof(char16_t));
    return name == u"Event";
}

// Handle values are multiples of 4 handed out from the lowest free one, so
// the open handles lie in a dense run from 4: the scan stops after a long
// stretch of values that are not open.
//
// Each module carries its own copy of the C++ runtime, whose thread library
// keeps a record for every thread that calls into it without having been
// started by it: an event, and right after it a handle to the thread. It
// makes one for the test thread in each module the test thread calls into
// (again whenever the plug-in or the engine is loaded anew), and one for each
// worker thread, which outlives the thread. Those pairs, an event followed by
// a handle to the test thread itself or to a thread that has ended, are the
// runtime's and are not counted; a thread handle or an event that the code
// under test keeps open still is.
size_t OpenHandleCount() {
    constexpr ULONG_PTR kGapToStop = 4 * 256;
    size_t count = 0;
    ULONG_PTR lastOpen = 0;
    for (ULONG_PTR value = 4; value - lastOpen <= kGapToStop; value += 4) {
        DWORD flags = 0;
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        if (!GetHandleInformation(handle, &flags)) continue;
        ++count;
        const DWORD thread = GetThreadId(handle);
        const bool endedOrOwn =
            thread != 0 && (thread == GetCurrentThreadId() || WaitForSingleObject(handle, 0) == WAIT_OBJECT_0);
        HANDLE before = reinterpret_cast<HANDLE>(value - 4);
        if (endedOrOwn && value - 4 == lastOpen && IsEvent(before)) count -= 2;
        lastOpen = value;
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
        // Nor GoogleTest's: the first time a thread's result reporter is
        // replaced (as ASSERT_NO_FATAL_FAILURE does), it starts a thread that
        // watches this one, with a handle to it, for as long as it lives.
        EXPECT_NO_FATAL_FAILURE(static_cast<void>(0));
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
