// The page's radio-button control: a plain toolkit radio button whose reflected colour message answers the page's
// brush.
#include "formview/CRadioButtonItem.h"

BEGIN_MESSAGE_MAP(CRadioButtonItem, CButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CRadioButtonItem::CRadioButtonItem() = default;

CRadioButtonItem::~CRadioButtonItem() {
    if (brush.GetSafeHandle()) brush.DeleteObject();
}

HBRUSH CRadioButtonItem::CtlColor(CDC* dc, UINT ctlColor) {
    // No brush of our own: the parent colours the button as any other.
    return nullptr;
}
