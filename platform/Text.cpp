// Text helpers: wcstol for UTF-16 text with Win32's 32-bit long, and the small
// comparisons the layer needs.
#include <cerrno>
#include <climits>

#include "platform/TextConversion.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string PathToNative(const char16_t* path) {
    std::u16string p = path ? std::u16string(path) : std::u16string();
    for (auto& c : p)
        if (c == u'\\') c = u'/';
    return Utf16ToUtf8(p);
}

}  // namespace platform::detail

long wcstol(const WCHAR* s, WCHAR** end, int base) {
    auto setEnd = [&](const WCHAR* p) {
        if (end) *end = const_cast<WCHAR*>(p);
    };
    if (!s) {
        setEnd(s);
        errno = EINVAL;
        return 0;
    }
    if (base < 0 || base == 1 || base > 36) {
        setEnd(s);
        errno = EINVAL;
        return 0;
    }
    const WCHAR* p = s;
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    auto digit = [](WCHAR c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'z') return c - u'a' + 10;
        if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
        return 99;
    };
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digit(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR* digitsStart = p;
    // Accumulate in 64 bits and stop growing once past the 32-bit range.
    int64_t value = 0;
    bool overflow = false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    while (digit(*p) < base) {
        if (!overflow) {
            value = value * base + digit(*p);
            if (value > limit) overflow = true;
        }
        ++p;
    }
    if (p == digitsStart) {
        setEnd(s);
        return 0;
    }
    setEnd(p);
    if (overflow) {
        errno = ERANGE;
        return negative ? static_cast<long>(INT32_MIN) : static_cast<long>(INT32_MAX);
    }
    return static_cast<long>(negative ? -value : value);
}
