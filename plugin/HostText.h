// Bounded access to the wide-text fields of the HostContext.
//
// The host owns the HostContext and fills its text fields; a host that
// forgets a terminator must not make the plug-in read past the record. Each
// field therefore has a room that runs up to the next documented field, and
// these helpers never look beyond it: a text ends at its first NUL or at the
// end of its room, whichever comes first. For a terminated field the result
// is exactly the text before the NUL.
//
// The fields are reached through their byte offsets and copied character by
// character, so a HostContext at any address (the record is packed) is read
// safely. No state; any thread, as far as the host lets it read its record.
// Header-only, because the host's context builder shares it with the plug-in.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "plugin/HostContext.h"

enum class HostTextField {
    LanguageCode,   // 0x0004, 260 characters
    InterfaceName,  // 0x0E68, up to portFlagB
    LanguageDir,    // 0x2928, up to printerLock
};

namespace host_text_detail {
struct FieldPlace {
    size_t offset;
    size_t room;
};

inline FieldPlace PlaceOf(HostTextField field) {
    switch (field) {
        case HostTextField::LanguageCode:
            return {offsetof(HostContext, languageCode), kLanguageCodeChars};
        case HostTextField::InterfaceName:
            return {offsetof(HostContext, interfaceName), kInterfaceNameChars};
        case HostTextField::LanguageDir:
            return {offsetof(HostContext, languageDir), kLanguageDirChars};
    }
    return {0, 0};
}
}  // namespace host_text_detail

// Reads at most `roomChars` characters starting at `field` (which need not be
// aligned), up to the first NUL. Empty for a null field.
inline std::u16string ReadBoundedText(const void* field, size_t roomChars) {
    std::u16string text;
    if (field == nullptr) return text;
    const auto* bytes = static_cast<const unsigned char*>(field);
    for (size_t i = 0; i < roomChars; ++i) {
        char16_t c;
        std::memcpy(&c, bytes + i * sizeof(char16_t), sizeof c);
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

// Writes at most roomChars - 1 characters of `text` (cut at its first NUL) and
// a terminator. True when the whole text fitted; false when it was cut, or
// nothing was written (null field, roomChars 0).
inline bool WriteBoundedText(void* field, size_t roomChars, std::u16string_view text) {
    if (field == nullptr || roomChars == 0) return false;
    const size_t nul = text.find(u'\0');
    const bool hasNul = nul != std::u16string_view::npos;
    if (hasNul) text = text.substr(0, nul);
    const bool fits = text.size() <= roomChars - 1;
    const size_t count = fits ? text.size() : roomChars - 1;
    auto* bytes = static_cast<unsigned char*>(field);
    if (count != 0) std::memcpy(bytes, text.data(), count * sizeof(char16_t));
    const char16_t terminator = u'\0';
    std::memcpy(bytes + count * sizeof(char16_t), &terminator, sizeof terminator);
    return fits && !hasNul;
}

// Room of the field in characters, terminator included.
inline size_t HostTextRoom(HostTextField field) { return host_text_detail::PlaceOf(field).room; }

// The text of the field: up to its first NUL, at most its room. An empty
// string for a null context.
inline std::u16string ReadHostText(const HostContext* context, HostTextField field) {
    if (context == nullptr) return std::u16string();
    const auto place = host_text_detail::PlaceOf(field);
    return ReadBoundedText(reinterpret_cast<const unsigned char*>(context) + place.offset, place.room);
}

// Stores `text` into the field, cut at the first NUL it holds and at room - 1
// characters, and always terminated. True when the whole text fitted; false
// when it was cut or the context is null (nothing written then).
inline bool WriteHostText(HostContext* context, HostTextField field, std::u16string_view text) {
    if (context == nullptr) return false;
    const auto place = host_text_detail::PlaceOf(field);
    return WriteBoundedText(reinterpret_cast<unsigned char*>(context) + place.offset, place.room, text);
}
