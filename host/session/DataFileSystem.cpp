// The Linux form of DataFileSystem (the Windows form is
// win/DataFileSystem.cpp): advisory flock locks, which belong to the open
// file and so to its inode, whichever name opened it.
#include "host/session/DataFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/hostkit/AtomicFile.h"

namespace larkspur::DataFileSystem {

Found Examine(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {true, S_ISREG(info.st_mode), FileKindText(info.st_mode)};
}

HostResult LockLockFile(const std::string& path, Handle& handle, bool& created) {
    handle = kNoHandle;
    created = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        created = true;
    } else if (errno == EEXIST) {
        // One that is there but cannot be opened may be another user's
        // utility at work: no reason to go on without the lock.
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return HostResult::Failure(HostError::kUnreadable,
                                       "cannot open the lock file " + path + ": " + std::strerror(errno));
    }
    if (fd < 0)
        return HostResult::Failure(HostError::kUnwritable,
                                   "cannot create the lock file " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (created) ::unlink(path.c_str());
        created = false;
        if (error == EWOULDBLOCK) return HostResult::Failure(HostError::kInUse, path);
        return HostResult::Failure(HostError::kUnreadable, "cannot lock " + path + ": " + std::strerror(error));
    }
    handle = fd;
    return HostResult::Success();
}

bool StillAt(Handle handle, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(static_cast<int>(handle), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

HostResult LockDataFile(const std::string& path, Handle& handle) {
    handle = kNoHandle;
    // Without blocking and without becoming a terminal's: only a regular file
    // is kept, and its kind was looked at before.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return HostResult::Failure(HostError::kUnreadable, path + ": cannot open: " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return HostResult::Failure(HostError::kTargetRefused, path + " is not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return HostResult::Failure(HostError::kInUse, path);
        return HostResult::Failure(HostError::kUnreadable, "cannot lock " + path + ": " + std::strerror(error));
    }
    handle = fd;
    return HostResult::Success();
}

bool ReplacedSince(Handle handle, const std::string& path) { return !StillAt(handle, path); }

// Linux renames over an open file; the descriptor keeps the old inode.
bool MustReleaseToReplace(Handle) { return false; }

void Close(Handle handle) {
    if (handle != kNoHandle) ::close(static_cast<int>(handle));
}

// Unlinked while it is still locked: a utility that opened it meanwhile finds
// its lock on a file that has no name (StillAt) and takes a new one.
void RemoveAndClose(Handle handle, const std::string& path) {
    ::unlink(path.c_str());
    Close(handle);
}

}  // namespace larkspur::DataFileSystem
