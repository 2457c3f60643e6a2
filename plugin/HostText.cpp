/*
 * Copies wide text in and out of the HostContext within the room of each field. ReadHostText and
 * WriteHostText deal with a null context, ask PlaceOf for the field's byte offset and room, and
 * pass the raw address on to ReadBoundedText or WriteBoundedText, which do the copying. No state
 * is kept between calls.
 */
#include "plugin/HostText.h"

#include <cstring>

namespace {

struct FieldPlace {
    size_t offset;
    size_t room;
};

FieldPlace PlaceOf(HostTextField field)
{
    switch (field) {
    case HostTextField::LanguageCode:
        return {offsetof(HostContext, languageCode), kLanguageCodeChars};
    case HostTextField::InterfaceName:
        return {offsetof(HostContext, interfaceName), kInterfaceNameChars};
    case HostTextField::LanguageDir:
        return {offsetof(HostContext, languageDir), kLanguageDirChars};
    }
    // Reached only for a value outside the enumeration; a room of 0 makes reads come back empty
    // and writes refuse.
    return {0, 0};
}

}  // namespace

size_t HostTextRoom(HostTextField field) { return PlaceOf(field).room; }

std::u16string ReadBoundedText(const void* field, size_t roomChars)
{
    std::u16string text;
    if (field == nullptr)
        return text;
    const auto* bytes = static_cast<const unsigned char*>(field);
    for (size_t i = 0; i < roomChars; ++i) {
        char16_t c;
        std::memcpy(&c, bytes + i * sizeof(char16_t), sizeof c);
        if (c == u'\0')
            break;
        text.push_back(c);
    }
    return text;
}

bool WriteBoundedText(void* field, size_t roomChars, std::u16string_view text)
{
    if (field == nullptr || roomChars == 0)
        return false;
    const size_t nul = text.find(u'\0');
    const bool hasNul = nul != std::u16string_view::npos;
    if (hasNul)
        text = text.substr(0, nul);
    // One character of the room is kept for the terminator: with room 4, "abc" fits, while "abcd"
    // is stored as "abc" and answers false.
    const bool fits = text.size() <= roomChars - 1;
    const size_t count = fits ? text.size() : roomChars - 1;
    auto* bytes = static_cast<unsigned char*>(field);
    std::memcpy(bytes, text.data(), count * sizeof(char16_t));
    const char16_t terminator = u'\0';
    std::memcpy(bytes + count * sizeof(char16_t), &terminator, sizeof terminator);
    // Text cut at an embedded NUL counts as not fitting, however short it is.
    return fits && !hasNul;
}

std::u16string ReadHostText(const HostContext* context, HostTextField field)
{
    if (context == nullptr)
        return std::u16string();
    const FieldPlace place = PlaceOf(field);
    return ReadBoundedText(reinterpret_cast<const unsigned char*>(context) + place.offset, place.room);
}

bool WriteHostText(HostContext* context, HostTextField field, std::u16string_view text)
{
    if (context == nullptr)
        return false;
    const FieldPlace place = PlaceOf(field);
    return WriteBoundedText(reinterpret_cast<unsigned char*>(context) + place.offset, place.room, text);
}
