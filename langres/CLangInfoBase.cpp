// The base of every record built from an accepted language-file entry.
#include "langres/CLangInfoBase.h"

#include <string_view>

int CLangInfoBase::IsValidCtrl(HWND parent) const { return 0; }

int CLangInfoBase::IsCtrlClass(HWND parent, const char16_t* className) const {
    if (id == -1 || className == nullptr || className[0] == u'\0' || parent == nullptr) return 0;
    HWND control = GetDlgItem(parent, id);
    if (control == nullptr) return 0;
    char16_t actual[kClassNameChars] = {};
    const int length = GetClassNameW(control, actual, kClassNameChars);
    if (length <= 0) return 0;
    // The length GetClassNameW returned bounds the view, so whole names are compared.
    return std::u16string_view(actual, static_cast<size_t>(length)) == std::u16string_view(className) ? 1 : 0;
}
