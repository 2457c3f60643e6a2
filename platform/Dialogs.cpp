// Linux only: on Windows the form view is made from the module's dialog resource (win/CFormViewCreate.cpp).
//
// Dialog templates: base units, dialog-unit mapping, and turning a template
// into child windows.
#include <algorithm>
#include <cmath>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

// MulDiv: a * b / c rounded half away from zero.
LONG MulDiv(LONG a, LONG b, LONG c) {
    // The product is taken in 64 bits because two LONGs can overflow 32. Division truncates toward
    // zero, so half must carry the sign of p: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 * 6 / 4
    // gives -11.
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t half = c / 2;
    return static_cast<LONG>(p >= 0 ? (p + half) / c : (p - half) / c);
}

}  // namespace

DialogBaseUnits BaseUnitsFor(const DialogTemplate& dialogTemplate) {
    // A size of zero or less counts as 8 points, which yields 6 by 13; 9 points yields 7 by 15
    // (6.75 and 14.625 rounded).
    int points = dialogTemplate.pointSize > 0 ? dialogTemplate.pointSize : 8;
    DialogBaseUnits units;
    units.baseX = std::max(1, static_cast<int>(std::lround(6.0 * points / 8.0)));
    units.baseY = std::max(1, static_cast<int>(std::lround(13.0 * points / 8.0)));
    return units;
}

RECT MapDialogUnits(const DialogBaseUnits& units, const RECT& r) {
    return RECT{MulDiv(r.left, units.baseX, 4), MulDiv(r.top, units.baseY, 8), MulDiv(r.right, units.baseX, 4),
                MulDiv(r.bottom, units.baseY, 8)};
}

BOOL CreateDialogControls(HWND parent, const DialogTemplate& dialogTemplate) {
    detail::RequireOwnerThread(parent, "CreateDialogControls");
    if (!IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DialogBaseUnits units = BaseUnitsFor(dialogTemplate);
    detail::SetDialogUnits(parent, units);
    std::vector<HWND> made;
    for (size_t i = 0; i < dialogTemplate.count; ++i) {
        const DialogControl& c = dialogTemplate.controls[i];
        // Both edges are mapped, not the size, so controls that touch in dialog units still touch
        // in pixels. With baseX 7, x = 2 and cx = 1 map to 4 and 5, a width of 1, though cx alone
        // would round to 2.
        RECT r = MapDialogUnits(units, RECT{c.x, c.y, c.x + c.cx, c.y + c.cy});
        // For a child window the menu argument carries the control id.
        HWND h = CreateWindowExW(0, c.className, c.caption ? c.caption : u"", c.style | WS_CHILD, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
        if (!h) {
            // The error is saved first because DestroyWindow may overwrite it. The controls made
            // so far are then removed, but the units set on the parent stay.
            DWORD error = GetLastError();
            for (HWND m : made) DestroyWindow(m);
            SetLastError(error);
            return FALSE;
        }
        made.push_back(h);
    }
    return TRUE;
}

}  // namespace platform
