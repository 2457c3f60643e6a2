// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Posted messages: each thread's queue in posting order, WM_QUIT after
// everything else, and the loops' functions that take from it. Waiting in
// GetMessageW handles the messages other threads send meanwhile.
#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Tests one queued message against the caller's filter. A null window accepts any message,
// (HWND)-1 only those posted to no window, and another handle that window and its descendants.
// Lock held.
bool MessageMatches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) return false;
    } else if (filter && m.hwnd != filter && !IsDescendantLocked(filter, m.hwnd)) {
        return false;
    }
    // Two zeros mean no range; otherwise both ends are included, so 0x100 to 0x108 accepts 0x108
    // but not 0x109.
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

// Whether a message looked at stays in the queue (PM_NOREMOVE) or not.
enum class Posted { Remove, Leave };

// Removes (or copies) the first posted message matching the filter. Lock held.
bool TakePostedLocked(ThreadState* self, LPMSG msg, HWND filter, UINT minMsg, UINT maxMsg, Posted posted) {
    const bool remove = posted == Posted::Remove;
    // Recorded even if nothing matches, so messages passed over here do not end a later
    // MsgWaitForMultipleObjects; only a new post does.
    self->postCountSeen = self->postCount;
    if (filter == nullptr && minMsg == 0 && maxMsg == 0) self->postCountSeenUnfiltered = self->postCount;
    for (auto it = self->posted.begin(); it != self->posted.end(); ++it) {
        if (MessageMatches(*it, filter, minMsg, maxMsg)) {
            *msg = *it;
            // The iterator is invalid after this, so the function returns at once.
            if (remove) self->posted.erase(it);
            return true;
        }
    }
    // WM_QUIT comes once the queue has nothing else for the caller.
    if (self->quitPosted) {
        *msg = MSG{};
        // Built from the thread's quit flag, not taken from the queue. The caller's filter is not
        // applied, so it is delivered even while messages the filter rejects are still queued.
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(self->quitCode);
        msg->time = static_cast<DWORD>(NowTickMs());
        // A look that leaves messages in place keeps the flag, so the next look finds the quit
        // again.
        if (remove) self->quitPosted = false;
        return true;
    }
    return false;
}

// The most posted messages one queue holds, as on Win32.
constexpr size_t kPostedMessageLimit = 10000;

// Queues a posted message; false (ERROR_NOT_ENOUGH_QUOTA) when the queue is
// full. Lock held.
bool PostToThreadLocked(ThreadState* t, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (t->posted.size() >= kPostedMessageLimit) {
        // The error goes to the posting thread, not to the queue's owner.
        SetLastErrorValue(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowTickMs());
    t->posted.push_back(m);
    // A waiting thread compares this count with the one it last saw, so without the step the
    // notification would not end its wait.
    ++t->postCount;
    t->cv.notify_all();
    return true;
}

}  // namespace
}  // namespace platform::detail

using namespace platform::detail;

extern "C" {

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    // Without a window the message goes to the caller's own queue.
    if (!hWnd) return PostToThreadLocked(self, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return FALSE;
    // Null once the owning thread has retired.
    ThreadState* owner = FindThreadLocked(w->ownerThread);
    if (!owner) {
        SetLastErrorValue(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostToThreadLocked(owner, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // Registers the caller before the lock is taken, so that its own id can be found.
    CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    // A created thread is found only once it runs and has registered; posting to one still
    // suspended fails.
    ThreadState* t = FindThreadLocked(idThread);
    if (!t) {
        SetLastErrorValue(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostToThreadLocked(t, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

// Returns -1 on bad arguments, FALSE for WM_QUIT and TRUE otherwise, so a loop has to test for
// more than nonzero.
BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    if (!lpMsg) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !LookupWindowLocked(hWnd)) {
        FailInvalidWindow();
        return -1;
    }
    for (;;) {
        // Sent messages are handled first, one per round, until none is left.
        if (HandleOneSentLocked(lock, self)) continue;
        if (TakePostedLocked(self, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, Posted::Remove))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        // A WakeThread call only makes this loop look again; it does not end GetMessageW.
        self->wake = false;
        self->cv.wait(lock);
    }
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    if (!lpMsg) return FALSE;
    // Runs even if no posted message will match, so peeking also answers waiting senders.
    while (HandleOneSentLocked(lock, self)) {}
    const Posted posted = (wRemoveMsg & PM_REMOVE) ? Posted::Remove : Posted::Leave;
    return TakePostedLocked(self, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, posted) ? TRUE : FALSE;
}

// Produces no character messages, so the message is dispatched just as it was posted.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    // Messages without a window, WM_QUIT among them, have no procedure to go to.
    if (!lpMsg || !lpMsg->hwnd) return 0;
    DWORD self = GetCurrentThreadId();
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(lpMsg->hwnd);
        if (!w) return 0;
        if (w->ownerThread != self) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return 0;
        }
        // Copied out so the procedure runs without the lock; it may call functions that take it,
        // and the lock is not recursive.
        proc = w->proc;
    }
    return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

// Sets a flag instead of queuing, so the queue limit does not apply and a second call replaces the
// exit code.
void WINAPI PostQuitMessage(int nExitCode) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    self->quitPosted = true;
    self->quitCode = nExitCode;
    ++self->postCount;
    self->cv.notify_all();
}

}  // extern "C"
