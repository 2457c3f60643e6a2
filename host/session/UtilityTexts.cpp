// Loads the utility's own texts from the language files, with English built in as the fallback.
#include "host/session/UtilityTexts.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

constexpr size_t kTextCount = std::size(kUtilityTexts);

// The enumerators and the table come from one list, so their orders agree.
constexpr bool TableFollowsTheEnum() {
    for (size_t i = 0; i < kTextCount; ++i)
        if (static_cast<size_t>(kUtilityTexts[i].id) != i) return false;
    return true;
}
static_assert(TableFollowsTheEnum());

// The largest section the reader is given room for; the utility's texts take
// a few kilobytes in any language.
constexpr DWORD kSectionChars = 64 * 1024;

const UtilityTextInfo* FindKey(std::string_view key) {
    for (const UtilityTextInfo& info : kUtilityTexts)
        if (info.key == key) return &info;
    return nullptr;
}

// "\n" (a backslash and an n, as the file holds it) is a line break.
std::string Unescape(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string PlaceholderList(unsigned set) {
    std::string list;
    for (int n = 1; n <= 9; ++n) {
        if (!(set & (1u << (n - 1)))) continue;
        if (!list.empty()) list += " ";
        list += "{" + std::to_string(n) + "}";
    }
    return list.empty() ? std::string("none") : list;
}

// What the loader does with one section; `texts` may be null (checking only).
void Apply(const std::vector<UtilityTextEntry>& entries, std::vector<std::string>* texts, size_t* translated,
           std::vector<UtilityTextFinding>* findings) {
    std::vector<bool> seen(kTextCount, false);
    auto note = [&](UtilityTextFinding::Kind kind, std::string key, std::string detail) {
        if (findings) findings->push_back({kind, std::move(key), std::move(detail)});
    };
    for (const UtilityTextEntry& entry : entries) {
        const std::string key = platform::Utf16ToUtf8(entry.key);
        const UtilityTextInfo* info = FindKey(key);
        if (!info) {
            note(UtilityTextFinding::Kind::kUnknownKey, key,
                 "the utility has no text " + key + "; the entry is ignored");
            continue;
        }
        const size_t index = static_cast<size_t>(info->id);
        if (seen[index]) {
            note(UtilityTextFinding::Kind::kDuplicate, key, key + " is given more than once; only the first counts");
            continue;
        }
        seen[index] = true;
        const std::string value = Unescape(platform::Utf16ToUtf8(entry.value));
        if (value.empty()) {
            note(UtilityTextFinding::Kind::kEmpty, key, key + " is empty; the utility shows the English text");
            continue;
        }
        const unsigned want = PlaceholdersOf(info->english), have = PlaceholdersOf(value);
        if (want != have) {
            note(UtilityTextFinding::Kind::kPlaceholders, key,
                 key + " uses the placeholders " + PlaceholderList(have) + " but must use " + PlaceholderList(want) +
                     ", as the English text does; the utility shows the English text");
            continue;
        }
        if (texts) (*texts)[index] = value;
        if (translated) ++*translated;
    }
    for (size_t i = 0; i < kTextCount; ++i) {
        if (seen[i]) continue;
        const std::string key(kUtilityTexts[i].key);
        note(UtilityTextFinding::Kind::kMissing, key, key + " is missing; the utility shows the English text");
    }
}

std::mutex g_currentMutex;
// Every set of texts ever made current: a reference Current() handed out stays
// valid after a later SetCurrent.
std::vector<std::unique_ptr<const UtilityTexts>>& AllCurrent() {
    static std::vector<std::unique_ptr<const UtilityTexts>> all;
    return all;
}

}  // namespace

unsigned PlaceholdersOf(std::string_view text) {
    unsigned set = 0;
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
            set |= 1u << (text[i + 1] - '1');
    return set;
}

UtilityTexts::UtilityTexts() {
    texts.reserve(kTextCount);
    for (const UtilityTextInfo& info : kUtilityTexts) texts.emplace_back(info.english);
}

UtilityTexts UtilityTexts::FromEntries(const std::vector<UtilityTextEntry>& entries,
                                       std::vector<UtilityTextFinding>* findings) {
    UtilityTexts result;
    Apply(entries, &result.texts, &result.translated, findings);
    return result;
}

std::vector<UtilityTextFinding> CheckUtilityTexts(const std::vector<UtilityTextEntry>& entries) {
    std::vector<UtilityTextFinding> findings;
    Apply(entries, nullptr, nullptr, &findings);
    return findings;
}

namespace {

// The entries of a section as the profile reader returns it: each ended by
// a NUL, the walk ended at an empty one or after `length` characters.
std::vector<UtilityTextEntry> EntriesOfReaderText(std::u16string_view text) {
    std::vector<UtilityTextEntry> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(u'\0', at);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string line(text.substr(at, end - at));
        at = end + 1;
        if (line.empty()) break;
        const size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) {
            entries.push_back({line, u""});
        } else {
            entries.push_back({line.substr(0, eq), line.substr(eq + 1)});
        }
    }
    return entries;
}

}  // namespace

std::vector<UtilityTextEntry> UtilityTexts::ReadSection(const std::u16string& path, bool* present) {
    if (present) *present = false;
    std::vector<char16_t> buffer(kSectionChars, u'\0');
    const std::u16string section(kUtilityTextSection);
    const DWORD length = GetPrivateProfileSectionW(section.c_str(), buffer.data(), kSectionChars, path.c_str());
    // A found section ends in two NULs even when empty; one not found gives
    // two NULs at the start as well, so an empty one reads as missing too.
    if (present) *present = length > 0;
    return EntriesOfReaderText(std::u16string_view(buffer.data(), length));
}

std::vector<UtilityTextEntry> UtilityTexts::EntriesOf(const std::vector<std::u16string>& lines) {
    // What ReadSection's buffer would hold: the reader cuts a longer section
    // to the buffer's size less two characters.
    std::u16string text;
    for (const std::u16string& line : lines) {
        text.append(line).push_back(u'\0');
        if (text.size() >= kSectionChars - 2) {
            text.resize(kSectionChars - 2);
            break;
        }
    }
    return EntriesOfReaderText(text);
}

UtilityTexts UtilityTexts::Load(const std::u16string& languageDir, uint32_t languageId) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X.DAT", static_cast<unsigned>(languageId & 0xFFFF));
    std::u16string path = languageDir;
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    path += platform::Utf8ToUtf16(name);
    return FromEntries(ReadSection(path));
}

std::string UtilityTexts::Format(UiText id, std::initializer_list<std::string_view> values) const {
    const std::string& text = Get(id);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

const UtilityTexts& UtilityTexts::Current() {
    std::lock_guard lock(g_currentMutex);
    auto& all = AllCurrent();
    if (all.empty()) all.push_back(std::make_unique<const UtilityTexts>());
    return *all.back();
}

void UtilityTexts::SetCurrent(UtilityTexts texts) {
    std::lock_guard lock(g_currentMutex);
    AllCurrent().push_back(std::make_unique<const UtilityTexts>(std::move(texts)));
}

}  // namespace larkspur
