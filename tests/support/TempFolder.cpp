#include "tests/support/TempFolder.h"

#include <atomic>
#include <fstream>
#include <random>
#include <system_error>

#if !defined(_WIN32)
#include "platform/TextConversion.h"
#endif

namespace testsupport {

namespace {

std::atomic<unsigned> folderCount{0};

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
    // Suites run as parallel processes, so the name carries a random part as
    // well as a count; create_directory answers false for a name in use.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (;;) {
        path = base / (std::string(prefix) + "-" + std::to_string(random()) + "-" + std::to_string(folderCount++));
        if (std::filesystem::create_directory(path)) break;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::u16string TempFolder::Path16() const {
#if defined(_WIN32)
    return path.u16string();
#else
    return platform::Utf8ToUtf16(path.string());
#endif
}

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::filesystem::filesystem_error("cannot write", file, std::make_error_code(std::errc::io_error));
    return file;
}

}  // namespace testsupport
