// ProfileReader: the section reader behind GetPrivateProfileSectionW.
//
// It reads profile files the way the real platform's section reader does, so
// that a language file written for it loads the same here. Parsing works on
// bytes in memory; GetPrivateProfileSectionW is a thin wrapper that reads the
// file, parses it once and serves later reads from memory while the file is
// the same one (device and inode) with the same size, modification and change
// time. A file that cannot be held or parsed in memory, or is larger than
// kMaxProfileFileBytes, reads as a section not found (the last error is
// ERROR_NOT_ENOUGH_MEMORY) and is not kept; nothing is thrown.
//
// Grammar:
// - Encoding by byte-order mark: FF FE is UTF-16LE, FE FF UTF-16BE, EF BB BF
//   UTF-8; without one, UTF-8. A malformed UTF-8 sequence becomes one U+FFFD;
//   an odd last byte of UTF-16 is dropped. A missing or empty file has no
//   sections.
// - Lines end at CR, LF or CRLF, in any mix; the last line needs no newline.
//   Blank lines are dropped. A NUL inside a line ends the name, key or value it
//   stands in (the rest of that part is ignored).
// - Only ASCII whitespace (space, tab, VT, FF) is trimmed: at both ends of a
//   line, around the key and the value, inside the brackets of a header.
// - A line whose first non-blank character is ";" is a comment. ";" elsewhere
//   and "#" anywhere are data. Quotes and backslashes are plain characters.
// - A header is a trimmed line that starts with "[" and holds a "]"; its name
//   runs from the first "[" to the last "]", trimmed; the rest of the line is
//   ignored. A "[" line without "]" is an entry.
// - A line with "=" is the entry key=value, split at the first "=", key and
//   value trimmed. A line without "=" is the trimmed line. Empty keys and
//   values are kept; duplicate keys are all returned, in file order. (A line
//   that is empty once cut at a NUL, with no "=", gives no entry: an empty
//   entry would end the list early.)
// - The section asked for is matched as given (not trimmed), ignoring case
//   for ASCII letters only. Of repeated sections the first wins, even when it
//   is empty; nothing is merged. Lines before the first header form a section
//   named "". In a file of at least one byte that section always exists,
//   even empty, and comes first, so a "[]" header (a later section of the
//   same name) is never reached.
//
// Result of a read into a buffer of `size` characters, with L the length of
// all entries each followed by its NUL:
// - size >= L + 2: each entry and its NUL, then one more NUL; answers L.
// - 2 <= size < L + 2: the first size - 2 characters of that full result,
//   then two NULs; answers size - 2 (the cut may fall inside an entry).
// - A section not found: answers 0, the buffer holds two NULs. A section
//   found but empty: answers 0, the buffer holds one NUL.
// - size < 2 (or no buffer): answers 0 and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform {

// The largest profile file read (16 MiB, the bound langcheck applies too): a
// language file is a few kilobytes.
inline constexpr uint64_t kMaxProfileFileBytes = 16u << 20;

struct ProfileSection {
    std::u16string name;
    std::vector<std::u16string> entries;  // "key=value" or the bare line
};

// Bytes of a file to UTF-16 text, by the byte-order mark.
std::u16string DecodeProfileBytes(std::string_view bytes);

// Text to sections, in file order (repeated names kept; lookup takes the
// first). Non-empty text has the nameless section first.
std::vector<ProfileSection> ParseProfileText(std::u16string_view text);

// The sections of a file's bytes: decoded, then parsed; a file of at least
// one byte (a byte-order mark alone included) has the nameless section.
std::vector<ProfileSection> ParseProfileBytes(std::string_view bytes);

// The first section whose name matches (ASCII case-insensitively), or null.
const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections, std::u16string_view name);

// Writes the read result for `section` (null: not found) into the buffer as
// described above, and answers the result.
DWORD CopyProfileSection(const ProfileSection* section, WCHAR* buffer, DWORD size);

}  // namespace platform
