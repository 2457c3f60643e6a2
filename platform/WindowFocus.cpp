// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The keyboard focus and the active window, kept per thread as on Win32: a
// thread's focus is one of its own windows or none.
#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

using namespace platform::detail;

extern "C" {

// Each call works on the calling thread's own record, under the kernel lock, and refuses a window
// owned by another thread. Focus changes are announced to the windows involved, while a change of
// active window is only recorded here. The getters clear a handle whose window is gone before
// answering.
HWND WINAPI SetFocus(HWND hWnd) {
    ThreadState* self = CurrentThread();
    HWND previous;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        if (hWnd) {
            Window* w = NeedWindowLocked(hWnd);
            if (!w) return nullptr;
            if (w->ownerThread != self->id) {
                SetLastErrorValue(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        previous = self->focus;
        // Setting the same focus again, or clearing one already empty, sends no messages.
        if (previous == hWnd) return previous;
        self->focus = hWnd;
    }
    // Sent after the lock is released, because a handler may call back into functions that take
    // it, such as GetFocus, which by now answers the new window.
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetFocus(void) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    if (self->focus && !LookupWindowLocked(self->focus)) self->focus = nullptr;
    return self->focus;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    ThreadState* self = CurrentThread();
    HWND previous;
    bool activated;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = nullptr;
        if (hWnd) {
            w = NeedWindowLocked(hWnd);
            if (!w) return nullptr;
            if (w->ownerThread != self->id) {
                SetLastErrorValue(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        previous = self->active;
        if (previous && !LookupWindowLocked(previous)) previous = nullptr;
        activated = w && !w->parent && previous != hWnd;
        if (!activated) self->active = hWnd;
    }
    // A top-level window that becomes active takes the focus, as the default
    // handling of WM_ACTIVATE gives it on Win32 (unless the focus is inside
    // it already); the window that is active already keeps things as they are.
    if (activated) ActivateTopLevel(hWnd);
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    if (self->active && !LookupWindowLocked(self->active)) self->active = nullptr;
    return self->active;
}

}  // extern "C"
