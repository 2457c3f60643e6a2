// CComboBoxResInfo: one item of a combo box of the page: its text and the
// 32-bit item data the page reads back as the setting's code.
#pragma once

#include "langres/CLangInfoBase.h"

class CComboBoxResInfo : public CLangInfoBase {
public:
    // 1 when the control named by `id` in `parent` is a "ComboBox".
    int IsValidCtrl(HWND parent) const override;

    int32_t itemData = -1;  // -1 when the entry's data part was not a number
};
