// CComboBox: a drop-down list's items, data and selection through its messages; both forms.
#include "platform/toolkit/CComboBox.h"

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Without a window every operation answers CB_ERR, as a failed send would
// answer 0 for some of them otherwise.
int CComboBox::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(CB_GETCOUNT)) : CB_ERR; }
int CComboBox::GetCurSel() const { return m_hWnd ? static_cast<int>(SendMessage(CB_GETCURSEL)) : CB_ERR; }

int CComboBox::SetCurSel(int nSelect) {
    // An index of -1 clears the selection and is answered with CB_ERR too, so that answer alone
    // does not prove failure.
    return m_hWnd ? static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))) : CB_ERR;
}

int CComboBox::AddString(LPCWSTR lpszString) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))) : CB_ERR;
}

int CComboBox::DeleteString(UINT nIndex) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)) : CB_ERR;
}

void CComboBox::ResetContent() {
    if (m_hWnd) SendMessage(CB_RESETCONTENT);
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    // Item data of -1 reads the same as a failure, because CB_ERR widens to all ones.
    return m_hWnd ? static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)))
                  : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)))
                  : CB_ERR;
}

int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)))
                  : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, std::u16string& rString) const {
    int length = GetLBTextLen(nIndex);
    // On failure the caller's old text is cleared, not kept.
    if (length == CB_ERR) {
        rString.clear();
        return;
    }
    // A length of 3 makes 4 characters, the last for the terminator; the copy answers 3 and resize
    // drops it.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = GetLBText(nIndex, text.data());
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    rString = std::move(text);
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))) : CB_ERR;
}

// The search begins after nIndexStart and wraps round; -1 starts at the first item.
int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const {
    return m_hWnd ? static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                                 reinterpret_cast<LPARAM>(lpszFind)))
                  : CB_ERR;
}
