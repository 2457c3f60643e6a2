// AsciiCase.h: the one case-insensitive comparison of the layer, used by both
// forms (class names, profile section names, combo box items): only the ASCII
// letters A-Z are folded, as Win32 compares these names; every other character
// is compared as it stands. Header only, no state; any thread.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

constexpr char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

constexpr bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The order of a sorted combo box: folded ASCII, then the shorter first.
constexpr bool LessIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace platform
