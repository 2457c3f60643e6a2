// Conversions between the UTF-16 texts of the language files and the UTF-8
// of command lines, terminals and test sources. Malformed input becomes
// U+FFFD, one per bad sequence (a lone surrogate, a cut or overlong UTF-8
// sequence), so nothing is dropped silently and nothing throws.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
