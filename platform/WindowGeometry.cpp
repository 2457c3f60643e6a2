// Linux only: our own lower floor. On Windows the system's Win32 is this,
//
// and win/UserActions.cpp has GetWindowRectInParent.
//
// Rectangles: a window's rectangle is kept in its parent's client
// coordinates; screen coordinates add up the origins of the ancestors. Dialog
// units map to pixels by the base units of the template a window was made
// from.
#include <algorithm>

#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// The stored rectangle is the single source for the answers here: client size is its width and
// height, and the screen position is summed up the parent chain on each request, so moving a
// parent needs no update of its children. The queries copy out under the kernel lock; MoveWindow
// changes the rectangle under it and sends its messages afterwards.
bool ScreenOriginLocked(Window* w, POINT* origin) {
    LONG x = 0, y = 0;
    while (w) {
        // A child at (10, 20) in a top-level window at (100, 50) gives (110, 70).
        x += w->rect.left;
        y += w->rect.top;
        if (!w->parent) break;
        w = LookupWindowLocked(w->parent);
    }
    *origin = POINT{x, y};
    return true;
}

}  // namespace

// A handle without a window is passed over silently, with no result to tell the caller.
void SetDialogUnits(HWND hwnd, const DialogBaseUnits& units) {
    std::lock_guard<std::mutex> guard(KernelLock());
    if (Window* w = LookupWindowLocked(hwnd)) {
        w->hasDialogUnits = true;
        w->dialogUnits = units;
    }
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

BOOL GetWindowRectInParent(HWND window, RECT* rect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(window);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

}  // namespace platform

extern "C" {

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    // Negative sizes become 0, so right and bottom never fall left of or above the origin.
    nWidth = std::max(0, nWidth);
    nHeight = std::max(0, nHeight);
    bool sized, moved;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hWnd);
        if (!w) return FALSE;
        RECT old = w->rect;
        w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        // Compared with the old rectangle, so a call that changes nothing sends no message and
        // asks for no repaint.
        sized = (old.right - old.left) != nWidth || (old.bottom - old.top) != nHeight;
        moved = old.left != X || old.top != Y;
        if (bRepaint && (sized || moved)) w->needsPaint = true;
    }
    // The lock is free by now, so handlers may call GetClientRect or MoveWindow themselves; they
    // already see the new rectangle.
    if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(X, Y));
    if (sized) SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nWidth, nHeight));
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w || !lpRect) return FALSE;
    POINT o;
    ScreenOriginLocked(w, &o);
    *lpRect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o;
    ScreenOriginLocked(w, &o);
    // With the window's origin at (110, 70), the screen point (115, 90) becomes (5, 20).
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    platform::DialogBaseUnits units;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hDlg);
        if (!w || !lpRect) return FALSE;
        // Only windows given units through SetDialogUnits can be mapped; for others the caller's
        // rectangle stays untouched.
        if (!w->hasDialogUnits) {
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        units = w->dialogUnits;
    }
    *lpRect = platform::MapDialogUnits(units, *lpRect);
    return TRUE;
}

}  // extern "C"
