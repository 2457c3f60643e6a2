// CRadioButtonItem: the control class of the page's radio buttons. It behaves
// as a plain toolkit radio button: its reflected control-colour handler answers
// no brush, so the parent colours it in the default way. The brush member is
// never created; the destructor frees its drawing object only if one exists.
// User-interface thread only, like every control.
#pragma once

#include "platform/toolkit.h"

class CRadioButtonItem : public CButton {
public:
    CRadioButtonItem();
    ~CRadioButtonItem() override;

    CRadioButtonItem(const CRadioButtonItem&) = delete;
    CRadioButtonItem& operator=(const CRadioButtonItem&) = delete;

    CBrush brush;

protected:
    // Reflected WM_CTLCOLOR: no brush, the default colours.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

    DECLARE_MESSAGE_MAP()
};
