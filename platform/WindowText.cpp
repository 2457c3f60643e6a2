// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Window texts and the default window procedure, which keeps a window's text,
// closes it on WM_CLOSE and answers control-colour requests with the system
// brushes. The text functions go through SendMessageW, so a window of
// another thread answers on its own thread.
#include <algorithm>

#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

using namespace platform::detail;

extern "C" {

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            if (!w) return FALSE;
            if (cs && cs->lpszName) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            if (!w) return FALSE;
            auto* text = reinterpret_cast<const char16_t*>(lParam);
            w->text = text ? std::u16string(text) : std::u16string();
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            size_t room = static_cast<size_t>(wParam);
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            if (!w || !buffer || room == 0) return 0;
            size_t n = std::min(room - 1, w->text.size());
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(15));  // COLOR_BTNFACE
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(5));  // COLOR_WINDOW
        default:
            return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    RequireOwnerThread(hWnd, "CallWindowProcW");
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) {
        FailInvalidWindow();
        return FALSE;
    }
    // The window's answer is passed on as it is: CB_ERR from a drop-down
    // list is not FALSE, as on Win32.
    return static_cast<BOOL>(SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    if (!IsWindow(hWnd)) {
        FailInvalidWindow();
        return 0;
    }
    return static_cast<int>(
        SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        FailInvalidWindow();
        return 0;
    }
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

}  // extern "C"
