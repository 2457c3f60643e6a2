// The profile-section reader: every rule of its grammar in every encoding,
// the result at and around the truncation boundary, the nameless section,
// and PathFileExistsW. Written against win32.h alone, so that they run on
// our layer and on the system's Win32 (under Wine) alike; the tests of what
// is our own (a file without a byte-order mark read as UTF-8, where Windows
// reads its ANSI code page; the file cache; the parser itself) are at the
// end, for our layer only.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WineDiffers.h"
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProfileReader.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#endif

namespace {

using Entries = std::vector<std::u16string>;

// Lines end in a mix of CRLF, LF and CR; the last has no newline.
const std::u16string kSample = std::u16string(
                                   u"; a comment before everything\r\n"
                                   u"orphan = before header\n"
                                   u"\r\n"
                                   u"  [ First ]  trailing text\r"
                                   u"key1 = value one \t\n"
                                   u" key2=value=two\r\n"
                                   u"#hash=data\n"
                                   u"   ; indented comment\n"
                                   u"quote=\"a;b\" \\x\n"
                                   u"\v\f\n"
                                   u"[first]\n"
                                   u"dup=from the second First\n"
                                   u"[Second]\r\n"
                                   u"k=1\r\n"
                                   u"k=2\r\n"
                                   u" =empty key\n"
                                   u"empty value=\n"
                                   u"  bare line  \n"
                                   u"[bracket without close\n"
                                   u"[Empty]\n"
                                   u"; only a comment\n"
                                   u"[Third] ; x ] y\n"
                                   u"a\tb = c\n"
                                   u"[Nul]\n"
                                   u"na") +
                               std::u16string(1, u'\0') + u"me = val" + std::u16string(1, u'\0') + u"ue\n" +
                               u"[\u30D6\u30B6\u30FC]\n"
                               u"\u30AD\u30FC=\u5024\U0001F514";

const struct {
    const char16_t* section;
    bool found;
    Entries entries;
} kSections[] = {
    {u"", true, {u"orphan=before header"}},
    {u"First", true, {u"key1=value one", u"key2=value=two", u"#hash=data", u"quote=\"a;b\" \\x"}},
    {u"FIRST", true, {u"key1=value one", u"key2=value=two", u"#hash=data", u"quote=\"a;b\" \\x"}},
    {u" First ", false, {}},
    {u"Second", true, {u"k=1", u"k=2", u"=empty key", u"empty value=", u"bare line", u"[bracket without close"}},
    {u"Empty", true, {}},
    {u"Third] ; x", true, {u"a\tb=c"}},  // the name runs to the last "]"
    {u"Third", false, {}},
    {u"Nul", true, {u"na=val"}},
    {u"\u30D6\u30B6\u30FC", true, {u"\u30AD\u30FC=\u5024\U0001F514"}},
    {u"Missing", false, {}},
};

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

// UTF-16 to UTF-8, for writing the sample (no malformed text in it).
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Printable ASCII for labels.
std::string Label(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

std::string Encode(const std::u16string& text, Encoding e) {
    std::string out;
    switch (e) {
        case Encoding::Utf8Bom:
            out = "\xEF\xBB\xBF";
            [[fallthrough]];
        case Encoding::Utf8:
            return out + ToUtf8(text);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            bool le = e == Encoding::Utf16Le;
            out = le ? "\xFF\xFE" : "\xFE\xFF";
            for (char16_t c : text) {
                char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                out += le ? lo : hi;
                out += le ? hi : lo;
            }
            return out;
        }
    }
    return out;
}

// A path as the platform takes it.
std::u16string Wide(const std::filesystem::path& path) { return path.u16string(); }

// The full result for a section as the reader promises it: entries with their
// NULs, then one more NUL.
std::u16string FullResult(const Entries& entries) {
    std::u16string full;
    for (const auto& e : entries) {
        full += e;
        full += u'\0';
    }
    full += u'\0';
    return full;
}

class ProfileTest : public ::testing::TestWithParam<Encoding> {
protected:
    const testsupport::TempFolder dir{"platform-profile"};
};

// Every section of the sample, in every encoding, read with room to spare.
TEST_P(ProfileTest, SectionsFollowTheGrammar) {
    std::u16string file = Wide(dir.Write("sample.dat", Encode(kSample, GetParam())));
    for (const auto& s : kSections) {
        std::u16string buffer(512, u'#');
        DWORD n = GetPrivateProfileSectionW(s.section, buffer.data(), 512, file.c_str());
        std::string label = Label(s.section);
        if (!s.found) {
            EXPECT_EQ(n, 0u) << label;
            EXPECT_EQ(buffer[0], u'\0') << label;
            EXPECT_EQ(buffer[1], u'\0') << label;
            continue;
        }
        std::u16string full = FullResult(s.entries);
        EXPECT_EQ(n, full.size() - 1) << label;
        EXPECT_EQ(buffer.substr(0, full.size()), full) << label;
        if (s.entries.empty()) {
            EXPECT_EQ(buffer[1], u'#') << label;  // one NUL only
        }
    }
}

// At and around the boundary: sizes L + 2 and up hold everything; below, the
// first size - 2 characters and two NULs; under 2, nothing is written.
TEST_P(ProfileTest, TruncationAtAndAroundTheBoundary) {
    std::u16string file = Wide(dir.Write("sample.dat", Encode(kSample, GetParam())));
    const Entries& entries = kSections[4].entries;  // Second
    std::u16string full = FullResult(entries);
    const DWORD L = static_cast<DWORD>(full.size() - 1);
    for (DWORD size = 0; size <= L + 4; ++size) {
        std::u16string buffer(L + 8, u'#');
        DWORD n = GetPrivateProfileSectionW(u"Second", buffer.data(), size, file.c_str());
        if (size < 2) {
            WINE_DIFFERS(
                "Wine writes a NUL into a buffer of fewer than 2 characters, even of none, and answers "
                "nSize - 2 wrapped round; nothing may be written beyond the nSize characters given") {
                EXPECT_EQ(n, 0u) << size;
                EXPECT_EQ(buffer[0], u'#') << size;
            }
        } else if (size >= L + 2) {
            EXPECT_EQ(n, L) << size;
            EXPECT_EQ(buffer.substr(0, L + 1), full) << size;
            EXPECT_EQ(buffer[L + 1], u'#') << size;
        } else {
            EXPECT_EQ(n, size - 2) << size;
            EXPECT_EQ(buffer.substr(0, size - 2), full.substr(0, size - 2)) << size;
            EXPECT_EQ(buffer[size - 2], u'\0') << size;
            // A cut that falls at the start of an entry (the kept text is
            // empty or ends with an entry's own NUL).
            const bool cutAtEntryStart = size == 2 || full[size - 3] == u'\0';
            if (cutAtEntryStart) {
                WINE_DIFFERS(
                    "Wine ends the text with one NUL, not two, when the cut falls at the start of an "
                    "entry; the system's section reader ends a cut result with two") {
                    EXPECT_EQ(buffer[size - 1], u'\0') << size;
                }
            } else {
                EXPECT_EQ(buffer[size - 1], u'\0') << size;
            }
            EXPECT_EQ(buffer[size], u'#') << size;
        }
    }
    // The three sizes spelled out: L + 2 keeps all, L + 1 loses the last
    // entry's own NUL (the two NULs end it), L cuts into the last entry.
    std::u16string buffer(L + 8, u'#');
    EXPECT_EQ(GetPrivateProfileSectionW(u"Second", buffer.data(), L + 1, file.c_str()), L - 1);
    EXPECT_EQ(buffer.substr(L - 23, 23), std::u16string(u"[bracket without close") + u'\0');
    EXPECT_EQ(GetPrivateProfileSectionW(u"Second", buffer.data(), L, file.c_str()), L - 2);
    EXPECT_EQ(buffer.substr(L - 23, 23), std::u16string(u"[bracket without clos") + u'\0' + u'\0');
}

// A file without a byte-order mark is UTF-8 on our layer only; Windows reads
// it in its ANSI code page.
#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(AllEncodings, ProfileTest,
                         ::testing::Values(Encoding::Utf8Bom, Encoding::Utf16Le, Encoding::Utf16Be));
