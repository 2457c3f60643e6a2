// The view's window is made by CFormView::Create, which our window layer and
// the system's do in their own ways (CFormViewCreate.cpp, win/CFormViewCreate.cpp).
#include "platform/toolkit/CFormView.h"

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

void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

void CFormView::OnSize(UINT nType, int cx, int cy) { CWnd::OnSize(nType, cx, cy); }

void CFormView::PostNcDestroy() {
    // The window owns its view: the view ends with it.
    delete this;
}
