// Message passing: same-thread and cross-thread sends, sends while the owner
// runs a modal loop, sends in both directions at once, nested sends, posting
// order, quitting, waits for messages. Written against win32.h alone, so
// that they run on our layer and on the system's Win32 (under Wine) alike;
// the modal loop and message boxes, which our extensions serve on both, are
// at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kReport = WM_USER + 2;
constexpr UINT kBounce = WM_USER + 3;
constexpr UINT kSentinel = WM_USER + 4;

using MessagesTest = testsupport::LeakCheckedTest;

// A send from the owner thread runs the procedure at once and answers its result.
TEST_F(MessagesTest, SameThreadSendCallsProcedureDirectly) {
    DWORD ranOn = 0;
    HWND w = MakeWindow([&](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        ranOn = GetCurrentThreadId();
        return m == kPing ? static_cast<LRESULT>(wp * 10 + lp) : 0;
    });
    EXPECT_EQ(SendMessageW(w, kPing, 4, 2), 42);
    EXPECT_EQ(ranOn, GetCurrentThreadId());
    DestroyWindow(w);
}

// A worker's send is handled on the owner thread, which waits in a modal loop,
// and the worker gets the owner's answer; reports arrive in order.
TEST_F(MessagesTest, WorkerSendsToOwnerWaitingInModalLoop) {
    const DWORD owner = GetCurrentThreadId();
    std::vector<WPARAM> reports;
    bool allOnOwner = true;
    HWND w = MakeWindow([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        allOnOwner = allOnOwner && GetCurrentThreadId() == owner;
        if (m == kReport) reports.push_back(wp);
        return static_cast<LRESULT>(wp + 1000);
    });
    std::atomic<int> wrongAnswers{0};
    HANDLE t = StartThread([&]() -> DWORD {
        for (WPARAM i = 0; i < 200; ++i)
            if (SendMessageW(w, kReport, i, 0) != static_cast<LRESULT>(i + 1000)) ++wrongAnswers;
        return 7;
    });
    ASSERT_NE(t, nullptr);
    PumpUntilEnded(t);
    EXPECT_EQ(ExitCodeOf(t), 7u);
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_TRUE(allOnOwner);
    ASSERT_EQ(reports.size(), 200u);
    for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(reports[i], i);
    CloseHandle(t);
    DestroyWindow(w);
}

// A worker reads and changes the owner's controls (the worker of "Set"
// gathers the page's settings) while the owner waits in a modal loop; a
// worker cannot destroy the owner's windows.
TEST_F(MessagesTest, WorkerReadsControlsOfOwnerInModalLoop) {
    HWND page = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    HWND combo = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 80, 90, page,
                                 reinterpret_cast<HMENU>(1003), nullptr, nullptr);
    HWND radio = CreateWindowExW(0, u"Button", u"Internal", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 0, 0,
                                 80, 20, page, reinterpret_cast<HMENU>(1016), nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Once"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Twice"));
    SendMessageW(combo, CB_SETITEMDATA, 1, 2);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
    struct Seen {
        LRESULT selection = -5, data = -5, check = -5;
        std::u16string text;
        BOOL destroyed = TRUE;
    } seen;
    HANDLE t = StartThread([&]() -> DWORD {
        HWND c = GetDlgItem(page, 1003);
        seen.selection = SendMessageW(c, CB_GETCURSEL, 0, 0);
        seen.data = SendMessageW(c, CB_GETITEMDATA, static_cast<WPARAM>(seen.selection), 0);
        seen.check = SendMessageW(GetDlgItem(page, 1016), BM_GETCHECK, 0, 0);
        char16_t buffer[32];
        int n = GetWindowTextW(GetDlgItem(page, 1016), buffer, 32);
        seen.text.assign(buffer, static_cast<size_t>(n));
        SetWindowTextW(GetDlgItem(page, 1016), u"Changed");
        seen.destroyed = DestroyWindow(page);
        return 0;
    });
    PumpUntilEnded(t);
    EXPECT_EQ(seen.selection, 1);
    EXPECT_EQ(seen.data, 2);
    EXPECT_EQ(seen.check, BST_CHECKED);
    EXPECT_EQ(seen.text, u"Internal");
    EXPECT_FALSE(seen.destroyed);
    EXPECT_TRUE(IsWindow(page));
    char16_t buffer[32];
    GetWindowTextW(radio, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), u"Changed");
    CloseHandle(t);
    DestroyWindow(page);
}

