// The Windows form of DataFilePath (the Linux form is DataFilePath.cpp): the
// user's roaming application data.
#include "host/session/DataFilePath.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string DefaultDataPath() {
    char16_t folder[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(u"APPDATA", folder, static_cast<DWORD>(std::size(folder)));
    if (length == 0 || length >= std::size(folder)) return "larkspur-buzzer.dat";
    std::string base = platform::Utf16ToUtf8(std::u16string_view(folder, length));
    while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    return base + "\\larkspur\\buzzer.dat";
}

HostResult EnsureParentFolder(const std::string& filePath) {
    const std::filesystem::path folder = PathOf(filePath).parent_path();
    if (folder.empty()) return HostResult::Success();  // the current folder
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    std::error_code checked;
    if (std::filesystem::is_directory(folder, checked)) return HostResult::Success();
    if (created)
        return HostResult::Failure(HostError::kUnwritable,
                                   "cannot create the folder " + TextOf(folder) + ": " + created.message());
    return HostResult::Failure(HostError::kUnwritable, TextOf(folder) + " is not a folder");
}

}  // namespace larkspur
