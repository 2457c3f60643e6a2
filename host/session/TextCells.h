// TextCells: text as the terminal shows it. Measures how many terminal cells
// each code point takes (two for the wide characters of East Asian scripts,
// none for combining marks), without depending on the process's locale, so
// that the screen model is the same in every environment. Also the quoting
// used by the scripted output.
//
// No state; any thread.
#pragma once

#include <string>
#include <vector>

namespace larkspur {

// UTF-8 to code points (platform/TextConversion.h decodes it).
std::u32string Utf8ToCodePoints(const std::string& text);

// Terminal cells of one code point: 0, 1 or 2. Control characters take 0.
int CellWidth(char32_t c);
int CellWidth(const std::u32string& text);

// The lines of a text (a message box's, a status): "\r\n", "\n" and a lone
// "\r" each end a line, so a text written on either system splits the same.
// An empty text is one empty line.
std::vector<std::u32string> SplitLines(const std::u32string& text);
// The first of those lines, UTF-8 (the sentence a status quotes from a box).
std::string FirstLine(const std::u16string& text);

// Lines of at most `width` cells: the text's own line breaks, then wrapping at
// blanks where possible (anywhere in a word longer than a line).
std::vector<std::u32string> WrapText(const std::u32string& text, int width);

// A file writer's sentence without the file's name in front: "PATH: what:
// why" and "PATH (TARGET): what: why" become "what: why"; other sentences
// stay as they are.
std::string ReasonAfterPath(const std::string& message, const std::string& path);

// "TEXT" with backslash, quote, line feed, carriage return and tab written as
// \\, \", \n, \r, \t: one line whatever the text holds.
std::string QuoteForLine(const std::u16string& text);
// The same escapes, except that quotes stay as they are (message-box texts).
// Both write any other control character (C0, DEL, C1) as \u00XX.
std::string EscapeForLine(const std::u16string& text);

}  // namespace larkspur