// Two threads that send to each other's windows at the same moment both get
// their answers: each handles the other's send while it waits.
TEST_F(MessagesTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    const DWORD mainId = GetCurrentThreadId();
    HWND mine = MakeWindow([](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT { return static_cast<LRESULT>(wp * 2); });
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> theirs{nullptr};
    std::atomic<int> theirFailures{0};
    std::atomic<bool> theyAreDone{false};
    constexpr int kRounds = 300;
    DWORD tid = 0;
    HANDLE t = StartThread(
        [&]() -> DWORD {
            HWND w = MakeWindow([](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT { return static_cast<LRESULT>(wp * 3); });
            theirs = w;
            SetEvent(ready);
            WaitForSingleObject(go, INFINITE);
            for (int i = 0; i < kRounds; ++i)
                if (SendMessageW(mine, kPing, static_cast<WPARAM>(i), 0) != i * 2) ++theirFailures;
            theyAreDone = true;
            PostThreadMessageW(mainId, WM_NULL, 0, 0);
            // Keep answering until told to quit.
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            DestroyWindow(w);
            return 0;
        },
        0, &tid);
    ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    SetEvent(go);
    int myFailures = 0;
    for (int i = 0; i < kRounds; ++i)
        if (SendMessageW(theirs.load(), kPing, static_cast<WPARAM>(i), 0) != i * 3) ++myFailures;
    PumpUntil([&] { return theyAreDone.load(); });
    EXPECT_TRUE(PostThreadMessageW(tid, WM_QUIT, 0, 0));
    PumpUntilEnded(t);
    EXPECT_EQ(myFailures, 0);
    EXPECT_EQ(theirFailures.load(), 0);
    CloseHandle(t);
    CloseHandle(ready);
    CloseHandle(go);
    DestroyWindow(mine);
}

// A send can start another send inside its handler, across threads and back,
// several levels deep.
TEST_F(MessagesTest, NestedSendsAcrossThreads) {
    std::atomic<HWND> workerWindow{nullptr};
    std::vector<int> depthsOnMain;
    HWND mine = MakeWindow([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        if (m != kBounce) return 0;
        int depth = static_cast<int>(wp);
        depthsOnMain.push_back(depth);
        if (depth >= 4) return depth;
        return SendMessageW(workerWindow.load(), kBounce, depth + 1, 0);
    });
    std::atomic<int> workerDepths{0};
    std::atomic<LRESULT> finalAnswer{0};
    HANDLE t = StartThread([&]() -> DWORD {
        HWND w = MakeWindow([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
            if (m != kBounce) return 0;
            ++workerDepths;
            return SendMessageW(mine, kBounce, wp + 1, 0);
        });
        workerWindow = w;
        finalAnswer = SendMessageW(mine, kBounce, 0, 0);
        DestroyWindow(w);
        return 0;
    });
    PumpUntilEnded(t);
    EXPECT_EQ(finalAnswer.load(), 4);
    EXPECT_EQ(workerDepths.load(), 2);  // depths 1 and 3 ran on the worker
    EXPECT_EQ(depthsOnMain, (std::vector<int>{0, 2, 4}));
    CloseHandle(t);
    DestroyWindow(mine);
}

// Posted messages come out in the order they were posted, from one thread and
// interleaved with thread messages, and WM_QUIT only after them.
TEST_F(MessagesTest, PostedMessagesKeepTheirOrderAndQuitComesLast) {
    std::vector<std::pair<UINT, WPARAM>> seen;
    HWND w = MakeWindow([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
        seen.emplace_back(m, wp);
        return 0;
    });
    HANDLE t = StartThread([&]() -> DWORD {
        for (WPARAM i = 0; i < 500; ++i) PostMessageW(w, kPing, i, 0);
        PostMessageW(w, kSentinel, 0, 0);
        return 0;
    });
    WaitForSingleObject(t, INFINITE);
    for (WPARAM i = 0; i < 3; ++i) PostMessageW(nullptr, kReport, i, 0);  // to this thread
    PostQuitMessage(3);
    PostMessageW(w, kSentinel, 1, 0);  // after the quit request, still before WM_QUIT
    std::vector<WPARAM> threadMessages;
    MSG msg;
    BOOL r;
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (!msg.hwnd) threadMessages.push_back(msg.wParam);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(r, FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_EQ(seen.size(), 502u);
    for (WPARAM i = 0; i < 500; ++i) EXPECT_EQ(seen[i], std::make_pair(kPing, i));
    EXPECT_EQ(seen[500], std::make_pair(kSentinel, WPARAM{0}));
    EXPECT_EQ(seen[501], std::make_pair(kSentinel, WPARAM{1}));
    EXPECT_EQ(threadMessages, (std::vector<WPARAM>{0, 1, 2}));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    CloseHandle(t);
    DestroyWindow(w);
}

// PeekMessageW with PM_NOREMOVE leaves the message; the range filter picks.
TEST_F(MessagesTest, PeekLeavesOrTakesAndFilters) {
    HWND w = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    PostMessageW(w, kPing, 1, 0);
    PostMessageW(w, kReport, 2, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kPing);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kReport, kReport, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kPing);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

// A thread's windows end with the thread: sends to them answer 0 at once,
// posts fail.
TEST_F(MessagesTest, SendToWindowOfEndedThreadDoesNotHang) {
    std::atomic<HWND> orphan{nullptr};
    HANDLE t = StartThread([&]() -> DWORD {
        orphan = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 99; });
        return 0;
    });
    WaitForSingleObject(t, INFINITE);
    EXPECT_FALSE(IsWindow(orphan.load()));
    EXPECT_EQ(SendMessageW(orphan.load(), kPing, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(orphan.load(), kPing, 0, 0));
    CloseHandle(t);
}

// Sends and posts to null or destroyed windows fail with Win32's results.
TEST_F(MessagesTest, DestroyedAndNullWindowsFailSafely) {
    HWND w = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(w, kPing, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(w, kPing, 0, 0));
    EXPECT_EQ(SendMessageW(nullptr, kPing, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(w));
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, w, 0, 0), -1);
    // A new window may reuse the slot; the old value still fails.
    HWND again = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 6; });
    EXPECT_NE(again, w);
    EXPECT_EQ(SendMessageW(w, kPing, 0, 0), 0);
    EXPECT_EQ(SendMessageW(again, kPing, 0, 0), 6);
    DestroyWindow(again);
}