#else
INSTANTIATE_TEST_SUITE_P(AllEncodings, ProfileTest,
                         ::testing::Values(Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le, Encoding::Utf16Be));
#endif

// Missing and empty files have no sections; a buffer under 2 is not written;
// backslashes separate paths too.
TEST(ProfileReaderTest, MissingEmptyFilesAndPaths) {
    const testsupport::TempFolder dir{"platform-profile"};
    std::u16string empty = Wide(dir.Write("empty.dat", ""));
    std::u16string nothing = Wide(dir.File("none.dat"));
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetPrivateProfileSectionW(u"", buffer, 8, empty.c_str()), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'\0');
    buffer[0] = buffer[1] = u'#';
    EXPECT_EQ(GetPrivateProfileSectionW(u"A", buffer, 8, nothing.c_str()), 0u);
    EXPECT_EQ(buffer[1], u'\0');
    buffer[0] = u'#';
    WINE_DIFFERS(
        "Wine writes a NUL into a buffer of one character and answers nSize - 2 wrapped round; a "
        "buffer under 2 characters is left alone") {
        EXPECT_EQ(GetPrivateProfileSectionW(u"A", buffer, 1, nothing.c_str()), 0u);
        EXPECT_EQ(buffer[0], u'#');
    }

    std::string unix = dir.Write("lang.dat", "[A]\nx=1\n").string();
    std::u16string windowsStyle = Wide(unix);
    for (auto& c : windowsStyle)
        if (c == u'/') c = u'\\';
    EXPECT_EQ(GetPrivateProfileSectionW(u"A", buffer, 8, windowsStyle.c_str()), 4u);
    EXPECT_TRUE(PathFileExistsW(windowsStyle.c_str()));
    EXPECT_TRUE(PathFileExistsW(Wide(dir.Path()).c_str()));
    EXPECT_FALSE(PathFileExistsW(nothing.c_str()));
    EXPECT_FALSE(PathFileExistsW(u""));
    EXPECT_FALSE(PathFileExistsW(nullptr));
}

