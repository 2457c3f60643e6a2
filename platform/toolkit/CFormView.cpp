#include "platform/toolkit/CFormView.h"

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

BEGIN_MESSAGE_MAP(CFormView, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate, platform::ModuleState* moduleState)
    : m_nIDTemplate(nIDTemplate), m_moduleState(moduleState) {}

CFormView::~CFormView() = default;

const platform::DialogTemplate* CFormView::GetDialogTemplate() const {
    return platform::FindDialogTemplate(m_moduleState, m_nIDTemplate);
}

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

void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

void CFormView::OnSize(UINT nType, int cx, int cy) { CWnd::OnSize(nType, cx, cy); }

void CFormView::PostNcDestroy() {
    // The window owns its view: the view ends with it.
    delete this;
}