// MsgWaitForMultipleObjects: a handle, a message, or the timeout.
TEST_F(MessagesTest, MsgWaitReportsHandleMessageOrTimeout) {
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 10, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessageW(nullptr, kPing, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // A posted message seen by a peek and left queued is not new; a wait for
    // sent messages only ignores posts.
    PostMessageW(nullptr, kPing, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_SENDMESSAGE), WAIT_TIMEOUT);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 10, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    SetEvent(e);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    CloseHandle(e);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Waiting for a worker with QS_SENDMESSAGE wakes for each send (handled by
// the next peek) and not for a posted message left in the queue, so such a
// loop does not spin.
TEST_F(MessagesTest, MsgWaitForSentMessagesDoesNotSpinOnQueuedPosts) {
    int handled = 0;
    HWND w = MakeWindow([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++handled; });
    PostMessageW(w, kSentinel, 0, 0);  // stays queued for an outer loop
    HANDLE t = StartThread([&]() -> DWORD {
        for (int i = 0; i < 3; ++i) {
            SendMessageW(w, kPing, 0, 0);
            Sleep(5);
        }
        return 0;
    });
    int wakeUps = 0;
    while (!HasEnded(t)) {
        DWORD woke = MsgWaitForMultipleObjects(1, &t, FALSE, INFINITE, QS_SENDMESSAGE);
        ++wakeUps;
        if (woke == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        } else {
            ASSERT_EQ(woke, WAIT_OBJECT_0);
        }
        ASSERT_LT(wakeUps, 50);
    }
    EXPECT_EQ(handled, 3);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kSentinel);
    CloseHandle(t);
    DestroyWindow(w);
}

// ---------------------------------------------------------------------------
// The modal loop and message boxes, on both: RunModalLoop and WakeThread of
// platform.h (our layer's, and their Windows form on the system's queue), and
// MessageBoxW, whose boxes go to the host's presenter on our layer and are
// the system's own on Windows. BoxAnswerer answers them either way.
// ---------------------------------------------------------------------------

// What a box showed.
struct ShownBox {
    HWND owner = nullptr;
    std::u16string text, caption;
    bool yes = false, no = false, ok = false;  // its buttons
};

// Answers the message boxes shown while it lives: with `answer` at once, or,
// when that is 0, when Press is called. Up() is signalled once a box is up.
// Our layer: the presenter, which may block until pressed. Windows: a CBT hook
// on each thread that calls Watch(), which reads the box as it is activated
// and presses its button the way a user's click does.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int answer) : answer_(answer) {
        up_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        pressed_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
#if defined(_WIN32)
        active = this;
#else
        platform::SetMessageBoxPresenter(
            [this](HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
                const UINT buttons = type & MB_TYPEMASK;
                Record({owner, text, caption, buttons == MB_YESNO, buttons == MB_YESNO, buttons == MB_OK});
                if (answer_ != 0) return answer_;
                WaitForSingleObject(pressed_, INFINITE);
                return pressedId_.load();
            });
#endif
    }
    ~BoxAnswerer() {
#if defined(_WIN32)
        active = nullptr;
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
#else
        platform::SetMessageBoxPresenter(nullptr);
#endif
        CloseHandle(up_);
        CloseHandle(pressed_);
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // The calling thread's boxes are answered too (our layer's presenter
    // serves every thread already).
    void Watch() {
#if defined(_WIN32)
        if (!hook) hook = SetWindowsHookExW(WH_CBT, &BoxHook, nullptr, GetCurrentThreadId());
#endif
    }
    void Press(int id) {
        pressedId_ = id;
#if defined(_WIN32)
        HWND box = box_.load();
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
#endif
        SetEvent(pressed_);
    }
    HANDLE Up() const { return up_; }
    std::vector<ShownBox> Shown() {
        std::lock_guard<std::mutex> guard(lock_);
        return shown_;
    }

private:
    void Record(const ShownBox& box) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            shown_.push_back(box);
        }
        SetEvent(up_);
    }

