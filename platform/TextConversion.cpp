// UTF-8, UTF-16 and code points converted as TextConversion.h says; both forms.
#include "platform/TextConversion.h"

#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One decoded character of UTF-8: the code point (U+FFFD for a malformed
// sequence) and where the next one starts.
struct Decoded {
    char32_t codePoint;
    size_t next;
    // Tells a malformed sequence from a genuine U+FFFD in the text (EF BF BD), which gives the
    // same code point.
    bool valid;
};

// Decodes the sequence at `i`. The second byte's allowed range depends on the
// lead (E0, ED, F0 and F4 narrow it), which is what rules out overlong forms,
// surrogates and values past U+10FFFF without decoding them first; a
// malformed sequence ends at the first byte that cannot continue it.
Decoded DecodeOne(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, i + 1, true};
    int need;
    uint32_t codePoint;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms of values below 0x80, so they fall to the last
    // branch with stray continuation bytes and F5 to FF, one byte each.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        codePoint = lead & 0x0F;
        // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF, the last
        // before the surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        codePoint = lead & 0x07;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, i + 1, false};
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= text.size()) return {kReplacement, j, false};
        const auto c = static_cast<unsigned char>(text[j]);
        // j stays on the offending byte so that it is decoded afresh: E3 41 gives U+FFFD, then
        // 'A'. As j is at least i + 1, the callers' loops always advance.
        if (c < (k == 0 ? low : 0x80) || c > (k == 0 ? high : 0xBF)) return {kReplacement, j, false};
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    return {codePoint, j, true};
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        // U+1F600 leaves 0xF600 here: the upper bits 0x3D give D83D, the lower ten bits 0x200 give
        // DE00.
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(codePoint));
    }
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    // Matters for CodePointsToUtf8, whose input is unchecked; ForEachCodePoint has already
    // replaced lone surrogates.
    if (codePoint > 0x10FFFF || IsSurrogate(codePoint)) codePoint = kReplacement;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Walks UTF-16 by code point, a lone surrogate giving U+FFFD.
template <typename Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            visit(static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (IsSurrogate(unit)) {
            visit(kReplacement);
        } else {
            visit(static_cast<char32_t>(unit));
        }
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Decoded d = DecodeOne(utf8, i);
        AppendUtf16(out, d.codePoint);
        i = d.next;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Only a starting size: a unit from 0x800 up takes three bytes, so the string may still grow.
    out.reserve(utf16.size());
    ForEachCodePoint(utf16, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::u32string Utf16ToCodePoints(std::u16string_view utf16) {
    std::u32string out;
    out.reserve(utf16.size());
    ForEachCodePoint(utf16, [&](char32_t c) { out.push_back(c); });
    return out;
}

std::string CodePointsToUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Decoded d = DecodeOne(text, i);
        if (!d.valid) return false;
        i = d.next;
    }
    return true;
}

}  // namespace platform
