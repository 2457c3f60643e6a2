// CDataExchange: one exchange between a window's members and its controls,
// and the DDX_ functions a DoDataExchange calls.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CObject.h"
#include "platform/win32.h"

class CWnd;

class PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The child control with the id, or null.
    HWND PrepareCtrl(int nIDC) const;

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds the control object to the child with the id (subclassing it, so
// messages reflected to the control reach its map). Once bound, later calls
// do nothing. A missing child leaves the object unbound.
PLATFORM_API void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The radio group that starts at nIDC (up to the next WS_GROUP control),
// counting radio buttons only. Save: the index of the checked button, -1 when
// none. Load: checks button `value`, unchecks the others.
PLATFORM_API void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
