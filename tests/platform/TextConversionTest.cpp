// The text conversion at its edges: malformed UTF-8 of every kind (bad lead
// bytes, stray continuation bytes, overlong forms, encoded surrogates, values
// past U+10FFFF, sequences cut short), lone and misordered surrogates, and
// characters outside the basic plane.
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Spells bytes as two hex digits and a space each, so C3 A9 becomes "C3 A9 ", trailing space
// included. Comparing these strings makes a failed expectation show malformed bytes and embedded
// NULs legibly. The cast to unsigned char matters: where char is signed, C3 would be negative and
// the shift would index before the digits table.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// Takes the four hex digits of a unit from the top down, with shifts 12, 8, 4 and 0. U+1F514 is
// stored as a surrogate pair and prints as "D83D DD14 ", so a lone or swapped surrogate is visible
// in a failure.
std::string Hex(std::u16string_view units) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t u : units) {
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
        out += ' ';
    }
    return out;
}

// The texts are std::string and std::u16string because they carry their own length, which a case
// with an embedded NUL needs. The valid flag can't be derived from utf16: a well-formed EF BF BD
// and a malformed FE both give U+FFFD.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    bool valid;
};

// The number of U+FFFD is part of each expectation. ED A0 80 gives three: after ED the second byte
// may only be 80 to 9F, so ED stands alone, and A0 and 80 are then stray continuations. F0 9F F0
// 9F 94 94 gives one and then U+1F514, because the second F0 ends the first sequence and starts
// its own. Literals such as "a\xFF" "b" are split because a hex escape would otherwise take the b
// as another digit.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", u"", true},
    {"ascii", "Buzzer 1", u"Buzzer 1", true},
    {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
    {"two bytes", "\xC3\xA9", u"\u00E9", true},
    {"three bytes", "\xE3\x83\x96", u"\u30D6", true},
    {"largest of three bytes", "\xEF\xBF\xBF", u"\uFFFF", true},
    {"the replacement character itself", "\xEF\xBF\xBD", u"\uFFFD", true},
    {"astral", "\xF0\x9F\x94\x94", u"\U0001F514", true},
    {"smallest astral", "\xF0\x90\x80\x80", u"\U00010000", true},
    {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
    {"astral between text", "a\xF0\x9F\x94\x94z", u"a\U0001F514z", true},
    // A byte that can never start a character is one U+FFFD on its own.
    {"FF",
     "a\xFF"
     "b",
     u"a\uFFFDb", false},
    {"FE", "\xFE", u"\uFFFD", false},
    {"F5 lead", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"stray continuation", "\x80", u"\uFFFD", false},
    {"two stray continuations", "\xBF\xBF", u"\uFFFD\uFFFD", false},
    // Overlong forms: C0 and C1 never start a character; after E0 and F0 the
    // second byte's range excludes the overlong values.
    {"overlong slash in two bytes", "\xC0\xAF", u"\uFFFD\uFFFD", false},
    {"overlong in two bytes, C1", "\xC1\xBF", u"\uFFFD\uFFFD", false},
    {"overlong in three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
    {"overlong in four bytes", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    // Surrogates encoded as UTF-8 are not characters.
    {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
    {"encoded low surrogate", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD", false},
    {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF", true},
    {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    // A sequence cut short is one U+FFFD, and the byte that cut it is read
    // afresh.
    {"cut two-byte at the end", "\xC3", u"\uFFFD", false},
    {"cut three-byte at the end", "\xE3\x83", u"\uFFFD", false},
    {"cut four-byte at the end", "\xF0\x9F\x94", u"\uFFFD", false},
    {"cut three-byte before text",
     "a\xE3\x83"
     "b",
     u"a\uFFFDb", false},
    {"cut four-byte before text",
     "\xF0\x9F\x94"
     "a",
     u"\uFFFDa", false},
    {"cut sequence before a whole one", "\xE3\x83\xC3\xA9", u"\uFFFD\u00E9", false},
    {"cut sequence before another lead", "\xF0\x9F\xF0\x9F\x94\x94", u"\uFFFD\U0001F514", false},
};

TEST(TextConversionTest, Utf8ToUtf16ReplacesEachMalformedSequenceOnce) {
    for (const auto& c : kUtf8Cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.utf8));
        const std::u16string utf16 = platform::Utf8ToUtf16(c.utf8);
        EXPECT_EQ(Hex(utf16), Hex(c.utf16));
        EXPECT_EQ(platform::IsValidUtf8(c.utf8), c.valid);
        // What was valid comes back byte for byte.
        if (c.valid) {
            // Only valid input can make the trip back: a malformed FE has become U+FFFD and would
            // return as EF BF BD.
            EXPECT_EQ(Hex(platform::Utf16ToUtf8(utf16)), Hex(c.utf8));
        }
    }
}

// codePoints is both the expected result of decoding utf16 and the input for encoding to utf8, so
// each step is also checked apart from the direct conversion.
struct Utf16Case {
    const char* name;
    std::u16string utf16;
    std::u32string codePoints;
    std::string utf8;
};

const Utf16Case kUtf16Cases[] = {
    {"empty", u"", U"", ""},
    {"basic plane", u"\u00E9t\u30D6", U"\u00E9t\u30D6", "\xC3\xA9t\xE3\x83\x96"},
    {"astral pair", u"\U0001F514", U"\U0001F514", "\xF0\x9F\x94\x94"},
    {"largest pair", u"\U0010FFFF", U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    {"lone high", std::u16string(1, char16_t(0xD800)), U"\uFFFD", "\xEF\xBF\xBD"},
    {"lone low", std::u16string(1, char16_t(0xDC00)), U"\uFFFD", "\xEF\xBF\xBD"},
    {"high at the end", std::u16string{u'a', char16_t(0xDBFF)}, U"a\uFFFD", "a\xEF\xBF\xBD"},
    {"high before text", std::u16string{char16_t(0xD83D), u'b'}, U"\uFFFDb",
     "\xEF\xBF\xBD"
     "b"},
    {"low before high", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, U"\uFFFD\uFFFD",
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"two highs, then a low", std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, U"\uFFFD\U00010000",
     "\xEF\xBF\xBD\xF0\x90\x80\x80"},
};

TEST(TextConversionTest, Utf16ReplacesLoneSurrogatesAndJoinsPairs) {
    for (const auto& c : kUtf16Cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.utf16));
        EXPECT_EQ(Hex(platform::Utf16ToUtf8(c.utf16)), Hex(c.utf8));
        // Hex has no overload for UTF-32, so this compares directly, and a failure shows the input
        // only through the trace.
        EXPECT_TRUE(platform::Utf16ToCodePoints(c.utf16) == c.codePoints);
        EXPECT_EQ(Hex(platform::CodePointsToUtf8(c.codePoints)), Hex(c.utf8));
        // Whatever went in, what comes out is valid UTF-8.
        EXPECT_TRUE(platform::IsValidUtf8(platform::Utf16ToUtf8(c.utf16)));
    }
}

TEST(TextConversionTest, CodePointsThatAreNotCharactersBecomeReplacements) {
    // The values sit on both sides of the places where the encoding changes: 7F takes one byte and
    // 80 takes two (C2 80), 7FF two and 800 three. D7FF and E000 enclose the surrogates, and
    // 10FFFF is the last code point. Zero needs an explicit length, since a plain literal would
    // end at the NUL and be empty.
    static const struct {
        char32_t codePoint;
        std::string utf8;
    } cases[] = {
        {0x0, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // The cast makes the trace print the code point as a decimal number.
        SCOPED_TRACE(static_cast<unsigned long>(c.codePoint));
        EXPECT_EQ(Hex(platform::CodePointsToUtf8(std::u32string(1, c.codePoint))), Hex(c.utf8));
    }
}

TEST(TextConversionTest, Utf8AndUtf16RoundTrip) {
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
    // Two replacements here but one for E3 83 below: C0 can't start a character, so AF is judged
    // separately, whereas E3 83 is the proper beginning of a three-byte character and counts as
    // one cut sequence.
    EXPECT_EQ(platform::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xE3\x83"), u"\uFFFD");
}

}  // namespace
