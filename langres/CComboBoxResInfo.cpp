/*
 * Lets a combo box record pass only for a real combo box.
 */
#include "langres/CComboBoxResInfo.h"

int CComboBoxResInfo::IsValidCtrl(HWND parent) const {
    if (parent == nullptr) return 0;
    return IsCtrlClass(parent, u"ComboBox");
}
