// The Windows form of DataFileSystem (the Linux form is DataFileSystem.cpp).
// The lock file is held open without sharing: a second open of it fails with
// a sharing violation. The data file is held open sharing everything (the
// utility's own reads and writes go through other handles) with a byte range
// far past its end locked, the lock of that file object whichever of its
// names opened it; nothing ever reads or writes there.
#include "host/session/DataFileSystem.h"

#include "host/hostkit/win/SystemErrorText.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace larkspur::DataFileSystem {

namespace {

HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsBusy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The range that stands for the whole file: one byte at 2^62.
constexpr DWORD kLockOffsetHigh = 0x40000000u;

}  // namespace

Found Examine(const std::string& path) {
    const std::u16string wide = platform::Utf8ToUtf16(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {true, false, "a folder"};
    // A device (NUL, COM1, CON) answers for its attributes or not, depending
    // on the system's version, but its kind is never a disk file's.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {attributes != INVALID_FILE_ATTRIBUTES, true, "a regular file"};
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    if (type != FILE_TYPE_DISK || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE)))
        return {true, false, "a device"};
    return {true, true, "a regular file"};
}

HostResult LockLockFile(const std::string& path, Handle& handle, bool& created) {
    handle = kNoHandle;
    created = false;
    const std::u16string wide = platform::Utf8ToUtf16(path);
    // DELETE, so that a lock file this run made can be removed through its
    // own handle (RemoveAndClose).
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (IsBusy(error)) return HostResult::Failure(HostError::kInUse, path);
        // One that is there but cannot be opened may be another user's
        // utility at work: no reason to go on without the lock.
        if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
            return HostResult::Failure(HostError::kUnreadable,
                                       "cannot open the lock file " + path + ": " + SystemErrorText(error));
        return HostResult::Failure(HostError::kUnwritable,
                                   "cannot create the lock file " + path + ": " + SystemErrorText(error));
    }
    // OPEN_ALWAYS says ERROR_ALREADY_EXISTS when the file was there.
    created = GetLastError() != ERROR_ALREADY_EXISTS;
    handle = reinterpret_cast<Handle>(file);
    return HostResult::Success();
}

// Nobody can remove a file that is open without sharing.
bool StillAt(Handle, const std::string&) { return true; }

HostResult LockDataFile(const std::string& path, Handle& handle) {
    handle = kNoHandle;
    HANDLE file = CreateFileW(platform::Utf8ToUtf16(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return HostResult::Failure(HostError::kUnreadable, path + ": cannot open: " + SystemErrorText(GetLastError()));
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return HostResult::Failure(HostError::kTargetRefused, path + " is not a regular file");
    }
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (IsBusy(error)) return HostResult::Failure(HostError::kInUse, path);
        return HostResult::Failure(HostError::kUnreadable, "cannot lock " + path + ": " + SystemErrorText(error));
    }
    handle = reinterpret_cast<Handle>(file);
    return HostResult::Success();
}

bool ReplacedSince(Handle handle, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION held{};
    if (!GetFileInformationByHandle(AsHandle(handle), &held)) return true;
    HANDLE named =
        CreateFileW(platform::Utf8ToUtf16(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (named == INVALID_HANDLE_VALUE) return true;
    BY_HANDLE_FILE_INFORMATION now{};
    const bool asked = GetFileInformationByHandle(named, &now);
    CloseHandle(named);
    // One file: the same volume and the same index on it.
    return !asked || now.dwVolumeSerialNumber != held.dwVolumeSerialNumber ||
           now.nFileIndexHigh != held.nFileIndexHigh || now.nFileIndexLow != held.nFileIndexLow;
}

// A file with one name is replaced by a move, which the system refuses while
// the file is open; one with more names is written in place (AtomicFile.h),
// through its lock.
bool MustReleaseToReplace(Handle handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(AsHandle(handle), &info) || info.nNumberOfLinks <= 1;
}

void Close(Handle handle) {
    if (handle != kNoHandle) CloseHandle(AsHandle(handle));
}

// Marked for deletion through the handle that holds it: the name goes when
// it is closed, and nobody could open it in between.
void RemoveAndClose(Handle handle, const std::string&) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(AsHandle(handle), FileDispositionInfo, &disposition, sizeof disposition);
    Close(handle);
}

}  // namespace larkspur::DataFileSystem
