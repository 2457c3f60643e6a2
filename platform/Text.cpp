// Linux only: on Windows the C runtime has wcstol and paths are native.
//
// Text helpers: wcstol for UTF-16 text with Win32's 32-bit long, and paths in
// the native form.
#include <cerrno>
#include <climits>

#include "platform/TextConversion.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {

std::string PathToNative(const char16_t* path) {
    std::u16string p = path ? std::u16string(path) : std::u16string();
    for (auto& c : p)
        if (c == u'\\') c = u'/';
    return Utf16ToUtf8(p);
}

}  // namespace platform::detail

namespace {

// The zero of every run of ten decimal digits the system's C runtime reads in
// wcstol: the ASCII digits, the Arabic-Indic and Indic scripts, Thai, Lao,
// Tibetan, Myanmar, Khmer, Mongolian, and the fullwidth forms.
constexpr char16_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
                                    0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

// 0..9 for a decimal digit of any of those runs, -1 otherwise.
int DecimalDigit(char16_t c) {
    for (char16_t zero : kDigitZeros)
        if (c >= zero && c < zero + 10) return c - zero;
    return -1;
}

// A digit's value in bases up to 36: decimal digits of every run, then the
// ASCII letters (only those: a fullwidth letter is no digit).
int DigitValue(char16_t c) {
    const int decimal = DecimalDigit(c);
    if (decimal >= 0) return decimal;
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// The spaces wcstol skips before the sign: the ASCII blanks and the
// Unicode spaces (no-break, ogham, the typographic spaces, the line and
// paragraph separators, the narrow and medium spaces, the ideographic space).
// U+0085, U+200B and U+FEFF are not among them.
bool IsLeadingSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

long wcstol(const WCHAR* s, WCHAR** end, int base) {
    auto setEnd = [&](const WCHAR* p) {
        if (end) *end = const_cast<WCHAR*>(p);
    };
    if (!s || base < 0 || base == 1 || base > 36) {
        setEnd(s);
        errno = EINVAL;
        return 0;
    }
    const WCHAR* p = s;
    while (IsLeadingSpace(*p)) ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    // Any zero digit followed by x or X is the hexadecimal prefix in bases 16
    // and 0. A prefix without a hexadecimal digit after it converts nothing,
    // not even its zero. In base 0 a leading zero of any run means octal.
    if ((base == 0 || base == 16) && DecimalDigit(p[0]) == 0 && (p[1] == u'x' || p[1] == u'X')) {
        if (DigitValue(p[2]) >= 16) {
            setEnd(s);
            return 0;
        }
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = DecimalDigit(p[0]) == 0 ? 8 : 10;
    }
    const WCHAR* digitsStart = p;
    // Accumulate in 64 bits and stop growing once past the 32-bit range.
    int64_t value = 0;
    bool overflow = false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    while (DigitValue(*p) < base) {
        if (!overflow) {
            value = value * base + DigitValue(*p);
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
