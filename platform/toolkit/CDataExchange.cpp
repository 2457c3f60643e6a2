// DDX_Control and DDX_Radio: binding controls to members and radio groups to an index; both forms.
#include "platform/toolkit/CDataExchange.h"

#include "platform/AsciiCase.h"
#include "platform/toolkit/CWnd.h"
#include "platform/toolkit/WindowBinding.h"
#include "platform/win32.h"

HWND CDataExchange::PrepareCtrl(int nIDC) const {
    if (!m_pDlgWnd || !m_pDlgWnd->m_hWnd) return nullptr;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (!pDX || rControl.m_hWnd) return;
    HWND child = pDX->PrepareCtrl(nIDC);
    if (child) rControl.SubclassWindow(child);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (!pDX) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    bool first = true;
    while (h) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE));
        if (!first && (style & WS_GROUP)) break;
        first = false;
        char16_t cls[16] = {};
        ::GetClassNameW(h, cls, 16);
        DWORD type = style & BS_TYPEMASK;
        bool radio =
            platform::EqualsIgnoreAsciiCase(cls, u"Button") && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        if (radio) {
            if (pDX->m_bSaveAndValidate) {
                if (value == -1 && ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    }
}
