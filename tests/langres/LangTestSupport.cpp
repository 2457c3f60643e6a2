#include "tests/langres/LangTestSupport.h"
#include "platform/TextConversion.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace {

std::atomic<unsigned> directoryCount{0};

}  // namespace

TempLangDir::TempLangDir() {
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path = base / ("langres-test-" + std::to_string(getpid()) + "-" + std::to_string(directoryCount++));
        if (std::filesystem::create_directory(path)) break;
    }
}

TempLangDir::~TempLangDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path TempLangDir::WriteUtf16(const std::string& name, std::string_view utf8Text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : platform::Utf8ToUtf16(utf8Text)) {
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
    const auto file = path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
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