// The nameless section: in a file of at least one byte it always exists,
// first, holding the lines before the first header (maybe none), so a "[]"
// header further on is never reached. Only an empty file has no sections.
TEST(ProfileReaderTest, TheNamelessSectionComesFirstInEveryFileOfAByteOrMore) {
    const testsupport::TempFolder dir{"platform-profile"};
    const struct {
        const char* bytes;
        bool found;
        Entries entries;
    } cases[] = {
        {"a=1\n[]\nb=2\n", true, {u"a=1"}},
        {"[]\nb=2\n", true, {}},
        {"[ ]\nb=2\n", true, {}},
        {"[x]\ny=1\n[]\nz=2\n", true, {}},
        {"\n", true, {}},
        {"; only a comment\n", true, {}},
        {"", false, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::u16string file = Wide(dir.Write("nameless" + std::to_string(n++) + ".dat", c.bytes));
        std::u16string buffer(64, u'#');
        const DWORD got = GetPrivateProfileSectionW(u"", buffer.data(), 64, file.c_str());
        if (!c.found) {
            EXPECT_EQ(got, 0u);
            EXPECT_EQ(buffer.substr(0, 2), std::u16string(2, u'\0'));
            continue;
        }
        const std::u16string full = FullResult(c.entries);
        EXPECT_EQ(got, full.size() - 1);
        EXPECT_EQ(buffer.substr(0, full.size()), full);
        if (c.entries.empty()) {
            EXPECT_EQ(buffer[1], u'#');  // found and empty: one NUL
        }
    }
    // Sections after the nameless one are read as before.
    const std::u16string file = Wide(dir.Write("after.dat", "[]\nb=2\n[B]\nc=3\n"));
    char16_t buffer[16];
    EXPECT_EQ(GetPrivateProfileSectionW(u"B", buffer, 16, file.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer, 3), u"c=3");
}

// The first of repeated sections wins even when empty, and nothing is
// merged.
TEST(ProfileReaderTest, FirstRepeatedSectionWinsEvenWhenEmpty) {
    const testsupport::TempFolder dir{"platform-profile"};
    const std::u16string file = Wide(dir.Write("repeated.dat", "[A]\n[B]\nb=1\n[a]\nx=2\n[b]\nb=2\n"));
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetPrivateProfileSectionW(u"A", buffer, 8, file.c_str()), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'#');  // found and empty: one NUL
    EXPECT_EQ(GetPrivateProfileSectionW(u"b", buffer, 8, file.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"b=1\0\0", 5));
}

