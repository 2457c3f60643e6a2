// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Visibility, enabling and painting. A window is visible when it and every
// ancestor are shown; the state changes under the lock and the window hears of
// it (WM_SHOWWINDOW, WM_ENABLE, WM_PAINT) through SendMessageW.
#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace {

// The show commands that activate the window they show, as Win32's do.
bool Activates(int nCmdShow) {
    return nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
           nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE;
}

}  // namespace

namespace platform::detail {

void ActivateTopLevel(HWND hwnd) {
    ThreadState* self = CurrentThread();
    HWND focus;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w || w->parent || w->ownerThread != self->id) return;
        self->active = hwnd;
        focus = self->focus;
        // The focus goes to the window activated, unless it is inside it.
        if (focus == hwnd || (focus && IsDescendantLocked(hwnd, focus))) return;
    }
    SetFocus(hwnd);
}

}  // namespace platform::detail

using namespace platform::detail;

extern "C" {

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    bool wasVisible;
    bool show = nCmdShow != SW_HIDE;
    bool topLevel;
    HWND focusTo = nullptr;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hWnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = w->parent == nullptr;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (show && !wasVisible) w->needsPaint = true;
        // A child that has the focus and is hidden hands it to its parent.
        // (A window the focus is inside keeps it there, as on Win32.)
        if (!show && wasVisible && !topLevel) {
            if (ThreadState* owner = FindThreadLocked(w->ownerThread))
                if (owner->focus == hWnd) focusTo = w->parent;
        }
    }
    if (show != wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (focusTo && GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) SetFocus(focusTo);
    // Showing a top-level window activates it, unless the command says not to.
    if (topLevel && Activates(nCmdShow)) ActivateTopLevel(hWnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hWnd);
    if (!w) return FALSE;
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!w->parent) break;
        w = LookupWindowLocked(w->parent);
    }
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hWnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (bEnable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
        if (!bEnable) {
            // A disabled window cannot keep the keyboard focus.
            if (ThreadState* owner = FindThreadLocked(w->ownerThread))
                if (owner->focus == hWnd) owner->focus = nullptr;
        }
    }
    if (wasDisabled == (bEnable != FALSE)) SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) {
    std::lock_guard<std::mutex> guard(KernelLock());
    if (!hWnd) return TRUE;
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    std::vector<HWND> all;
    CollectDescendantsLocked(w, all);
    for (HWND h : all)
        if (Window* c = LookupWindowLocked(h)) c->needsPaint = true;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    std::vector<HWND> toPaint;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hWnd);
        if (!w) return FALSE;
        std::vector<HWND> all{hWnd};
        CollectDescendantsLocked(w, all);
        for (HWND h : all) {
            Window* c = LookupWindowLocked(h);
            if (c && c->needsPaint) {
                c->needsPaint = false;
                toPaint.push_back(h);
            }
        }
    }
    for (HWND h : toPaint)
        if (IsWindow(h)) SendMessageW(h, WM_PAINT, 0, 0);
    return TRUE;
}

}  // extern "C"
