// How windows end with their threads, and what is left of a toolkit wrapper
// once its window is gone: a window of any thread hears WM_DESTROY and
// WM_NCDESTROY on its own thread however it ends (its thread ending, whether
// CreateThread started it or not, or its parent on another thread going
// while its thread ends); a wrapper that CWnd::FromHandle gave stays a valid
// object whose calls fail, whichever thread destroyed the window (the
// sanitizer build sees any use of freed memory).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

constexpr UINT kAsk = WM_USER + 1;

// What a window heard of its end, and on which thread.
struct EndLog {
    std::atomic<DWORD> destroyThread{0};
    std::atomic<DWORD> ncDestroyThread{0};
    std::atomic<int> destroys{0};
    std::atomic<int> ncDestroys{0};
};

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<EndLog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (log && message == WM_DESTROY) {
        log->destroyThread = GetCurrentThreadId();
        ++log->destroys;
    }
    if (log && message == WM_NCDESTROY) {
        log->ncDestroyThread = GetCurrentThreadId();
        ++log->ncDestroys;
    }
    if (message == kAsk) return 5;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const char16_t* LoggingClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = u"PlatformTestEndLog";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"PlatformTestEndLog";
}

HWND MakeLogged(EndLog* log, HWND parent = nullptr) {
    HWND w = CreateWindowExW(0, LoggingClass(), u"logged", parent ? WS_CHILD : 0, 0, 0, 50, 50, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(parent ? 7 : 0)), nullptr, nullptr);
    if (w) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(log));
    return w;
}

class WindowEndsTest : public testsupport::LeakCheckedTest {};

// A thread that CreateThread did not start (here a std::thread) takes its
// windows with it, parent and child, each hearing its last messages on that
// thread.
TEST_F(WindowEndsTest, WindowsOfAThreadNotMadeByCreateThreadEndWithIt) {
    EndLog parentLog, childLog;
    HWND parent = nullptr, child = nullptr;
    DWORD threadId = 0;
    std::thread([&] {
        threadId = GetCurrentThreadId();
        parent = MakeLogged(&parentLog);
        child = MakeLogged(&childLog, parent);
    }).join();
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
#if !defined(_WIN32)
    // Our layer's rule: the system removes an ending thread's windows without
    // promising them WM_DESTROY (its documentation says they do not always
    // receive it).
    for (EndLog* log : {&parentLog, &childLog}) {
        EXPECT_EQ(log->destroys.load(), 1);
        EXPECT_EQ(log->ncDestroys.load(), 1);
        EXPECT_EQ(log->destroyThread.load(), threadId);
        EXPECT_EQ(log->ncDestroyThread.load(), threadId);
    }
#else
    (void)threadId;
#endif
}

// Our layer's own rule (the system promises an ending thread's windows no
// messages), so Linux only.
#if !defined(_WIN32)

void PassRealTime(DWORD ms) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, ms);
    CloseHandle(never);
}

