// LineEscape: a text made fit for one line of a report or of the scripted
// output, whatever it holds: line breaks, zero bytes, a terminal's escape
// sequences. Header only, so every layer that writes lines (the batch
// report's warnings, the scripted mode's output) uses the one rule.
//
// No state; any thread.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text with its control characters (C0, DEL, and C1, U+0080..U+009F,
// which are C2 80..C2 9F) written as \n, \r, \t or \u00XX, and every other
// byte as it is (backslashes too, so a text escaped already stays the same).
inline std::string EscapeControls(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c < 0x20 || c == 0x7F || c1) {
            const unsigned char code = c1 ? static_cast<unsigned char>(text[++i]) : c;
            escaped += "\\u00";
            escaped.push_back(kDigits[code >> 4]);
            escaped.push_back(kDigits[code & 0x0F]);
        } else {
            escaped.push_back(static_cast<char>(c));
        }
    }
    return escaped;
}
