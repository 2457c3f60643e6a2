// The Windows form of the host's one file writer: the bytes go to a new
// temporary file in the target's own folder, are flushed to the disk and put
// in the target's place by one replacing move that is itself written through,
// so a crash or a full disk leaves the old file or the new one, never a part
// of either. Paths are UTF-8 and may use "/" or "\"; a mode without the
// owner's write bit makes the file read-only, the one permission the system
// keeps in the file itself.
#include "host/hostkit/AtomicFile.h"

#include <atomic>

#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

std::string SystemError(DWORD error) {
    char16_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string message(text ? text : u"", length);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u'.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(error);
    return platform::Utf16ToUtf8(message);
}

std::u16string DirectoryOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return u".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD chunk = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

}  // namespace

HostResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    const std::u16string target = platform::Utf8ToUtf16(path);
    const std::u16string directory = DirectoryOf(target);
    auto failure = [&](const std::string& what, DWORD error) {
        return HostResult::Failure(HostError::kUnwritable, path + ": " + what + ": " + SystemError(error));
    };

    // Hidden, and unique even when two writers of this process race.
    static std::atomic<unsigned> counter{0};
    std::u16string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        temporary = directory + u"\\." + NameOf(target) + u".tmp-" + platform::Utf8ToUtf16(unique);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return failure("cannot create a temporary file in " + platform::Utf16ToUtf8(directory), GetLastError());
    auto abandon = [&](const char* what) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return failure(what, error);
    };
    if (!WriteAll(file, bytes)) return abandon("cannot write");
    if (!FlushFileBuffers(file)) return abandon("cannot flush to the disk");
    if (!CloseHandle(file)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return failure("cannot write", error);
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((mode & 0200) == 0) attributes = FILE_ATTRIBUTE_READONLY;
    SetFileAttributesW(temporary.c_str(), attributes);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        return failure("cannot replace", error);
    }
    return HostResult::Success();
}
