// Small helpers for the lower floor's tests, written against win32.h alone so
// that they run on our layer and on the system's Win32 alike: windows whose
// procedure is a lambda, threads whose routine is a lambda, and a wait that
// keeps handling messages.
#pragma once

#include <functional>
#include <memory>

#include "platform/win32.h"

namespace platform_test {

// Handles messages from WM_USER up; everything else goes to DefWindowProcW.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT CALLBACK HandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message >= WM_USER && handler && *handler) return (*handler)(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete handler;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline const char16_t* HandlerClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HandlerProc;
        wc.lpszClassName = u"PlatformTestHandler";
        RegisterClassW(&wc);
        return true;
    }();
    (void)registered;
    return u"PlatformTestHandler";
}

// A window of the calling thread whose WM_USER+ messages go to h: a hidden
// top-level popup, or a visible child of parent.
inline HWND MakeWindow(Handler h, HWND parent = nullptr, int id = 0) {
    HWND hwnd = CreateWindowExW(0, HandlerClass(), u"", parent ? WS_CHILD | WS_VISIBLE : WS_POPUP, 0, 0, 100, 100,
                                parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Handler(std::move(h))));
    return hwnd;
}

inline DWORD WINAPI RunFunction(LPVOID parameter) {
    std::unique_ptr<std::function<DWORD()>> fn(static_cast<std::function<DWORD()>*>(parameter));
    return (*fn)();
}

// CreateThread with a lambda; flags as CreateThread's.
inline HANDLE StartThread(std::function<DWORD()> fn, DWORD flags = 0, DWORD* id = nullptr) {
    auto* heap = new std::function<DWORD()>(std::move(fn));
    HANDLE h = CreateThread(nullptr, 0, RunFunction, heap, flags, id);
    if (!h) delete heap;
    return h;
}

inline bool HasEnded(HANDLE thread) {
    DWORD code = 0;
    return GetExitCodeThread(thread, &code) && code != STILL_ACTIVE;
}

// The calling thread handles its messages, the sent ones and the posted
// ones, until done() holds, as a modal loop does. done() is checked again
// after every message and whenever one of the given handles is signalled; a
// thread that changes what done() looks at without a message or a handle
// wakes this one with a posted WM_NULL (PostThreadMessageW). Answers false
// when WM_QUIT came first (it is posted again for the caller's own loop).
inline bool PumpUntil(const std::function<bool()>& done, const HANDLE* handles = nullptr, DWORD count = 0) {
    for (;;) {
        if (done()) return true;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (done()) return true;
        }
        if (MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT) == WAIT_FAILED) return done();
    }
}

// Runs a modal loop on the calling thread until the thread has ended.
inline void PumpUntilEnded(HANDLE thread) {
    PumpUntil([&] { return HasEnded(thread); }, &thread, 1);
}

inline DWORD ExitCodeOf(HANDLE thread) {
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

}  // namespace platform_test