#if defined(_WIN32)
    static std::u16string TextOf(HWND window) {
        char16_t text[256] = {};
        GetWindowTextW(window, text, 256);
        return text;
    }
    static bool HasButton(HWND box, int id) {
        HWND button = GetDlgItem(box, id);
        return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
    }
    static LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char16_t cls[16] = {};
        BoxAnswerer* self = active;
        // The box is a dialog of the system's class; 0xFFFF is its text.
        if (code == HCBT_ACTIVATE && self && GetClassNameW(window, cls, 16) > 0 && lstrcmpW(cls, u"#32770") == 0 &&
            !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
            self->box_ = window;
            self->Record({GetWindow(window, GW_OWNER), TextOf(GetDlgItem(window, 0xFFFF)), TextOf(window),
                          HasButton(window, IDYES), HasButton(window, IDNO), HasButton(window, IDOK)});
            if (self->answer_ != 0) self->Press(self->answer_);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::atomic<BoxAnswerer*> active{nullptr};
    static inline thread_local HHOOK hook = nullptr;
    std::atomic<HWND> box_{nullptr};
#endif
    const int answer_;
    HANDLE up_ = nullptr;
    HANDLE pressed_ = nullptr;
    std::atomic<int> pressedId_{0};
    std::mutex lock_;
    std::vector<ShownBox> shown_;
};

class ModalMessagesTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
#if defined(_WIN32)
        // The system loads and opens what its boxes need with the first box
        // a process shows, and keeps it: one box, answered, before counting.
        static const bool warmed = [] {
            BoxAnswerer answerer(IDOK);
            HANDLE t = StartThread([&]() -> DWORD {
                answerer.Watch();
                return static_cast<DWORD>(MessageBoxW(nullptr, u"", u"", MB_OK));
            });
            PumpUntilEnded(t);
            CloseHandle(t);
            return true;
        }();
        (void)warmed;
#endif
        LeakCheckedTest::SetUp();
    }
};

// RunModalLoop ends on WM_QUIT and hands the quit on to the outer loop.
TEST_F(ModalMessagesTest, ModalLoopEndsOnQuitAndPostsItAgain) {
    PostQuitMessage(9);
    EXPECT_EQ(platform::RunModalLoop([] { return false; }), platform::kModalQuit);
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 9u);
}

// WakeThread makes a waiting modal loop look at its condition again, without
// any message.
TEST_F(ModalMessagesTest, WakeThreadRechecksTheCondition) {
    const DWORD mainId = GetCurrentThreadId();
    std::atomic<bool> flag{false};
    HANDLE t = StartThread([&]() -> DWORD {
        Sleep(20);
        flag = true;
        platform::WakeThread(mainId);
        return 0;
    });
    EXPECT_EQ(platform::RunModalLoop([&] { return flag.load(); }), platform::kModalDone);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_FALSE(platform::WakeThread(0x7FFFFFF0));
}

// A worker's message box is shown with its owner, text, caption and buttons,
// blocks the worker until answered, and hands back the answer.
TEST_F(ModalMessagesTest, AWorkersMessageBoxBlocksItUntilAnswered) {
    BoxAnswerer answerer(IDNO);
    HWND w = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    std::atomic<int> answer{0};
    HANDLE t = StartThread([&]() -> DWORD {
        answerer.Watch();
        answer = MessageBoxW(w, u"Printer did not answer.", u"Larkspur Utility", MB_YESNO | MB_ICONQUESTION);
        return 0;
    });
    PumpUntilEnded(t);
    EXPECT_EQ(answer.load(), IDNO);
    const std::vector<ShownBox> shown = answerer.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, w);
    EXPECT_EQ(shown[0].text, u"Printer did not answer.");
    EXPECT_EQ(shown[0].caption, u"Larkspur Utility");
    EXPECT_TRUE(shown[0].yes);
    EXPECT_TRUE(shown[0].no);
    EXPECT_FALSE(shown[0].ok);
    CloseHandle(t);
    DestroyWindow(w);
}

// While a box is up, its thread keeps handling what other threads send to its
// windows: here the box is answered only after a worker's send to the box's
// owner thread has been handled.
TEST_F(ModalMessagesTest, AThreadShowingABoxKeepsHandlingSentMessages) {
    BoxAnswerer answerer(0);
    answerer.Watch();
    std::atomic<int> handled{0};
    HWND w = MakeWindow([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        ++handled;
        return 1;
    });
    HANDLE t = StartThread([&]() -> DWORD {
        if (WaitForSingleObject(answerer.Up(), 10000) != WAIT_OBJECT_0) return 0;
        const LRESULT r = SendMessageW(w, kPing, 0, 0);
        answerer.Press(IDOK);
        return static_cast<DWORD>(r);
    });
    EXPECT_EQ(MessageBoxW(w, u"Wait", u"Caption", MB_OK), IDOK);
    EXPECT_EQ(handled.load(), 1);
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(ExitCodeOf(t), 1u);
    CloseHandle(t);
    DestroyWindow(w);
}

#if !defined(_WIN32)
// Our layer only: without a presenter no box can be shown, and MessageBoxW
// answers 0 (the system always has its own box).
TEST_F(ModalMessagesTest, MessageBoxWithoutPresenterAnswersZero) {
    platform::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OK), 0);
}
#endif  // !_WIN32

}  // namespace
