// Terminal cell widths of code points, cutting and wrapping text to cells, and the one rule for splitting a box text
// into lines.
#include "host/session/TextCells.h"

#include <vector>

#include "platform/TextConversion.h"

namespace larkspur {

// Goes through UTF-16 because the platform layer offers the conversion in two steps, so a
// character that takes a surrogate pair there comes out as one code point and is measured once.
std::u32string Utf8ToCodePoints(const std::string& text) {
    return platform::Utf16ToCodePoints(platform::Utf8ToUtf16(text));
}

// The order of the tests matters: U+3099 and U+309A also lie inside the wide range 0x3041 to
// 0x33FF, so the zero-width test must come first or they would count as two cells.
int CellWidth(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
    // Combining marks and zero-width characters.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C || c == 0x200D ||
        c == 0xFEFF || c == 0x3099 || c == 0x309A)
        return 0;
    // East Asian wide and full-width ranges.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
        (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
        return 2;
    return 1;
}

int CellWidth(const std::u32string& text) {
    int width = 0;
    for (char32_t c : text) width += CellWidth(c);
    return width;
}

// A break ends one line and opens the next, so "a\r\nb" gives "a" and "b", while "a\n" gives "a"
// and an empty line.
std::vector<std::u32string> SplitLines(const std::u32string& text) {
    // Starting with one empty line keeps back() valid in the loop, and lets FirstLine call front()
    // even for an empty text.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            // Skips the "\n" of a "\r\n" pair, which would otherwise open a second, empty line.
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(text[i]);
    }
    return lines;
}

std::string FirstLine(const std::u16string& text) {
    return platform::CodePointsToUtf8(SplitLines(platform::Utf16ToCodePoints(text)).front());
}

// Lines of at most `width` cells: the text's own line breaks, then wrapping at
// blanks where possible.
std::vector<std::u32string> WrapText(const std::u32string& text, int width) {
    std::vector<std::u32string> lines;
    for (const std::u32string& own : SplitLines(text)) {
        std::u32string line;
        for (char32_t c : own) {
            line.push_back(c);
            // The character is added before measuring, so an overflow shows up with exactly one
            // character too many. Zero-width marks never cause one and stay with the character
            // before them.
            if (CellWidth(line) <= width) continue;
            size_t blank = line.find_last_of(U' ');
            std::u32string rest;
            // A blank at index 0 is no place to cut, since it would leave an empty line. With
            // width 5, "ab cde" overflows at "e" and becomes "ab" and "cde"; the blank itself is
            // dropped.
            if (blank != std::u32string::npos && blank > 0) {
                rest = line.substr(blank + 1);
                line.resize(blank);
            } else {
                // No usable blank: only the character that overflowed moves on, so "abcdef" at
                // width 5 gives "abcde" and "f".
                rest = std::u32string(1, line.back());
                line.pop_back();
            }
            lines.push_back(line);
            line = rest;
        }
        // Pushed even when empty, which keeps blank lines between paragraphs.
        lines.push_back(line);
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string ReasonAfterPath(const std::string& message, const std::string& path) {
    if (path.empty() || message.rfind(path, 0) != 0) return message;
    std::string rest = message.substr(path.size());
    // For the path "a", "a (b): what: why" leaves " (b): what: why" here. Erasing through the
    // closing bracket gives ": what: why", the same form as a message without a target.
    if (rest.rfind(" (", 0) == 0 && rest.find("): ") != std::string::npos) rest.erase(0, rest.find("): ") + 1);
    // Without ": " next, the path was only the start of something longer, such as "a.json" in
    // "a.json.bak: why", so the message stays whole.
    if (rest.rfind(": ", 0) != 0) return message;
    rest.erase(0, 2);
    return rest.empty() ? message : rest;
}

namespace {

constexpr char32_t kHexDigits[] = U"0123456789abcdef";

// Whether Escape writes a quote as \" (inside a quoted text) or as it is.
enum class Quotes { kEscaped, kAsTheyAre };

std::string Escape(const std::u16string& text, Quotes quotes) {
    std::u32string escaped;
    for (char32_t c : platform::Utf16ToCodePoints(text)) {
        switch (c) {
            // The backslash is doubled so that a literal backslash followed by "n" in the text
            // can't be mistaken for an escaped line feed.
            case U'\\':
                escaped += U"\\\\";
                break;
            case U'"':
                if (quotes == Quotes::kEscaped)
                    escaped += U"\\\"";
                else
                    escaped.push_back(c);
                break;
            case U'\n':
                escaped += U"\\n";
                break;
            case U'\r':
                escaped += U"\\r";
                break;
            case U'\t':
                escaped += U"\\t";
                break;
            default:
                if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
                    escaped += U"\\u00";
                    escaped.push_back(kHexDigits[c >> 4]);
                    escaped.push_back(kHexDigits[c & 0x0F]);
                } else {
                    escaped.push_back(c);
                }
                break;
        }
    }
    return platform::CodePointsToUtf8(escaped);
}

}  // namespace

std::string EscapeForLine(const std::u16string& text) { return Escape(text, Quotes::kAsTheyAre); }

std::string QuoteForLine(const std::u16string& text) { return "\"" + Escape(text, Quotes::kEscaped) + "\""; }

}  // namespace larkspur
