// CComboBox: a drop-down list. Its members other than Create only send
// messages, so they may be called from any thread.
#pragma once

#include <string>
#include "platform/PlatformApi.h"

#include "platform/toolkit/CWnd.h"
#include "platform/win32.h"

class PLATFORM_API CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int AddString(LPCWSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters.
    int GetLBText(int nIndex, LPWSTR lpszText) const;
    void GetLBText(int nIndex, std::u16string& rString) const;
    int GetLBTextLen(int nIndex) const;
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const;
};
