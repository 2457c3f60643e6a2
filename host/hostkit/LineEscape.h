// LineEscape: a text made fit for one line of a report or of the scripted
// output, whatever it holds: line breaks, zero bytes, a terminal's escape
// sequences. Header only, so every layer that writes lines (the batch
// report's warnings, the scripted mode's output) uses the one rule.
//
// No state; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/TextConversion.h"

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

// A name (a path, a folder) of bytes that need not be UTF-8, fit for a
// message: its UTF-8 characters as they are, every other byte as \xNN, and
// controls escaped as EscapeControls does.
inline std::string ShowName(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length <= bytes.size() && platform::IsValidUtf8(bytes.substr(i, length))) {
            shown += bytes.substr(i, length);
            i += length;
        } else {
            shown += "\\x";
            shown.push_back(kDigits[lead >> 4]);
            shown.push_back(kDigits[lead & 0x0F]);
            ++i;
        }
    }
    return EscapeControls(shown);
}

// The path up to the end of its first part (folder or file) whose name is
// not UTF-8, or empty when the whole path is UTF-8. The plug-in and the
// platform take names as UTF-16 text: such a part cannot be named to them.
inline std::string_view FirstNonUtf8Part(std::string_view path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (!platform::IsValidUtf8(path.substr(start, end - start))) return path.substr(0, end);
        start = end + 1;
    }
    return {};
}
