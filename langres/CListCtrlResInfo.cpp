/*
 * Tests a list item's control by its window class, answering 0 for a null parent.
 */
#include "langres/CListCtrlResInfo.h"

int CListCtrlResInfo::IsValidCtrl(HWND parent) const {
    if (parent == nullptr) return 0;
    return IsCtrlClass(parent, u"SysListView32");
}
