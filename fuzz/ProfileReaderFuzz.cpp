// The profile-section reader (platform/ProfileReader.h) on arbitrary file
// bytes. Checked: the grammar's guarantees about what becomes a section name
// and an entry; that lookup finds the first section of a name ignoring ASCII
// case only; the read result and the NUL rules for every buffer size around
// the truncation boundary, with nothing written past the buffer; that a
// file of at least one byte has the nameless section first; that
// well-formed UTF-8 decodes without loss; and that GetPrivateProfileSectionW
// on the same bytes in a file answers exactly what the in-memory reader does.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/ProfileReader.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

bool HasEdgeBlank(std::u16string_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

bool HasLineBreakOrNul(std::u16string_view s) {
    return s.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void CheckEntries(const platform::ProfileSection& section) {
    FUZZ_CHECK(!HasLineBreakOrNul(section.name), "a section name holds no line break or NUL");
    FUZZ_CHECK(!HasEdgeBlank(section.name), "a section name is trimmed");
    for (const auto& e : section.entries) {
        FUZZ_CHECK(!HasLineBreakOrNul(e), "an entry holds no line break or NUL");
        FUZZ_CHECK(!e.empty(), "an empty entry would end the list early");
        FUZZ_CHECK(e.front() != u';', "a line starting with ';' is a comment");
        const size_t eq = e.find(u'=');
        if (eq == std::u16string::npos) {
            FUZZ_CHECK(!HasEdgeBlank(e), "a bare line is trimmed");
        } else {
            FUZZ_CHECK(!HasEdgeBlank(std::u16string_view(e).substr(0, eq)), "a key is trimmed");
            FUZZ_CHECK(!HasEdgeBlank(std::u16string_view(e).substr(eq + 1)), "a value is trimmed");
        }
        if (e.front() == u'[') FUZZ_CHECK(e.find(u']') == std::u16string::npos, "a '[' line with ']' is a header");
    }
}

// The full result for a section: entries with their NULs, then one more.
std::u16string FullResult(const platform::ProfileSection& section) {
    std::u16string full;
    for (const auto& e : section.entries) {
        full += e;
        full += u'\0';
    }
    return full + u'\0';
}

constexpr char16_t kGuard = 0xBEEF;
constexpr size_t kSlack = 8;

// One read into a buffer of `size` characters, with guards behind it.
void CheckCopy(const platform::ProfileSection* section, DWORD size) {
    std::vector<char16_t> buffer(size + kSlack, kGuard);
    const DWORD n = platform::CopyProfileSection(section, buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i) FUZZ_CHECK(buffer[i] == kGuard, "nothing is written past the buffer");
    if (size < 2) {
        FUZZ_CHECK(n == 0, "a buffer under 2 characters gives 0");
        FUZZ_CHECK(buffer[0] == kGuard, "a buffer under 2 characters is not written");
        return;
    }
    if (!section) {
        FUZZ_CHECK(n == 0 && buffer[0] == 0 && buffer[1] == 0, "a section not found gives 0 and two NULs");
        return;
    }
    const std::u16string full = FullResult(*section);
    const size_t length = full.size() - 1;  // L
    if (section->entries.empty()) {
        FUZZ_CHECK(n == 0 && buffer[0] == 0 && buffer[1] == kGuard, "a section found but empty gives 0 and one NUL");
        return;
    }
    if (size >= length + 2) {
        FUZZ_CHECK(n == length, "with room for L + 2 the result is L");
        FUZZ_CHECK(std::u16string_view(buffer.data(), full.size()) == full, "every entry and its NUL, then a NUL");
        if (full.size() < size) FUZZ_CHECK(buffer[full.size()] == kGuard, "nothing after the final NUL");
    } else {
        FUZZ_CHECK(n == size - 2, "a cut result is size - 2");
        FUZZ_CHECK(std::u16string_view(buffer.data(), size - 2) == std::u16string_view(full).substr(0, size - 2),
                   "a cut result holds the first size - 2 characters");
        FUZZ_CHECK(buffer[size - 2] == 0 && buffer[size - 1] == 0, "a cut result ends with two NULs");
    }
}

// The sizes worth trying: the edges, around the boundary, and one the input
// picks.
std::vector<DWORD> SizesFor(const platform::ProfileSection* section, uint16_t extra) {
    std::vector<DWORD> sizes = {0, 1, 2, 3, 4, extra};
    if (section) {
        const DWORD length = static_cast<DWORD>(FullResult(*section).size() - 1);
        for (DWORD d = 0; d <= 4; ++d) {
            sizes.push_back(length + d);
            if (length >= d) sizes.push_back(length - d);
        }
    }
    return sizes;
}

void CheckFileRead(const std::string& bytes, const std::vector<platform::ProfileSection>& sections,
                   const std::vector<std::u16string>& names) {
    static const std::string path = FuzzScratchFile("profile_reader") + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A file rewritten in place within one tick may keep its identity, so
    // every read here starts from the file.
    platform::FlushProfileCache();
    const std::u16string file = platform::Utf8ToUtf16(path);
    for (const auto& name : names) {
        const platform::ProfileSection* section = platform::FindProfileSection(sections, name);
        const DWORD size = section ? static_cast<DWORD>(FullResult(*section).size() + 1) : 4;
        std::vector<char16_t> fromFile(size + kSlack, kGuard), fromMemory(size + kSlack, kGuard);
        const DWORD a = GetPrivateProfileSectionW(name.c_str(), fromFile.data(), size, file.c_str());
        const DWORD b = platform::CopyProfileSection(section, fromMemory.data(), size);
        FUZZ_CHECK(a == b && fromFile == fromMemory, "the file read answers what the reader in memory does");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint16_t extraSize = in.Word();
    const std::string bytes = in.RestText();

    const std::u16string text = platform::DecodeProfileBytes(bytes);
    const bool bom16 =
        bytes.size() >= 2 && ((static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) ||
                              (static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF));
    if (bom16) {
        FUZZ_CHECK(text.size() == (bytes.size() - 2) / 2, "UTF-16 gives one character per two bytes after the mark");
    } else {
        std::string_view utf8 = bytes;
        if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
        if (platform::IsValidUtf8(utf8))
            FUZZ_CHECK(platform::Utf16ToUtf8(text) == utf8, "well-formed UTF-8 decodes without loss");
        else
            FUZZ_CHECK(text.find(u'\uFFFD') != std::u16string::npos, "a malformed sequence becomes U+FFFD");
    }

    const std::vector<platform::ProfileSection> fromText = platform::ParseProfileText(text);
    const std::vector<platform::ProfileSection> sections = platform::ParseProfileBytes(bytes);
    FUZZ_CHECK(sections.empty() == bytes.empty(), "a file of at least one byte has a section");
    if (!sections.empty())
        FUZZ_CHECK(sections[0].name.empty(), "the nameless section comes first, so a \"[]\" is never reached");
    FUZZ_CHECK(fromText.size() == sections.size() || (text.empty() && fromText.empty()),
               "the bytes' sections are the text's");
    std::vector<std::u16string> names = {u"", u"Missing section"};
    for (const auto& s : sections) {
        CheckEntries(s);
        names.push_back(s.name);
        // The same name in other letter cases finds the same section.
        std::u16string swapped = s.name;
        for (auto& c : swapped) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
            else if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        }
        names.push_back(swapped);
    }
    for (const auto& name : names) {
        const platform::ProfileSection* expected = nullptr;
        for (const auto& s : sections)
            if (SameIgnoringAsciiCase(s.name, name)) {
                expected = &s;
                break;
            }
        const platform::ProfileSection* found = platform::FindProfileSection(sections, name);
        FUZZ_CHECK(found == expected, "the first section whose name matches ignoring ASCII case is found");
        for (DWORD bufferSize : SizesFor(found, extraSize)) CheckCopy(found, bufferSize);
    }
    if (names.size() > 64) names.resize(64);
    CheckFileRead(bytes, sections, names);
    return 0;
}
