// The Linux form of DataFileLock (the Windows form is win/DataFileLock.cpp).
#include "host/session/DataFileLock.h"

#include "host/hostkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace larkspur {

HostResult DataFileLock::Acquire(const std::string& dataPath, std::unique_ptr<DataFileLock>& lock) {
    lock.reset();
    // One lock per real file, however it is reached: beside the file the path
    // names once its links are followed, in its folder written without links.
    std::string target;
    if (HostResult resolved = ResolveFileTarget(dataPath, target); !resolved)
        return resolved.Within("cannot keep the data file " + dataPath);
    const std::string lockPath = target + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return HostResult::Failure(HostError::kUnwritable,
                                   "cannot create the lock file " + lockPath + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.reset(new DataFileLock(fd));
        return HostResult::Success();
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return HostResult::Failure(HostError::kInUse, "another larkspur is using the data file " + dataPath +
                                                          "; close it first, or name another file with --data");
    return HostResult::Failure(HostError::kUnwritable, "cannot lock " + lockPath + ": " + std::strerror(error));
}

DataFileLock::~DataFileLock() { ::close(static_cast<int>(handle)); }  // releases the lock

}  // namespace larkspur
