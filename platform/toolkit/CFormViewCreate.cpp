// Linux form; the Windows form is win/CFormViewCreate.cpp.
//
// The form view's window on our own window layer: a window of the layer's
// form-view class, with the template's controls as its children.
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/toolkit/CFormView.h"
#include "platform/win32.h"

BOOL CFormView::Create(LPCWSTR, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void*) {
    const platform::DialogTemplate* dialog = GetDialogTemplate();
    if (!dialog) {
        SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
        return FALSE;
    }
    RECT r = rect;
    if (r.right <= r.left || r.bottom <= r.top) {
        RECT size = platform::MapDialogUnits(platform::BaseUnitsFor(*dialog), RECT{0, 0, dialog->cx, dialog->cy});
        r.right = r.left + size.right;
        r.bottom = r.top + size.bottom;
    }
    if (pParentWnd) dwStyle |= WS_CHILD;
    if (!CWnd::CreateEx(0, platform::detail::kFormViewClass, lpszWindowName, dwStyle, r, pParentWnd, nID, nullptr))
        return FALSE;
    return platform::CreateDialogControls(m_hWnd, *dialog);
}
