/*
 * Converts text between UTF-8 and UTF-16 by way of whole code points: each decoder reads one
 * sequence, checks it and hands the code point to the append helper of the other encoding. Input
 * that cannot be decoded yields the replacement character, and decoding goes on behind it.
 */
#include "langres/Utf16Text.h"

#include <cstdint>

namespace {

void AppendUtf16(std::u16string& out, uint32_t codePoint) {
    // Beyond the basic plane a pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper ten
    // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        out += static_cast<char16_t>(codePoint);
    }
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result, as no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        int trail = 0;
        uint32_t codePoint = 0;
        // Smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
        // overlong.
        uint32_t minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            trail = 1;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trail = 2;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trail = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte, or one from F8 to FF, costs only itself.
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < trail; ++k, ++j) {
            if (j >= utf8.size() || (static_cast<uint8_t>(utf8[j]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3F);
        }
        if (!good || codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            out += static_cast<char16_t>(kReplacement);
            // j stands at the byte that broke the sequence, which is then read afresh: E2 82 41
            // gives U+FFFD and "A".
            i = j;
            continue;
        }
        AppendUtf16(out, codePoint);
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(unit - 0xD800) << 10) | (utf16[i + 1] - 0xDC00)));
            // The low half went into the pair; read again it would count as a lone surrogate.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}
