/*
 * Lays out language text as the exact UTF-16LE bytes or NUL-separated section the tests need, and
 * leaves the file writing to the temporary folder.
 */
#include "tests/langres/LangTestSupport.h"
#include "platform/TextConversion.h"

std::filesystem::path TempLangDir::WriteUtf16(const std::string& name, std::string_view utf8Text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : platform::Utf8ToUtf16(utf8Text)) {
        // The CR is a full two-byte unit, so one line feed becomes 0D 00 0A 00.
        if (unit == u'\n') {
            bytes += '\r';
            bytes += '\0';
        }
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return WriteBytes(name, bytes);
}

std::filesystem::path TempLangDir::WriteBytes(const std::string& name, std::string_view bytes) {
    return folder.Write(name, bytes);
}

std::u16string SectionText(std::initializer_list<std::u16string_view> entries) {
    std::u16string text;
    for (std::u16string_view entry : entries) {
        text += entry;
        text += u'\0';
    }
    text += u'\0';
    return text;
}
