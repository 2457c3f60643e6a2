// The Windows form of DataFilePath (the Linux form is DataFilePath.cpp): the
// user's roaming application data.
#include "host/session/DataFilePath.h"

#include <iterator>

#include "host/hostkit/win/SystemErrorText.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Where the folders that can be made start: after "C:\", "\\server\share\"
// or a leading separator.
size_t FirstMadeFolder(const std::u16string& path) {
    if (path.size() >= 2 && path[1] == u':') return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t separators = 0;
        for (size_t i = 2; i < path.size(); ++i)
            if (IsSeparator(path[i]) && ++separators == 2) return i + 1;
        return path.size();
    }
    return path.size() > 0 && IsSeparator(path[0]) ? 1 : 0;
}

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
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

// Each missing folder is made with the system's own call, so that a failure
// gives the system's reason ("The system cannot find the path specified").
HostResult EnsureParentFolder(const std::string& filePath) {
    const std::u16string path = platform::Utf8ToUtf16(filePath);
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return HostResult::Success();  // the current folder
    const std::u16string folder = path.substr(0, slash);
    if (folder.empty() || IsFolder(folder)) return HostResult::Success();
    for (size_t i = FirstMadeFolder(folder); i <= folder.size(); ++i) {
        if (i != folder.size() && !IsSeparator(folder[i])) continue;
        const std::u16string part = folder.substr(0, i);
        if (part.empty() || IsSeparator(part.back()) || IsFolder(part)) continue;
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return HostResult::Failure(
                HostError::kUnwritable,
                "cannot create the folder " + platform::Utf16ToUtf8(part) + ": " + SystemErrorText(GetLastError()));
    }
    if (IsFolder(folder)) return HostResult::Success();
    return HostResult::Failure(HostError::kUnwritable, platform::Utf16ToUtf8(folder) + " is not a folder");
}

}  // namespace larkspur
