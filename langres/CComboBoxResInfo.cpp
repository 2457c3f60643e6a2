// One combo-box item of a language file: its text and the 32-bit item data read back as the setting's code.
#include "langres/CComboBoxResInfo.h"

int CComboBoxResInfo::IsValidCtrl(HWND parent) const {
    if (parent == nullptr) return 0;
    return IsCtrlClass(parent, u"ComboBox");
}
