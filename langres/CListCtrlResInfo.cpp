// One list-control item of a language file: its text and the three numbers held for the page.
#include "langres/CListCtrlResInfo.h"

int CListCtrlResInfo::IsValidCtrl(HWND parent) const {
    if (parent == nullptr) return 0;
    return IsCtrlClass(parent, u"SysListView32");
}
