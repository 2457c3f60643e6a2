// CButton: a push button, check box, radio button or group box. Its members
// only send messages, so they may be called from any thread.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CWnd.h"
#include "platform/win32.h"

class PLATFORM_API CButton : public CWnd {
public:
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
};
