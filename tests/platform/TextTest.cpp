// wcstol for UTF-16 text with Win32's 32-bit long, and the UTF conversions.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace {

TEST(TextTest, WcstolReadsAsWin32Does) {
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
        {u"0x", 16, 0, 1, false},  // the "0" only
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
        {u"12", 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        WCHAR* end = nullptr;
        errno = 0;
        long v = wcstol(c.text, &end, c.base);
        std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(v, c.value) << label;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << label;
        if (c.range) {
            EXPECT_EQ(errno, ERANGE) << label;
        }
    }
    EXPECT_EQ(wcstol(u"77", nullptr, 10), 77);
}

TEST(TextTest, Utf8AndUtf16RoundTrip) {
    static const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE3\x83\x96\xE3\x82\xB6\xE3\x83\xBC", u"\u30D6\u30B6\u30FC"},
        {"\xF0\x9F\x94\x94", u"\U0001F514"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(platform::Utf16ToUtf8(c.utf16), c.utf8);
    }
    // Malformed sequences: one U+FFFD each, the next character kept.
    EXPECT_EQ(platform::Utf8ToUtf16("a\xFF"
                                    "b"),
              u"a\uFFFDb");
    EXPECT_EQ(platform::Utf8ToUtf16("a\xE3\x83"
                                    "b"),
              u"a\uFFFDb");
    EXPECT_EQ(platform::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xE3\x83"), u"\uFFFD");
}

}  // namespace
