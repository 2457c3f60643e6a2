// Helpers for the language-text tests: a temporary directory that holds
// language files written at test time, and text conversions for assertions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/TextConversion.h"
#include "tests/support/TempFolder.h"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempLangDir {
public:
    // Writes `utf8Text` as UTF-16LE with a byte-order mark, "\n" turned
    // into CR LF as a Windows editor saves it. Answers the file's path.
    std::filesystem::path WriteUtf16(const std::string& name, std::string_view utf8Text);
    // Writes the bytes as they are.
    std::filesystem::path WriteBytes(const std::string& name, std::string_view bytes);

    const std::filesystem::path& Path() const { return folder.Path(); }
    // The directory as the platform takes it.
    std::u16string Dir16() const { return folder.Path16(); }

private:
    testsupport::TempFolder folder{"langres-test"};
};

inline std::u16string U16(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

inline std::string U8(std::u16string_view utf16) { return platform::Utf16ToUtf8(utf16); }

// A section as the profile reader returns it: each entry and its NUL, then
// one more NUL.
std::u16string SectionText(std::initializer_list<std::u16string_view> entries);
