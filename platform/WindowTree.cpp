// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The window tree and the window record: parents, children in creation
// order, identifiers, class names, owner threads, and the values behind
// GetWindowLongPtrW.
#include <algorithm>

#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

using namespace platform::detail;

extern "C" {

// Uses LookupWindowLocked rather than NeedWindowLocked, so a bad handle is a plain FALSE and
// leaves the last error alone. It takes the kernel lock itself, which is not recursive, so a
// caller must not hold it.
BOOL WINAPI IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    return LookupWindowLocked(hWnd) != nullptr;
}

// True at any depth below hWndParent, but a window is not its own child. Bad handles give FALSE
// without a last error.
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    return LookupWindowLocked(hWndParent) && IsDescendantLocked(hWndParent, hWnd);
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hDlg);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = LookupWindowLocked(c);
        // Only direct children are searched. When several share an identifier, the one earliest in
        // the list wins.
        if (cw && cw->id == nIDDlgItem) return c;
    }
    SetLastErrorValue(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    return w ? w->id : 0;
}

HWND WINAPI GetParent(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return nullptr;
    return w->parent;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    // Comes before the lock is taken, because RequireOwnerThread expects it not to be held.
    RequireOwnerThread(hWndChild, "SetParent");
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWndChild);
    if (!w) return nullptr;
    Window* np = nullptr;
    if (hWndNewParent) {
        np = NeedWindowLocked(hWndNewParent);
        // A window placed under itself or its own descendant would close a cycle, and the walks in
        // IsDescendantLocked and CollectDescendantsLocked would never end. A bad parent handle
        // also ends up as ERROR_INVALID_PARAMETER, replacing the error NeedWindowLocked set.
        if (!np || hWndNewParent == hWndChild || IsDescendantLocked(hWndChild, hWndNewParent)) {
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = w->parent;
    // SiblingsLocked reads w->parent, so the old list must be fetched and cleaned before the
    // parent changes. The window then goes to the end of its new list, even under the same parent:
    // with children A, B, C, moving A there again gives B, C, A.
    auto& siblings = SiblingsLocked(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hWndChild), siblings.end());
    w->parent = hWndNewParent;
    if (np)
        np->children.push_back(hWndChild);
    else
        Windows().topLevel.push_back(hWndChild);
    // Null is also the answer for a window that was top-level until now.
    return old;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return nullptr;
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    // The window record holds no owner, so this answers null without an error.
    if (uCmd == GW_OWNER) return nullptr;
    auto& siblings = SiblingsLocked(w);
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    if (it == siblings.end()) return nullptr;
    switch (uCmd) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return (it + 1) == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
        default:
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> all;
    {
        // Handles are copied under the lock and the callback runs after it is released, since the
        // callback may call functions that take the lock again. Windows created during the
        // enumeration are not visited.
        std::lock_guard<std::mutex> guard(KernelLock());
        if (hWndParent) {
            Window* w = NeedWindowLocked(hWndParent);
            if (!w) return FALSE;
            CollectDescendantsLocked(w, all);
        } else {
            // A null parent lists the top-level windows alone, without their descendants.
            all = Windows().topLevel;
        }
    }
    for (HWND h : all) {
        // An earlier callback may have destroyed this window. The generation in the handle keeps a
        // reused slot from passing for it.
        if (!IsWindow(h)) continue;
        if (!lpEnumFunc(h, lParam)) break;
    }
    // A callback that stops the enumeration still yields TRUE; FALSE means a null callback or a
    // bad parent.
    return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return 0;
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->ownerThread;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) {
        // For a bad handle NeedWindowLocked has already set the error, which must stay.
        if (w) SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& name = w->cls->name;
    // One place is kept for the terminator, and the check above keeps the subtraction from going
    // negative. With nMaxCount 5, "Button" is cut to "Butt" and the answer is 4.
    size_t n = std::min(static_cast<size_t>(nMaxCount - 1), name.size());
    std::copy_n(name.data(), n, lpClassName);
    lpClassName[n] = 0;
    return static_cast<int>(n);
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return 0;
    switch (nIndex) {
        case GWL_STYLE:
            // The cast through LONG makes a style with the top bit set come back negative, as a
            // 32-bit signed value.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        default:
            // A stored value may itself be 0, so only the last error tells a bad index apart.
            SetLastErrorValue(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = NeedWindowLocked(hWnd);
    if (!w) return 0;
    LONG_PTR old;
    switch (nIndex) {
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(dwNewLong);
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(dwNewLong);
            return old;
        case GWLP_ID:
            old = w->id;
            // GetDlgItem finds the window by the new identifier from now on; nothing checks that
            // siblings differ.
            w->id = static_cast<int>(dwNewLong);
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = dwNewLong;
            return old;
        case GWLP_WNDPROC:
            // Refusing null leaves the current procedure in place, so the window keeps one to
            // call.
            if (!dwNewLong) {
                SetLastErrorValue(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        default:
            SetLastErrorValue(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex == GWLP_WNDPROC && sizeof(LONG_PTR) != sizeof(LONG)) {
        // A procedure does not fit in 32 bits here; use SetWindowLongPtrW.
        SetLastErrorValue(1413);
        return 0;
    }
    // Widening to LONG_PTR extends the sign, but the style cases cast back to DWORD, so 0x80000000
    // is stored with the same bits.
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

}  // extern "C"
