// The page base's helpers that need no page. They live apart from the rest of
// CCommonFormView so that they can be built on their own (the page tests link
// this file with the platform alone and call the helpers directly).
#include "formview/CCommonFormView.h"

int32_t CCommonFormView::ShowWarning(HWND owner, LPCWSTR text) {
    if (!text) return FormViewResult::kNoTextShown;
    return MessageBoxW(owner, text, kUtilityName, MB_OK | MB_ICONWARNING);
}

int32_t CCommonFormView::SelectComboItemByData(CComboBox* combo, uint32_t value) {
    if (!combo || !combo->GetSafeHwnd()) return FormViewResult::kNoSuchItem;
    combo->SetCurSel(-1);
    // The count is read again for every item, as the box may change under a
    // notification.
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<uint32_t>(combo->GetItemData(i)) == value) {
            combo->SetCurSel(i);
            return i;
        }
    }
    return FormViewResult::kNoSuchItem;
}
