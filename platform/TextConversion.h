// TextConversion.h: the one conversion between UTF-8, UTF-16 and code points
// that programs, modules and the platform itself use.
//
// Nothing is dropped and nothing throws: malformed input becomes U+FFFD.
// - UTF-8 is decoded by its longest well-formed prefix ("maximal subpart"):
//   a lead byte followed by fewer continuation bytes than it needs, an
//   overlong form, an encoded surrogate or a value past U+10FFFF gives one
//   U+FFFD for the bytes that could still have started a character, and
//   decoding resumes at the byte that broke the sequence. So "\xE3\x83" is
//   one U+FFFD, "\xC0\xAF" (C0 can never start a character) is two.
// - A UTF-16 surrogate without its partner is one U+FFFD.
// - A code point that is a surrogate or lies past U+10FFFF is one U+FFFD.
//
// Depends on the standard library only, so that it builds wherever the rest
// of the layer does not. No state; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace platform {

// Each malformed sequence becomes one U+FFFD.
PLATFORM_API std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
PLATFORM_API std::string Utf16ToUtf8(std::u16string_view utf16);
// A lone surrogate becomes U+FFFD.
PLATFORM_API std::u32string Utf16ToCodePoints(std::u16string_view utf16);
// A surrogate or a value past U+10FFFF becomes U+FFFD.
PLATFORM_API std::string CodePointsToUtf8(std::u32string_view codePoints);
// True when Utf8ToUtf16 would replace nothing: well-formed UTF-8 without
// overlong forms, encoded surrogates or values past U+10FFFF.
PLATFORM_API bool IsValidUtf8(std::string_view text);

}  // namespace platform