// A child that another thread made under this thread's window, destroyed
// with its parent just as its own thread ends: the ending thread answers the
// destruction's messages before it goes, so the child hears both on its own
// thread. (The parent's WM_DESTROY lets the child's thread end only once
// the parent's destruction has reached the child.)
TEST_F(WindowEndsTest, AChildOfAnotherThreadHearsItsEndWhenItsParentGoesAsItsThreadEnds) {
    EndLog childLog;
    std::atomic<HWND> child{nullptr};
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND parent = MakeWindow(nullptr);
    DWORD childThread = 0;
    HANDLE t = StartThread(
        [&]() -> DWORD {
            child = MakeLogged(&childLog, parent);
            SetEvent(made);
            // Not a message wait: the thread hears nothing until it ends.
            WaitForSingleObject(end, INFINITE);
            return 0;
        },
        0, &childThread);
    ASSERT_EQ(WaitForSingleObject(made, 5000), WAIT_OBJECT_0);
    ASSERT_NE(child.load(), nullptr);
    // The parent's own end starts a helper that lets the child's thread end
    // a little later, while this thread is sending the child its WM_DESTROY.
    HANDLE helper = nullptr;
    static thread_local std::function<void()> onParentDestroy;
    onParentDestroy = [&] {
        helper = StartThread([&]() -> DWORD {
            PassRealTime(50);
            SetEvent(end);
            return 0;
        });
    };
    SetWindowLongPtrW(parent, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_DESTROY && onParentDestroy) {
                              onParentDestroy();
                              onParentDestroy = nullptr;
                          }
                          return HandlerProc(h, m, wp, lp);
                      }));
    ASSERT_TRUE(DestroyWindow(parent));
    WaitForSingleObject(t, INFINITE);
    ASSERT_NE(helper, nullptr);
    WaitForSingleObject(helper, INFINITE);
    EXPECT_FALSE(IsWindow(child.load()));
    EXPECT_EQ(childLog.destroys.load(), 1);
    EXPECT_EQ(childLog.ncDestroys.load(), 1);
    EXPECT_EQ(childLog.destroyThread.load(), childThread);
    EXPECT_EQ(childLog.ncDestroyThread.load(), childThread);
    CloseHandle(helper);
    CloseHandle(t);
    CloseHandle(made);
    CloseHandle(end);
}

#endif  // !_WIN32

enum class Ending { DestroyedHere, DestroyedByItsThread, ItsCreateThreadEnds, ItsStdThreadEnds };

class KeptWrapperTest : public WindowEndsTest, public ::testing::WithParamInterface<Ending> {};

// A wrapper kept past its window: every call fails as on a destroyed window,
// FromHandle no longer answers it, and a later window is never reached
// through it.
TEST_P(KeptWrapperTest, AKeptWrapperOutlivesItsWindowAndItsCallsFail) {
    EndLog log;
    HWND w = nullptr;
    CWnd* kept = nullptr;
    auto keep = [&] {
        kept = CWnd::FromHandle(w);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetSafeHwnd(), w);
        EXPECT_EQ(kept->SendMessage(kAsk), 5);
    };
    switch (GetParam()) {
        case Ending::DestroyedHere:
            w = MakeLogged(&log);
            keep();
            DestroyWindow(w);
            break;
        case Ending::DestroyedByItsThread:
        case Ending::ItsCreateThreadEnds: {
            HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            const bool destroy = GetParam() == Ending::DestroyedByItsThread;
            HANDLE t = StartThread([&]() -> DWORD {
                w = MakeLogged(&log);
                SetEvent(made);
                // Answers this thread's sends until told to go on.
                platform::RunModalLoop([&] { return WaitForSingleObject(go, 0) == WAIT_OBJECT_0; }, &go, 1);
                if (destroy) DestroyWindow(w);
                return 0;
            });
            WaitForSingleObject(made, INFINITE);
            keep();
            SetEvent(go);
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
            CloseHandle(made);
            CloseHandle(go);
            break;
        }
        case Ending::ItsStdThreadEnds:
            std::thread([&] {
                w = MakeLogged(&log);
                kept = CWnd::FromHandle(w);
            }).join();
            break;
    }
    ASSERT_NE(kept, nullptr);
    // The system removes an ending thread's windows without promising them
    // their last messages; our layer sends them.
    const bool destroyed = GetParam() == Ending::DestroyedHere || GetParam() == Ending::DestroyedByItsThread;
#if defined(_WIN32)
    if (destroyed) {
        EXPECT_EQ(log.ncDestroys.load(), 1);
    }
#else
    (void)destroyed;
    EXPECT_EQ(log.ncDestroys.load(), 1);
