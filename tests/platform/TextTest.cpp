// wcstol for UTF-16 text as the system's C runtime reads it, with Win32's
// 32-bit long: the same table runs on our layer and on the system's.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/win32.h"
#include "tests/support/WineDiffers.h"

namespace {

std::string Label(const char16_t* text, int base) {
    std::string label;
    for (const char16_t* p = text; *p; ++p) {
        if (*p < 0x80) {
            label += static_cast<char>(*p);
        } else {
            char hex[12];
            snprintf(hex, sizeof hex, "<U+%04X>", static_cast<unsigned>(*p));
            label += hex;
        }
    }
    return label + " (base " + std::to_string(base) + ")";
}

TEST(TextTest, WcstolReadsAsTheSystemsRuntimeDoes) {
    static const struct {
        const char16_t* text;
        int base;
        long value;
        size_t consumed;
        bool range;
    } cases[] = {
        {u"42", 10, 42, 2, false},
        {u"  \t-17xyz", 10, -17, 6, false},
        {u"+8", 10, 8, 2, false},
        {u"0x1F", 16, 31, 4, false},
        {u"0X1f", 0, 31, 4, false},
        {u"1F", 16, 31, 2, false},
        {u"010", 0, 8, 3, false},
        {u"0x1F", 10, 0, 1, false},  // no prefix in base 10: the "0" only
        {u"00x1", 16, 0, 2, false},  // the prefix only at the start
        {u"0xFFFFFFFF", 16, 2147483647, 10, true},
        {u"2147483647", 10, 2147483647, 10, false},
        {u"2147483648", 10, 2147483647, 10, true},
        {u"-2147483648", 10, -2147483647L - 1, 11, false},
        {u"-2147483649", 10, -2147483647L - 1, 11, true},
        {u"99999999999999999999", 10, 2147483647, 20, true},
        {u"", 10, 0, 0, false},
        {u"abc", 10, 0, 0, false},
        {u"-", 10, 0, 0, false},
        {u"z", 36, 35, 1, false},
        {u"9", 8, 0, 0, false},
        // A prefix with no hexadecimal digit after it converts nothing, not
        // even its zero, whatever stands before it.
        {u"0x", 16, 0, 0, false},
        {u"0x", 0, 0, 0, false},
        {u"0Xg", 16, 0, 0, false},
        {u"-0x", 16, 0, 0, false},
        {u"  +0x", 0, 0, 0, false},
        {u"0x", 10, 0, 1, false},
        // Decimal digits of every script the runtime knows, alone and mixed.
        {u"\uFF11\uFF12", 10, 12, 2, false},                // fullwidth
        {u"\u0663\u0664", 10, 34, 2, false},                // Arabic-Indic
        {u"\u0966\u0967", 10, 1, 2, false},                 // Devanagari
        {u"\u0E55\u17E6\u1816\u0F27", 10, 5667, 4, false},  // Thai, Khmer, Mongolian, Tibetan
        {u"1\uFF12", 10, 12, 2, false},
        {u"1\uFF12", 8, 10, 2, false},
        {u"\uFF10\uFF11\uFF17", 0, 15, 3, false},  // a leading zero of any script means octal
        {u"\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19\uFF19z", 10, 2147483647, 11, true},
        // Any zero digit starts the prefix; a fullwidth x does not continue it.
        {u"\uFF10x1F", 16, 31, 4, false},
        {u"\u0660X1F", 0, 31, 4, false},
        {u"0\uFF581F", 16, 0, 1, false},
        {u"0x\uFF11", 16, 1, 3, false},
        // Letters are ASCII only.
        {u"A\uFF21", 16, 10, 1, false},
        {u"\uFF21", 16, 0, 0, false},
        // Unicode spaces are skipped before the sign, and only there.
        {u"\u3000\u00A0-12", 10, -12, 5, false},
        {u"\u2003\u2028\u202F\u205F\u1680 7", 10, 7, 7, false},
        {u"-\u30005", 10, 0, 0, false},
        {u"\u00855", 10, 0, 0, false},
        {u"\u200B5", 10, 0, 0, false},
        {u"\uFEFF5", 10, 0, 0, false},
        {u"\uFF0D5", 10, 0, 0, false},  // a fullwidth minus is no sign
    };
    for (const auto& c : cases) {
        WCHAR* end = nullptr;
        errno = 0;
        long v = wcstol(c.text, &end, c.base);
        const std::string label = Label(c.text, c.base);
        EXPECT_EQ(v, c.value) << label;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << label;
        if (c.range) {
            EXPECT_EQ(errno, ERANGE) << label;
        } else {
            EXPECT_EQ(errno, 0) << label;
        }
    }
    EXPECT_EQ(wcstol(u"77", nullptr, 10), 77);
}

// An invalid base converts nothing and says so in errno; the documentation
// stores the start of the text in *end.
TEST(TextTest, WcstolRefusesAnInvalidBase) {
    const WCHAR text[] = u"12";
    for (int base : {1, -1, 37}) {
        WCHAR* end = nullptr;
        errno = 0;
        EXPECT_EQ(wcstol(text, &end, base), 0) << base;
        EXPECT_EQ(errno, EINVAL) << base;
        WINE_DIFFERS("Wine's msvcrt leaves *end as it was for an invalid base") { EXPECT_EQ(end, text) << base; }
    }
}

}  // namespace
