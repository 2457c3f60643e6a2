// TextCells: text as the terminal shows it. Measures how many terminal cells
// each code point takes (two for the wide characters of East Asian scripts,
// none for combining marks), without depending on the process's locale, so
// that the screen model is the same in every environment. Also the quoting
// used by the scripted output.
//
// No state; any thread.
#pragma once

#include <string>

namespace larkspur {

// UTF-8 to code points (platform/TextConversion.h decodes it).
std::u32string Utf8ToCodePoints(const std::string& text);

// Terminal cells of one code point: 0, 1 or 2. Control characters take 0.
int CellWidth(char32_t c);
int CellWidth(const std::u32string& text);

// "TEXT" with backslash, quote, line feed, carriage return and tab written as
// \\, \", \n, \r, \t: one line whatever the text holds.
std::string QuoteForLine(const std::u16string& text);
// The same escapes, except that quotes stay as they are (message-box texts).
std::string EscapeForLine(const std::u16string& text);

}  // namespace larkspur
