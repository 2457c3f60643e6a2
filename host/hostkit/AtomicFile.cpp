// The Linux form of the host's one file writer and reader (AtomicFile.h; the
// Windows form is win/AtomicFile.cpp).
#include "host/hostkit/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinksFollowed = 40;

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string SystemError(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Without this a file-size limit kills the process in the middle of write().
void IgnoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// ".NAME.tmp-" followed by the six characters mkostemp puts in.
bool IsTemporaryOf(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix) return false;
    for (char c : entry.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the temporary files of earlier saves of `name` that were abandoned:
// ours (regular, owned by this user), unlocked, and unchanged for a while.
// What cannot be examined is left alone.
void RemoveStaleTemporaries(const std::string& directory, const std::string& name) {
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        ::close(folder);
        return;
    }
    const std::string prefix = "." + name + ".tmp-";
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, prefix)) continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        const bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                               now - opened.st_mtime >= kStaleTemporarySeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Still the file that was examined, not one put there meanwhile.
        if (abandoned && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// Writes `bytes` into the file itself, for a file with more than one name: a
// rename would give the name it came through a new file and leave the other
// names on the old one. What it held is read first and put back when the
// write fails, so a full disk or a size limit leaves it as it was.
HostResult WriteInPlace(const std::string& shown, const std::string& target, const struct stat& expected,
                        std::string_view bytes) {
    auto failure = [&](const std::string& what, int error) {
        return HostResult::Failure(HostError::kUnwritable, shown + ": " + what + ": " + SystemError(error));
    };
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open", errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != expected.st_dev || opened.st_ino != expected.st_ino ||
        !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return HostResult::Failure(HostError::kTargetRefused, "not replaced: " + shown + " changed while it was saved");
    }
    std::string old;
    try {
        old.resize(static_cast<size_t>(opened.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return HostResult::Failure(HostError::kOutOfMemory, shown + ": not enough memory to save it");
    }
    size_t have = 0;
    while (have < old.size()) {
        const ssize_t got = ::pread(fd, old.data() + have, old.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    old.resize(have);
    auto writeAt0 = [&](std::string_view content) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return false;
        if (!WriteAll(fd, content)) return false;
        return ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
    };
    if (!writeAt0(bytes)) {
        const int error = errno;
        (void)writeAt0(old);
        ::close(fd);
        return failure("cannot write", error);
    }
    (void)::close(fd);
    return HostResult::Success();
}

}  // namespace

std::string FileKindText(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

HostResult ResolveFileTarget(const std::string& path, std::string& target) {
    auto unreachable = [&](const std::string& why) {
        return HostResult::Failure(HostError::kUnwritable, path + ": " + why);
    };
    if (path.empty()) return unreachable("an empty path");
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) break;  // the file is made where the path points
            return unreachable("cannot look at " + current + ": " + SystemError(errno));
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (followed == kMaxLinksFollowed) return unreachable("too many symbolic links (a loop?)");
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return unreachable("cannot read the link " + current + ": " + SystemError(errno));
        if (static_cast<size_t>(length) >= link.size()) return unreachable("the link " + current + " is too long");
        link.resize(static_cast<size_t>(length));
        current = link.front() == '/' ? link : Joined(DirectoryOf(current), link);
    }
    const std::string directory = DirectoryOf(current);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(directory.c_str(), nullptr), &std::free);
    // A folder that is not there: the step that needs it says so.
    target = real ? Joined(real.get(), NameOf(current)) : current;
    return HostResult::Success();
}

HostResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    IgnoreFileSizeSignal();
    std::string target;
    if (HostResult resolved = ResolveFileTarget(path, target); !resolved) return resolved;
    const std::string shown = target == path ? path : path + " (" + target + ")";
    auto failure = [&](const std::string& what, int error) {
        return HostResult::Failure(HostError::kUnwritable, shown + ": " + what + ": " + SystemError(error));
    };
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return HostResult::Failure(
            HostError::kTargetRefused,
            "not replaced: " + shown + " is " + FileKindText(existing.st_mode) + ", not a regular file");

    const std::string directory = DirectoryOf(target);
    const std::string name = NameOf(target);
    RemoveStaleTemporaries(directory, name);
    if (exists && existing.st_nlink > 1) return WriteInPlace(shown, target, existing, bytes);

    // Hidden, and unique even when two writers race.
    std::string temporary = directory + "/." + name + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure("cannot create a temporary file in " + directory, errno);
    auto abandon = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(what, error);
    };
    // Held until the file is closed: the mark of a save at work.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return abandon("cannot lock the temporary file");
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the file mode");
    if (!WriteAll(fd, bytes)) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot flush to the disk");
    if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon("cannot replace");
    // The new file is in place and was flushed; a late close error says
    // nothing about its bytes.
    (void)::close(fd);
    // A folder that cannot be opened for this (some file systems) still holds
    // the complete new file.
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return HostResult::Success();
}

HostResult LookAtFile(const std::string& path, bool& exists, mode_t& mode) {
    struct stat info {};
    exists = ::stat(path.c_str(), &info) == 0;
    mode = exists ? (info.st_mode & 07777) : 0;
    if (exists || errno == ENOENT) return HostResult::Success();
    return HostResult::Failure(HostError::kUnreadable, path + ": " + SystemError(errno));
}

HostResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    bytes.clear();
    auto unreadable = [&](const std::string& why) {
        return HostResult::Failure(HostError::kUnreadable, path + ": " + why);
    };
    auto notRegular = [&](mode_t mode) { return unreadable("is " + FileKindText(mode) + ", not a regular file"); };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // The kind first: opening a named pipe would wait for a writer, and would
    // wake one that is waiting.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return HostResult::Failure(HostError::kNotFound, path + ": cannot open: " + SystemError(errno));
        return unreadable("cannot open: " + SystemError(errno));
    }
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    // Without blocking, for a file swapped for a pipe since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return HostResult::Failure(HostError::kNotFound, path + ": cannot open: " + SystemError(errno));
        return unreadable("cannot open: " + SystemError(errno));
    }
    auto fail = [&](HostResult result) {
        ::close(fd);
        bytes.clear();
        return result;
    };
    if (::fstat(fd, &info) != 0) return fail(unreadable("cannot read: " + SystemError(errno)));
    if (!S_ISREG(info.st_mode)) return fail(notRegular(info.st_mode));
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return fail(unreadable(tooLarge));
    try {
        bytes.reserve(static_cast<size_t>(info.st_size));
        char chunk[16384];
        while (true) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0) {
                if (errno == EINTR) continue;
                return fail(unreadable("cannot read: " + SystemError(errno)));
            }
            if (got == 0) break;
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() + static_cast<size_t>(got) > maxBytes) return fail(unreadable(tooLarge));
            bytes.append(chunk, static_cast<size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        return fail(HostResult::Failure(HostError::kOutOfMemory, path + ": not enough memory to read it"));
    }
    ::close(fd);
    return HostResult::Success();
}
