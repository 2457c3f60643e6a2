// CListCtrlResInfo: one item of a list control: its text and three numbers
// that are held for the page but read by nothing in this plug-in.
#pragma once

#include "langres/CLangInfoBase.h"

class CListCtrlResInfo : public CLangInfoBase {
public:
    // 1 when the control named by `id` in `parent` is a "SysListView32".
    int IsValidCtrl(HWND parent) const override;

    int32_t param1 = -1;
    int32_t param2 = -1;
    int32_t param3 = -1;
};
