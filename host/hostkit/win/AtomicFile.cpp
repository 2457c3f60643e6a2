// The Windows form of the host's one file writer and reader (AtomicFile.h;
// the Linux form is AtomicFile.cpp).
// Paths are UTF-8 and may use "/" or "\".
//
// Writing: the bytes go to a new temporary file ".NAME.tmp-XXXXXX" beside the
// target, opened so that nobody else may delete or write it while it is
// written, flushed to the disk and put in the target's place by one replacing
// move that is itself written through: a crash or a full disk leaves the old
// file or the new one, never a part of either. A target that is a folder or a
// device is refused and left alone. A mode without the owner's write bit makes
// the file read-only, the one permission the system keeps in the file itself.
// The temporary files of earlier saves that were abandoned are removed first:
// one that is still being written cannot be deleted (its writer shares no
// deletion), and one younger than kStaleTemporarySeconds is left to its
// writer.
//
// A file with more than one name is written in place, as AtomicFile.h says.
//
// Reading: only a regular file, at most the caller's limit.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "host/hostkit/AtomicFile.h"
#include "host/hostkit/win/SystemErrorText.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

std::string SystemError(DWORD error) { return SystemErrorText(error); }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

std::u16string DirectoryOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return u".";
    if (slash == 0 || (slash == 2 && path[1] == u':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Joined(const std::u16string& directory, const std::u16string& name) {
    if (!directory.empty() && IsSeparator(directory.back())) return directory + name;
    return directory + u"\\" + name;
}

// The path of an open file or folder with every link and junction resolved,
// without the "\\?\" the system puts before it.
bool FinalPathOf(const std::u16string& path, std::u16string* final) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::u16string buffer(MAX_PATH, u'\0');
    DWORD length = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (length == 0 || length >= buffer.size()) return false;
    buffer.resize(length);
    if (buffer.rfind(u"\\\\?\\UNC\\", 0) == 0)
        buffer = u"\\\\" + buffer.substr(8);
    else if (buffer.rfind(u"\\\\?\\", 0) == 0)
        buffer = buffer.substr(4);
    *final = buffer;
    return true;
}

// Whether `entry` is ".NAME.tmp-" followed by six letters or digits.
bool IsTemporaryOf(const std::u16string& entry, const std::u16string& prefix) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (char16_t c : entry.substr(prefix.size()))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

void RemoveStaleTemporaries(const std::u16string& directory, const std::u16string& name) {
    const std::u16string prefix = u"." + name + u".tmp-";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Joined(directory, prefix + u"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t nowTicks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    do {
        const std::u16string entry = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTemporaryOf(entry, prefix)) continue;
        const uint64_t written =
            (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        if (nowTicks < written || (nowTicks - written) / 10000000u < static_cast<uint64_t>(kStaleTemporarySeconds))
            continue;
        // A writer still at work holds its file without sharing deletion, so
        // this fails for it.
        DeleteFileW(Joined(directory, entry).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::u16string RandomSuffix() {
    static std::atomic<uint32_t> counter{0};
    static const char16_t kAlphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t seed = static_cast<uint64_t>(now.QuadPart) * 6364136223846793005u +
                    GetCurrentProcessId() * 1442695040888963407u + counter.fetch_add(1) * 2862933555777941757u;
    std::u16string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += kAlphabet[seed % 62];
        seed /= 62;
    }
    return suffix;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

// The number of names the existing file at `path` has (0 when there is no
// file, or it cannot be asked).
DWORD LinkCountOf(const std::u16string& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 0;
    CloseHandle(h);
    return links;
}

// Writes `bytes` into the file itself, for a file with more than one name
// (see AtomicFile.h); what it held is put back when the write fails.
HostResult WriteInPlace(const std::string& shown, const std::u16string& target, std::string_view bytes) {
    auto failure = [&](const std::string& what, DWORD error) {
        return HostResult::Failure(HostError::kUnwritable, shown + ": " + what + ": " + SystemError(error));
    };
    // Readers (the data file's own lock among them) may keep it open.
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return HostResult::Failure(HostError::kInUse, shown + ": cannot write: " + SystemError(error));
        return failure("cannot open", error);
    }
    std::string old;
    try {
        char chunk[16384];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr) || got == 0) break;
            old.append(chunk, got);
        }
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        return HostResult::Failure(HostError::kOutOfMemory, shown + ": not enough memory to save it");
    }
    auto writeAt0 = [&](std::string_view content) {
        LARGE_INTEGER start{};
        return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteAll(file, content) && SetEndOfFile(file) &&
               FlushFileBuffers(file);
    };
    if (!writeAt0(bytes)) {
        const DWORD error = GetLastError();
        (void)writeAt0(old);
        CloseHandle(file);
        return failure("cannot write", error);
    }
    CloseHandle(file);
    return HostResult::Success();
}

}  // namespace