#if !defined(_WIN32)

// ---------------------------------------------------------------------------
// Our layer only: a file without a byte-order mark read as UTF-8, the file
// cache, and the parser on text in memory.
// ---------------------------------------------------------------------------

// Only UTF-8 has malformed sequences: each becomes one U+FFFD.
TEST(ProfileReaderTest, MalformedUtf8BecomesReplacementCharacters) {
    const testsupport::TempFolder dir{"platform-profile"};
    std::u16string file = Wide(dir.Write("bad.dat",
                                         "[Bad]\nx=a\xFF"
                                         "b\xE3\x83\ny=\xC3\xA9\n"));
    char16_t buffer[64];
    DWORD n = GetPrivateProfileSectionW(u"bad", buffer, 64, file.c_str());
    std::u16string got(buffer, n);
    EXPECT_EQ(got, std::u16string(u"x=a\uFFFDb\uFFFD") + u'\0' + u"y=\u00E9" + u'\0');
}

// A file is parsed once and served from memory while its size and time stay;
// a change is seen at the next read.
TEST(ProfileReaderTest, UnchangedFilesAreServedFromMemory) {
    const testsupport::TempFolder dir{"platform-profile"};
    std::string path = dir.Write("cache.dat", "[A]\nx=1\n").string();
    std::u16string file = Wide(path);
    char16_t buffer[32];
    uint64_t before = platform::ProfileParseCount();
    for (int i = 0; i < 5; ++i) GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str());
    EXPECT_EQ(platform::ProfileParseCount(), before + 1);
    std::ofstream(path, std::ios::binary) << "[A]\nx=22\n";
    EXPECT_EQ(GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str()), 5u);
    EXPECT_EQ(std::u16string(buffer, 4), u"x=22");
    EXPECT_EQ(platform::ProfileParseCount(), before + 2);
    // Same size, new time.
    std::ofstream(path, std::ios::binary) << "[A]\nx=33\n";
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str());
    EXPECT_EQ(std::u16string(buffer, 4), u"x=33");
    platform::FlushProfileCache();
    GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str());
    EXPECT_EQ(platform::ProfileParseCount(), before + 4);
}

// A file replaced by rename with one of the same size and the same
// modification time (as within one tick of the file system's clock) is a
// new file: the next read gives its text, every time.
TEST(ProfileReaderTest, AFileReplacedByRenameWithinOneTickIsReadAnew) {
    const testsupport::TempFolder dir{"platform-profile"};
    const std::string path = dir.Write("lang.dat", "[A]\nx=00\n").string();
    const std::u16string file = Wide(path);
    char16_t buffer[32];
    ASSERT_EQ(GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str()), 5u);
    for (int round = 1; round <= 20; ++round) {
        struct stat old {};
        ASSERT_EQ(stat(path.c_str(), &old), 0);
        const std::string text = (round < 10 ? "0" : "") + std::to_string(round);
        const std::string next = dir.Write("lang.dat.new", "[A]\nx=" + text + "\n").string();
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
        ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        ASSERT_EQ(now.st_size, old.st_size);
        ASSERT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
        ASSERT_EQ(GetPrivateProfileSectionW(u"A", buffer, 32, file.c_str()), 5u) << round;
        EXPECT_EQ(std::u16string(buffer, 4), Wide("x=" + text)) << round;
    }
}

// The parser on text in memory: the first of repeated sections wins even when
// empty, and nothing is merged.
TEST(ProfileReaderTest, TheParserKeepsTheFirstOfRepeatedSections) {
    auto sections = platform::ParseProfileText(u"[A]\n[B]\nb=1\n[a]\nx=2\n");
    const platform::ProfileSection* a = platform::FindProfileSection(sections, u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->entries.empty());
    char16_t buffer[8] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(platform::CopyProfileSection(a, buffer, 8), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'#');
}

#endif  // !_WIN32

}  // namespace
