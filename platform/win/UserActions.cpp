// Windows form; on Linux these are in Controls.cpp and WindowGeometry.cpp.
//
// What a user's mouse does to the system's controls, for front ends and tests
// that play the user, and the window geometry they read.
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

bool IsClass(HWND window, const char16_t* name) {
    char16_t actual[32] = {};
    if (GetClassNameW(window, actual, 32) <= 0) return false;
    return lstrcmpiW(actual, name) == 0;
}

}  // namespace

BOOL ClickButton(HWND button) {
    if (!IsWindow(button) || !IsWindowEnabled(button)) return FALSE;
    SendMessageW(button, BM_CLICK, 0, 0);
    return TRUE;
}

BOOL SelectComboItemAsUser(HWND combo, int index) {
    if (!IsWindow(combo) || !IsWindowEnabled(combo)) return FALSE;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) return FALSE;
    const LRESULT previous = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR) return FALSE;
    // The box tells its parent only about a choice the user made; setting the
    // selection by message is silent, so the notification is sent here.
    if (previous != index) {
        HWND parent = GetParent(combo);
        if (parent)
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
    }
    return TRUE;
}

HBRUSH RequestControlColor(HWND control) {
    if (!IsWindow(control)) return nullptr;
    UINT message = WM_CTLCOLORSTATIC;
    if (IsClass(control, u"Button")) {
        const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) message = WM_CTLCOLORBTN;
    } else if (IsClass(control, u"ComboBox")) {
        message = WM_CTLCOLORLISTBOX;
    }
    HWND parent = GetParent(control);
    HDC dc = GetDC(control);
    HBRUSH brush;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    else
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    ReleaseDC(control, dc);
    return brush;
}

BOOL GetWindowRectInParent(HWND window, RECT* rect) {
    if (!rect || !GetWindowRect(window, rect)) return FALSE;
    HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(rect), 2);
    return TRUE;
}

}  // namespace platform
