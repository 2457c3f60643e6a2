// The file of a language, one section read through the profile reader, and
// taking an entry apart: key and value parts, numbers, escapes.
#include "langres/LangFile.h"

#include <limits>
#include <new>

#include "langres/LangResult.h"
#include "platform/win32.h"

std::u16string LangCodeText(int32_t langId) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // Formatted as an unsigned value, as "%04X" does with a 32-bit int.
    uint32_t value = static_cast<uint32_t>(langId);
    // Digits come out lowest first, hence the insertion at the front: 0x0409 grows as "9", "09",
    // "409" and is then padded to "0409". The loop body runs at least once, so 0 gives "0000".
    std::u16string hex;
    do {
        hex.insert(hex.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (hex.size() < 4) hex.insert(hex.begin(), u'0');
    return hex;
}

std::u16string LangFileName(int32_t langId) { return LangCodeText(langId) + u".DAT"; }

std::u16string LangFilePath(std::u16string_view directory, int32_t langId) {
    std::u16string path(directory);
    path += u'\\';
    path += LangFileName(langId);
    return path;
}

int ReadSection(const char16_t* section, const char16_t* path, size_t* size, std::unique_ptr<char16_t[]>* buffer) {
    if (size == nullptr || buffer == nullptr) return kLangBadArgument;
    *size = 0;
    // Both outputs are cleared before the names are checked, so a failed call leaves no earlier
    // section behind.
    buffer->reset();
    if (section == nullptr || section[0] == u'\0' || path == nullptr || path[0] == u'\0') return kLangBadArgument;

    uint32_t capacity = kSectionFirstBufferChars;
    for (;;) {
        std::unique_ptr<char16_t[]> chars(new (std::nothrow) char16_t[capacity]());
        if (!chars) return kLangOutOfMemory;
        // With 520 characters of room, an answer of 517 is accepted, while 518 means a cut section
        // and leads to a retry with 780.
        const DWORD read = GetPrivateProfileSectionW(section, chars.get(), capacity, path);
        if (read == 0) return kLangNotFound;
        // The reader answers size - 2 when the section did not fit; anything
        // larger would be a reader fault, and is read again the same way
        // rather than trusted.
        if (read < capacity - 2) {
            *size = read;
            *buffer = std::move(chars);
            return kLangOk;
        }
        // The reader cut the section to fit: ask again with more room.
        const uint32_t step = capacity < kSectionLinearGrowthLimit ? kSectionGrowthChars : capacity;
        // The step is at most the capacity itself, so this bound keeps the addition from wrapping
        // round 32 bits. Capacities run 520, 780 and so on up to 2080, then 4160.
        if (capacity > std::numeric_limits<uint32_t>::max() / 2) return kLangOutOfMemory;
        capacity += step;
    }
}

int SplitKeyValue(std::u16string_view entry, std::u16string* key, std::u16string* value) {
    if (key == nullptr || value == nullptr) return 0;
    // Later equals signs stay in the value: "A_1=x=y" gives "A_1" and "x=y".
    const size_t equals = entry.find(u'=');
    if (equals == std::u16string_view::npos) {
        key->assign(entry);
        value->clear();
        return 0;
    }
    key->assign(entry.substr(0, equals));
    value->assign(entry.substr(equals + 1));
    return !key->empty() && !value->empty() ? 1 : 0;
}

int SplitString(std::u16string_view text, std::vector<std::u16string>* array, std::u16string_view separator) {
    if (array == nullptr || separator.empty()) return kLangBadArgument;
    size_t pos = 0;
    for (;;) {
        // Searching resumes right after each separator, so with "||" the text "a||||b" gives "a",
        // "" and "b", and "a|||b" gives "a" and "|b".
        const size_t next = text.find(separator, pos);
        if (next == std::u16string_view::npos) {
            array->emplace_back(text.substr(pos));
            break;
        }
        array->emplace_back(text.substr(pos, next - pos));
        pos = next + separator.size();
    }
    return static_cast<int>(array->size());
}

int SplitString(const char16_t* text, std::vector<std::u16string>* array, const char16_t* separator) {
    if (text == nullptr || separator == nullptr) return kLangBadArgument;
    return SplitString(std::u16string_view(text), array, std::u16string_view(separator));
}

namespace {

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(char16_t c) { return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

int ParseNumber(std::u16string_view part, int32_t* value) {
    if (value == nullptr || part.empty()) return 0;
    // "0x" anywhere makes the part hexadecimal, and the digit check then
    // starts at the third character; so only a leading 0x or 0X can pass.
    const bool hex = part.find(u"0x") != std::u16string_view::npos || part.find(u"0X") != std::u16string_view::npos;
    if (hex) {
        for (size_t i = 2; i < part.size(); ++i)
            if (!IsHexDigit(part[i])) return 0;
    } else {
        for (char16_t c : part)
            if (!IsDecimalDigit(c)) return 0;
    }
    // A view need not end in a NUL, which wcstol requires, so the part is copied first. The
    // explicit base makes "010" ten, not octal eight.
    const std::u16string terminated(part);
    const LONG converted = wcstol(terminated.c_str(), nullptr, hex ? 16 : 10);
    // LONG is 32 bits wide; the clamp to 2147483647 is the conversion's own.
    *value = static_cast<int32_t>(converted);
    return 1;
}

std::u16string RewriteEscapes(std::u16string_view text) {
    std::u16string lines;
    lines.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            lines += u"\r\n";
            ++i;
        } else {
            lines += text[i];
        }
    }
    // The second pass reads the first one's output; the inserted CR LF holds no backslash, so it
    // cannot create a new tab escape. A doubled backslash protects nothing: the second one still
    // pairs with a following n or t.
    std::u16string result;
    result.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == u'\\' && i + 1 < lines.size() && lines[i + 1] == u't') {
            result += u'\t';
            ++i;
        } else {
            result += lines[i];
        }
    }
    return result;
}
