// The language file and its entry grammar: naming the file of a language,
// reading one section through the platform's profile reader, and the pieces
// every section parser uses to take an entry apart.
//
// A language file is a profile file named "%04X.DAT" after the Windows
// language identifier (0x0409 -> 0409.DAT, 0x0C0A -> 0C0A.DAT) in a
// directory the host names; its path is the directory, one backslash and the
// name, the directory used exactly as given.
//
// A section as read is a run of entries, each ended by a NUL, the run ended
// by an empty entry. An entry is key "=" value, split at the first "=":
//  - the key's id is the last "_" part of the key (or the whole key) and must
//    be a number; the rest of the key is free for people reading the file;
//  - the value splits at every "||" into parts, left to right without
//    overlap; empty parts count, and what follows the last "||" is a part;
//  - part 1 is the text, taken literally except for the reference to a
//    common text ("]CMN_STR_n", "]CMN_MSG_n", resolved by the holder) and
//    then the rewrites "\n" -> CR LF and "\t" -> tab, in that order; no
//    other escape exists and nothing is trimmed;
//  - later parts are numbers.
// A number is decimal digits only, or 0x / 0X followed by hexadecimal digits
// only (0x alone is 0); no sign or space. Values beyond 2147483647 become
// 2147483647 (the platform's wcstol clamps like Win32's 32-bit long).
//
// Everything here is stateless and may be called from any thread; only
// ReadSection touches the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// "%04X" of the identifier, upper-case hexadecimal: the language code the
// host keeps beside the identifier (0x0409 -> "0409").
std::u16string LangCodeText(int32_t langId);

// "%04X.DAT" of the identifier: LangCodeText and ".DAT".
std::u16string LangFileName(int32_t langId);

// "%s\%04X.DAT": the directory unchanged, one backslash, the file name.
std::u16string LangFilePath(std::u16string_view directory, int32_t langId);

// The first buffer ReadSection offers the profile reader, and how it grows
// when the reader reports that the section did not fit.
inline constexpr uint32_t kSectionFirstBufferChars = 520;
inline constexpr uint32_t kSectionGrowthChars = 260;
// From this size on the buffer doubles instead of growing by 260
// characters: every retry rereads the whole file, so fixed steps would make
// a large section cost time quadratic in its size. Sections of the sizes
// the plug-in's own files have (under 2080 characters) see the 260-character
// steps only.
inline constexpr uint32_t kSectionLinearGrowthLimit = 2080;

// Reads the section `section` of the file `path` into a new zero-filled
// buffer that the caller then owns. On success returns kLangOk, hands over
// the buffer and sets `size` to the characters the reader returned (the
// entries with their NULs, without the final NUL); the buffer always holds
// at least one NUL after them.
// kLangBadArgument: empty or null section or path, or a null out-parameter.
// kLangNotFound: the section is missing or empty (buffer null, size 0).
// kLangOutOfMemory: no memory for the buffer (buffer null, size 0).
int ReadSection(const char16_t* section, const char16_t* path, size_t* size, std::unique_ptr<char16_t[]>* buffer);

// Splits at the first "=": 1 when both key and value are non-empty, else 0
// (the outputs then hold what the split gave, possibly empty). Null outputs
// answer 0.
int SplitKeyValue(std::u16string_view entry, std::u16string* key, std::u16string* value);

// Appends the parts of `text` split at every `separator` behind what `array`
// already holds and returns the array's new size; kLangBadArgument when the
// text or the array is null or the separator is null or empty.
int SplitString(const char16_t* text, std::vector<std::u16string>* array, const char16_t* separator);
int SplitString(std::u16string_view text, std::vector<std::u16string>* array, std::u16string_view separator);

// 1 and `value` set when `part` is a valid number; 0 with `value` untouched
// otherwise (also when `value` is null).
int ParseNumber(std::u16string_view part, int32_t* value);

// The escape rewrites of a text part: every "\n" becomes CR LF, then every
// "\t" becomes a tab.
std::u16string RewriteEscapes(std::u16string_view text);

// Walks the entries of a section read by ReadSection: each entry ends at its
// own NUL however long it is, the next begins right after that NUL, and the
// walk stops at an empty entry or after `size` characters. Calls
// visit(std::u16string_view entry) for each entry in order.
template <typename Visit>
void WalkSectionEntries(const char16_t* buffer, size_t size, Visit&& visit) {
    if (buffer == nullptr) return;
    const std::u16string_view all(buffer, size);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(u'\0', pos);
        if (end == std::u16string_view::npos) end = all.size();
        if (end == pos) return;
        visit(all.substr(pos, end - pos));
        pos = end + 1;
    }
}