std::string FileKindText(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    return "not a regular file";
}

HostResult ResolveFileTarget(const std::string& path, std::string& target) {
    if (path.empty()) return HostResult::Failure(HostError::kUnwritable, path + ": an empty path");
    const std::u16string wide = platform::Utf8ToUtf16(path);
    std::u16string final;
    if (FinalPathOf(wide, &final)) {
        target = platform::Utf16ToUtf8(final);
        return HostResult::Success();
    }
    // The file is made where the path points, in its folder as resolved.
    std::u16string folder;
    if (FinalPathOf(DirectoryOf(wide), &folder))
        target = platform::Utf16ToUtf8(Joined(folder, NameOf(wide)));
    else
        target = path;  // a folder that is not there: the step that needs it says so
    return HostResult::Success();
}

HostResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string resolved;
    if (HostResult r = ResolveFileTarget(path, resolved); !r) return r;
    const std::string shown = resolved == path ? path : path + " (" + resolved + ")";
    const std::u16string target = platform::Utf8ToUtf16(resolved);
    const std::u16string directory = DirectoryOf(target);
    auto failure = [&](const std::string& what, DWORD error) {
        return HostResult::Failure(HostError::kUnwritable, shown + ": " + what + ": " + SystemError(error));
    };
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return HostResult::Failure(HostError::kTargetRefused,
                                   shown + ": is " +
                                       std::string(existing & FILE_ATTRIBUTE_DIRECTORY ? "a folder" : "a device") +
                                       ", not a regular file; left alone");

    RemoveStaleTemporaries(directory, NameOf(target));
    if (existing != INVALID_FILE_ATTRIBUTES && LinkCountOf(target) > 1) return WriteInPlace(shown, target, bytes);
    std::u16string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = Joined(directory, u"." + NameOf(target) + u".tmp-" + RandomSuffix());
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
    SetFileAttributesW(temporary.c_str(), (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return HostResult::Failure(HostError::kInUse, shown + ": cannot replace: " + SystemError(error));
        return failure("cannot replace", error);
    }
    return HostResult::Success();
}

HostResult LookAtFile(const std::string& path, bool& exists, mode_t& mode) {
    const DWORD attributes = GetFileAttributesW(platform::Utf8ToUtf16(path).c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    mode = !exists ? 0 : (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
    if (exists) return HostResult::Success();
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return HostResult::Success();
    return HostResult::Failure(HostError::kUnreadable, path + ": " + SystemError(error));
}

HostResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    auto unreadable = [&](const std::string& why) {
        return HostResult::Failure(HostError::kUnreadable, path + ": " + why);
    };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    const std::u16string wide = platform::Utf8ToUtf16(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return HostResult::Failure(HostError::kNotFound, path + ": cannot open: " + SystemError(error));
        return unreadable("cannot open: " + SystemError(error));
    }
    auto fail = [&](HostResult result) {
        CloseHandle(file);
        bytes.clear();
        return result;
    };
    if (GetFileType(file) != FILE_TYPE_DISK) return fail(unreadable("is a device, not a regular file"));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return fail(unreadable("cannot read: " + SystemError(GetLastError())));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(unreadable("is a folder, not a regular file"));
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxBytes) return fail(unreadable(tooLarge));
    try {
        bytes.reserve(static_cast<size_t>(size));
        char chunk[16384];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr))
                return fail(unreadable("cannot read: " + SystemError(GetLastError())));
            if (got == 0) break;
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() + got > maxBytes) return fail(unreadable(tooLarge));
            bytes.append(chunk, got);
        }
    } catch (const std::bad_alloc&) {
        return fail(HostResult::Failure(HostError::kOutOfMemory, path + ": not enough memory to read it"));
    }
    CloseHandle(file);
    return HostResult::Success();
}
