// The language file: its name, reading a section through the platform's
// profile reader, and the pieces of the entry grammar.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "langres/LangFile.h"
#include "langres/LangResult.h"
#include "tests/langres/LangTestSupport.h"

namespace {

// The file of a language is "%04X.DAT", upper-case and zero-padded.
TEST(LangFileName, FollowsTheIdentifierInUpperCaseHex) {
    // Four digits are the least, not the most: 0x12345 keeps its five. A negative identifier is
    // written by its 32-bit pattern, so -1 gives FFFFFFFF and no minus sign.
    static const struct {
        int32_t langId;
        const char16_t* name;
    } cases[] = {
        {0x0409, u"0409.DAT"}, {0x0411, u"0411.DAT"},   {0x0C0A, u"0C0A.DAT"}, {0x0007, u"0007.DAT"},
        {0x0, u"0000.DAT"},    {0x12345, u"12345.DAT"}, {-1, u"FFFFFFFF.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(LangFileName(c.langId), c.name) << c.langId;
}

// The path is the directory as given, one backslash and the name.
TEST(LangFilePath, JoinsWithOneBackslashAndLeavesTheDirectoryAlone) {
    // A separator at the directory's end is neither removed nor merged, and an empty directory
    // still gets the backslash.
    EXPECT_EQ(LangFilePath(u"/opt/lang", 0x0409), u"/opt/lang\\0409.DAT");
    EXPECT_EQ(LangFilePath(u"/opt/lang/", 0x0411), u"/opt/lang/\\0411.DAT");
    EXPECT_EQ(LangFilePath(u"C:\\Lang\\", 0x0C0A), u"C:\\Lang\\\\0C0A.DAT");
    EXPECT_EQ(LangFilePath(u"", 0x0409), u"\\0409.DAT");
}

// The whole part must be digits, or "0x" or "0X" followed by hex digits; a sign, a space or a
// second prefix makes it invalid. "0x" alone is valid and gives 0, while an empty part is invalid.
// Values beyond the range stop at INT32_MAX and do not wrap, so 0xFFFFFFFF gives 2147483647 and
// not -1, and a valid number is never negative.
TEST(ParseNumber, AcceptsDecimalAndLeadingHexOnly) {
    static const struct {
        const char16_t* part;
        bool valid;
        int32_t value;
    } cases[] = {
        {u"12", true, 12},
        {u"0", true, 0},
        {u"007", true, 7},
        {u"0x1F", true, 31},
        {u"0X1f", true, 31},
        {u"0xabcdef", true, 0xABCDEF},
        {u"0x", true, 0},
        {u"0X", true, 0},
        {u"2147483647", true, INT32_MAX},
        {u"2147483648", true, INT32_MAX},
        {u"99999999999", true, INT32_MAX},
        {u"0xFFFFFFFF", true, INT32_MAX},
        {u"0x80000000", true, INT32_MAX},
        {u"0x7FFFFFFF", true, INT32_MAX},
        {u"-1", false, 0},
        {u"+5", false, 0},
        {u" 5", false, 0},
        {u"5 ", false, 0},
        {u"1A", false, 0},
        {u"12h", false, 0},
        {u"00x1", false, 0},
        {u"0x0x1", false, 0},
        {u"x0", false, 0},
        {u"0xG", false, 0},
        {u"0x 1", false, 0},
        {u"", false, 0},
        {u"\uFF11", false, 0},  // a full-width digit is not a digit
    };
    for (const auto& c : cases) {
        int32_t value = 12345;  // must stay when the part is invalid
        const int result = ParseNumber(c.part, &value);
        EXPECT_EQ(result, c.valid ? 1 : 0) << U8(c.part);
        EXPECT_EQ(value, c.valid ? c.value : 12345) << U8(c.part);
    }
    // Without a place for the value, even a valid number is reported as invalid.
    EXPECT_EQ(ParseNumber(u"5", nullptr), 0);
}

// The result is 1 only if both key and value have text. The pieces are written in either case:
// "=x" gives 0 with the value "x", and an entry without "=" goes whole into the key. Spaces around
// the "=" belong to the pieces.
TEST(SplitKeyValue, SplitsAtTheFirstEquals) {
    static const struct {
        const char16_t* entry;
        int result;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"IDC_1004=When error occur:", 1, u"IDC_1004", u"When error occur:"},
        {u"7=a=b", 1, u"7", u"a=b"},
        {u"k= v ", 1, u"k", u" v "},
        {u"=x", 0, u"", u"x"},
        {u"x=", 0, u"x", u""},
        {u"==", 0, u"", u"="},
        {u"no equals here", 0, u"no equals here", u""},
    };
    for (const auto& c : cases) {
        // Both start with old text, so the empty results in the table prove that the call
        // overwrites what was there.
        std::u16string key = u"old";
        std::u16string value = u"old";
        EXPECT_EQ(SplitKeyValue(c.entry, &key, &value), c.result) << U8(c.entry);
        EXPECT_EQ(key, c.key) << U8(c.entry);
        EXPECT_EQ(value, c.value) << U8(c.entry);
    }
    std::u16string key;
    EXPECT_EQ(SplitKeyValue(u"a=b", &key, nullptr), 0);
}

// The number of parts is the number of separators found plus one, so even an empty text gives one
// empty part. The search goes on behind each match: in "a|||b" the first two bars separate and the
// third begins the second part.
TEST(SplitString, SplitsLeftToRightWithoutOverlapAndKeepsEmptyParts) {
    static const struct {
        const char16_t* text;
        const char16_t* separator;
        std::vector<std::u16string> parts;
    } cases[] = {
        {u"a", u"||", {u"a"}},
        {u"a||b", u"||", {u"a", u"b"}},
        {u"Value||", u"||", {u"Value", u""}},
        {u"a|||b", u"||", {u"a", u"|b"}},
        {u"a|b", u"||", {u"a|b"}},
        {u"||", u"||", {u"", u""}},
        {u"a||||b", u"||", {u"a", u"", u"b"}},
        {u"", u"||", {u""}},
        {u"IDC_1004", u"_", {u"IDC", u"1004"}},
        {u"A_B_0x3E9", u"_", {u"A", u"B", u"0x3E9"}},
        {u"X_", u"_", {u"X", u""}},
        {u"12", u"_", {u"12"}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> parts;
        EXPECT_EQ(SplitString(c.text, &parts, c.separator), static_cast<int>(c.parts.size())) << U8(c.text);
        EXPECT_EQ(parts, c.parts) << U8(c.text);
    }
}

// The result is the size of the whole array: one element from before and two new ones give 3. A
// caller that starts with an empty array gets the number of parts.
TEST(SplitString, AppendsBehindWhatTheArrayHolds) {
    std::vector<std::u16string> parts{u"key"};
    EXPECT_EQ(SplitString(u"t||1", &parts, u"||"), 3);
    EXPECT_EQ(parts, (std::vector<std::u16string>{u"key", u"t", u"1"}));
}

TEST(SplitString, RefusesMissingArguments) {
    std::vector<std::u16string> parts;
    EXPECT_EQ(SplitString(static_cast<const char16_t*>(nullptr), &parts, u"||"), kLangBadArgument);
    EXPECT_EQ(SplitString(u"a", nullptr, u"||"), kLangBadArgument);
    EXPECT_EQ(SplitString(u"a", &parts, u""), kLangBadArgument);
    EXPECT_EQ(SplitString(u"a", &parts, static_cast<const char16_t*>(nullptr)), kLangBadArgument);
    // A refused call leaves the array as it was.
    EXPECT_TRUE(parts.empty());
}

// A backslash can't be escaped: in a\\n the first one stays, and the second forms a line break
// with the "n". A line break becomes the two characters CR LF. Other letters after a backslash,
// capital N and T included, leave the text unchanged.
TEST(RewriteEscapes, RewritesNewlineThenTabAndNothingElse) {
    static const struct {
        const char16_t* text;
        const char16_t* result;
    } cases[] = {
        {u"Line one\\nLine two", u"Line one\r\nLine two"},
        {u"a\\\\n", u"a\\\r\n"},
        {u"a\\tb", u"a\tb"},
        {u"\\n\\t", u"\r\n\t"},
        {u"C:\\x\\y", u"C:\\x\\y"},
        {u"end\\", u"end\\"},
        {u"\\N and \\T", u"\\N and \\T"},
        {u"plain", u"plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteEscapes(c.text), c.result) << U8(c.text);
}

// Copies each entry, because the view handed to the callback points into the section's buffer. The
// size is passed separately so that a test can stop the walk before the end of the text.
std::vector<std::u16string> Walk(const std::u16string& section, size_t size) {
    std::vector<std::u16string> entries;
    WalkSectionEntries(section.data(), size, [&](std::u16string_view entry) { entries.emplace_back(entry); });
    return entries;
}

// Every entry ends at its own NUL however long it is: a long entry is seen
// once and the entry after it is seen next.
TEST(WalkSectionEntries, LongEntriesEndAtTheirOwnNul) {
    for (size_t length : {2047u, 2048u, 2049u, 2050u, 3000u, 70000u}) {
        // "1=" takes two characters, so the entry has exactly the given length, on both sides of
        // 2048.
        const std::u16string longEntry = u"1=" + std::u16string(length - 2, u'x');
        const std::u16string section = SectionText({longEntry, u"5=x", u"6=y"});
        // SectionText ends with the section's final NUL. It is left out of the size, as the reader
        // leaves it out of its count.
        const auto entries = Walk(section, section.size() - 1);
        ASSERT_EQ(entries.size(), 3u) << length;
        EXPECT_EQ(entries[0].size(), length);
        EXPECT_EQ(entries[1], u"5=x");
        EXPECT_EQ(entries[2], u"6=y");
    }
}

TEST(WalkSectionEntries, StopsAtAnEmptyEntryOrAtTheSize) {
    // "c=3" stands behind the empty entry that ends the section. It must not be seen, although the
    // size covers it.
    const std::u16string section = SectionText({u"a=1", u"b=2"}) + u"c=3" + u'\0' + u'\0';
    EXPECT_EQ(Walk(section, section.size()), (std::vector<std::u16string>{u"a=1", u"b=2"}));
    // The size the reader gave bounds the walk even without a final NUL.
    const std::u16string text(u"a=1\0b=2", 7);  // no NUL at the end
    // A size of 7 ends right after "b=2", which counts as whole without a NUL. A size of 5 reaches
    // only the "b", and the walk hands over that piece without reading on.
    EXPECT_EQ(Walk(text, 7), (std::vector<std::u16string>{u"a=1", u"b=2"}));
    EXPECT_EQ(Walk(text, 5), (std::vector<std::u16string>{u"a=1", u"b"}));
    EXPECT_TRUE(Walk(text, 0).empty());
    // A null buffer is not read, whatever the size says.
    WalkSectionEntries(nullptr, 10, [](std::u16string_view) { ADD_FAILURE() << "no entries in no buffer"; });
}

// Gives each test its own directory, and a file in it that ReadSection can open.
class ReadSectionTest : public ::testing::Test {
protected:
    // Every call writes the same file name, so a test that calls it in a loop relies on
    // ReadSection seeing the newest text. The path comes back in UTF-16, the form ReadSection
    // takes.
    std::u16string Write(const std::string& text) { return U16(dir.WriteUtf16("0409.DAT", text).string()); }

    TempLangDir dir;
};

TEST_F(ReadSectionTest, RefusesMissingArguments) {
    const std::u16string path = Write("[S]\na=1\n");
    // The value 99 shows that a refused call sets the size to 0 when it is given one.
    size_t size = 99;
    std::unique_ptr<char16_t[]> buffer;
    EXPECT_EQ(ReadSection(u"", path.c_str(), &size, &buffer), kLangBadArgument);
    EXPECT_EQ(ReadSection(nullptr, path.c_str(), &size, &buffer), kLangBadArgument);
    EXPECT_EQ(ReadSection(u"S", u"", &size, &buffer), kLangBadArgument);
    EXPECT_EQ(ReadSection(u"S", nullptr, &size, &buffer), kLangBadArgument);
    EXPECT_EQ(ReadSection(u"S", path.c_str(), nullptr, &buffer), kLangBadArgument);
    EXPECT_EQ(ReadSection(u"S", path.c_str(), &size, nullptr), kLangBadArgument);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(buffer);
}

TEST_F(ReadSectionTest, MissingOrEmptySectionOrFileIsNotFound) {
    const std::u16string path = Write("[Empty]\n[Full]\na=1\n");
    // The file is joined with a backslash, as LangFilePath does it, and was never written.
    const std::u16string nowhere = dir.Dir16() + u"\\0411.DAT";
    for (auto [section, file] : {std::pair{u"Empty", path}, {u"Absent", path}, {u"Full", nowhere}}) {
        size_t size = 99;
        // The buffer starts out filled, so the check below proves that a failed read releases it
        // and hands back none. An empty section, an absent one and a missing file can't be told
        // apart by the caller.
        std::unique_ptr<char16_t[]> buffer(new char16_t[1]);
        EXPECT_EQ(ReadSection(section, file.c_str(), &size, &buffer), kLangNotFound) << U8(section);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(buffer);
    }
}

TEST_F(ReadSectionTest, ReadsEntriesWithTheirNuls) {
    const std::u16string path = Write("; comment\n[Other]\nz=9\n[Texts]\nIDC_1004=When error occur:\n7=a=b\n");
    size_t size = 0;
    std::unique_ptr<char16_t[]> buffer;
    ASSERT_EQ(ReadSection(u"Texts", path.c_str(), &size, &buffer), kLangOk);
    const std::u16string expected = SectionText({u"IDC_1004=When error occur:", u"7=a=b"});
    // The size counts each entry's NUL but not the final one: 26 + 1 and 5 + 1 characters give 33.
    // The buffer holds one character more, so reading at the index of the size is allowed.
    ASSERT_EQ(size, expected.size() - 1);
    EXPECT_EQ(std::u16string(buffer.get(), size + 1), expected);
}

// A section longer than the first buffer is read whole, also when its
// length falls right at the points where the buffer is too small or grows
// (the reader signals a cut with size - 2).
TEST_F(ReadSectionTest, SectionLongerThanTheFirstBufferIsReadWhole) {
    // One entry of `total` - 1 characters and its NUL.
    for (size_t total : {517u, 518u, 519u, 520u, 521u, 777u, 778u, 779u, 1038u, 8190u, 8192u, 8193u, 20000u}) {
        // Three characters are taken by "k=" and the NUL. The first buffer has 520 characters, so
        // a total of 518 fits and yet gives the result size - 2, just as a cut section does. Only
        // a second read with more room can tell the two apart.
        const std::string entry = "k=" + std::string(total - 3, 'v');
        const std::u16string path = Write("[Big]\n" + entry + "\n");
        size_t size = 0;
        std::unique_ptr<char16_t[]> buffer;
        ASSERT_EQ(ReadSection(u"Big", path.c_str(), &size, &buffer), kLangOk) << total;
        ASSERT_EQ(size, total) << total;
        EXPECT_EQ(std::u16string(buffer.get(), size), U16(entry) + u'\0') << total;
        EXPECT_EQ(buffer[size], u'\0');
    }
    // Many short entries, in file order.
    for (size_t count : {47u, 48u, 100u, 5000u}) {
        // Lengths vary with the number: for 100 entries, ten of 9 and ninety of 11 characters with
        // their NULs make 1080, more than twice the first buffer. A cut in the middle of an entry
        // would show as a wrong text.
        std::string file = "[Big]\n";
        std::u16string expected;
        for (size_t n = 0; n < count; ++n) {
            const std::string entry = std::to_string(n) + "=text " + std::to_string(n);
            file += entry + "\n";
            expected += U16(entry) + u'\0';
        }
        const std::u16string path = Write(file);
        size_t size = 0;
        std::unique_ptr<char16_t[]> buffer;
        ASSERT_EQ(ReadSection(u"Big", path.c_str(), &size, &buffer), kLangOk) << count;
        ASSERT_EQ(size, expected.size()) << count;
        EXPECT_EQ(std::u16string(buffer.get(), size), expected) << count;
    }
}

}  // namespace