#endif
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(CWnd::FromHandle(w), nullptr);
    // The wrapper is still an object, holding its old handle.
    EXPECT_EQ(kept->GetSafeHwnd(), w);
    SetLastError(0);
    EXPECT_EQ(kept->SendMessage(kAsk), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(kept->GetDlgCtrlID(), 0);
    EXPECT_EQ(kept->GetStyle(), 0u);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetDlgItem(7), nullptr);
    EXPECT_FALSE(kept->ShowWindow(SW_SHOW));
    EXPECT_FALSE(kept->DestroyWindow());
    std::u16string text = u"unchanged";
    kept->GetWindowText(text);
    EXPECT_EQ(text, u"");
    // A window made now (likely in the same slot) is not the wrapper's.
    HWND later = MakeWindow(nullptr);
    kept->SetWindowText(u"through a stale wrapper");
    EXPECT_EQ(GetWindowTextLengthW(later), 0);
    EXPECT_NE(CWnd::FromHandle(later), kept);
    DestroyWindow(later);
}

INSTANTIATE_TEST_SUITE_P(Endings, KeptWrapperTest,
                         ::testing::Values(Ending::DestroyedHere, Ending::DestroyedByItsThread,
                                           Ending::ItsCreateThreadEnds, Ending::ItsStdThreadEnds));

// The wrappers of windows that are gone are freed when the next wrapper is
// made, so a program that looks up windows that come and go holds one
// wrapper per live window and at most the last gone one's besides.
TEST_F(WindowEndsTest, WrappersOfWindowsThatAreGoneAreFreedByTheNextWrapper) {
    HWND stays = MakeWindow(nullptr);
    CWnd* staying = CWnd::FromHandle(stays);
    ASSERT_NE(staying, nullptr);
    const size_t held = platform::WindowWrapperCount();
    for (int round = 0; round < 20; ++round) {
        HWND w = MakeWindow(nullptr);
        CWnd* wrapper = CWnd::FromHandle(w);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(CWnd::FromHandle(w), wrapper);
        DestroyWindow(w);
    }
    EXPECT_EQ(platform::WindowWrapperCount(), held + 1);
    HWND next = MakeWindow(nullptr);
    ASSERT_NE(CWnd::FromHandle(next), nullptr);
    EXPECT_EQ(platform::WindowWrapperCount(), held + 1);
    // A live window's wrapper is never freed.
    EXPECT_EQ(CWnd::FromHandle(stays), staying);
    EXPECT_EQ(staying->GetSafeHwnd(), stays);
    DestroyWindow(next);
    DestroyWindow(stays);
}

// Calls through a kept wrapper on one thread while the window's own thread
// destroys it: each call answers the window's result or fails, never both
// out of order, and nothing freed is touched.
TEST_F(WindowEndsTest, AWrapperUsedWhileAnotherThreadDestroysItsWindow) {
    EndLog log;
    std::atomic<HWND> w{nullptr};
    std::atomic<int> handled{0};
    std::atomic<bool> callerDone{false};
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD self = GetCurrentThreadId();
    HANDLE t = StartThread([&]() -> DWORD {
        w = MakeLogged(&log);
        SetEvent(made);
        platform::RunModalLoop([&] { return handled.load() >= 100 || callerDone.load(); });
        DestroyWindow(w.load());
        platform::WakeThread(self);
        return 0;
    });
    WaitForSingleObject(made, INFINITE);
    CWnd* kept = CWnd::FromHandle(w.load());
    ASSERT_NE(kept, nullptr);
    const DWORD owner = GetWindowThreadProcessId(w.load(), nullptr);
    std::vector<LRESULT> answers;
    for (int i = 0; i < 2000; ++i) {
        LRESULT r = kept->SendMessage(kAsk);
        answers.push_back(r);
        if (r == 5 && ++handled == 100) platform::WakeThread(owner);
    }
    callerDone = true;
    WaitForSingleObject(t, INFINITE);
    size_t firstFailure = answers.size();
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i] != 5) {
            firstFailure = i;
            break;
        }
    EXPECT_GE(firstFailure, 100u);
    for (size_t i = firstFailure; i < answers.size(); ++i) EXPECT_EQ(answers[i], 0) << i;
    EXPECT_EQ(kept->SendMessage(kAsk), 0);
    EXPECT_EQ(log.ncDestroys.load(), 1);
    CloseHandle(t);
    CloseHandle(made);
}

}  // namespace
