// The same on Linux and Windows: the system calls are DataFileSystem's.
#include "host/session/DataFileLock.h"

#include "host/hostkit/AtomicFile.h"

namespace larkspur {

namespace {

HostResult InUse(const std::string& dataPath) {
    return HostResult::Failure(HostError::kInUse, "another larkspur is using the data file " + dataPath +
                                                      "; close it first, or name another file with --data");
}

// A lock file that another utility removed between our open and our lock
// (it refused its data file) locks nothing: the lock is taken again on the
// file that is there now. A few turns are plenty; each needs a whole
// refusing start of another utility.
constexpr int kLockTurns = 8;

}  // namespace

HostResult DataFileLock::Acquire(const std::string& dataPath, std::unique_ptr<DataFileLock>& lock) {
    lock.reset();
    std::unique_ptr<DataFileLock> made(new DataFileLock());
    made->dataPath = dataPath;
    if (HostResult resolved = ResolveFileTarget(dataPath, made->targetPath); !resolved)
        return resolved.Within("cannot keep the data file " + dataPath);
    made->lockPath = made->targetPath + ".lock";

    // A device, a pipe or a folder is refused before anything is made beside
    // it: "/dev/null.lock" is no file of ours.
    const DataFileSystem::Found found = DataFileSystem::Examine(made->targetPath);
    if (found.exists && !found.regular)
        return HostResult::Failure(HostError::kTargetRefused, "the data file " + dataPath + " is " + found.kind +
                                                                  ", not a regular file; it was left as it is");

    HostResult locked = HostResult::Success();
    for (int turn = 0; turn < kLockTurns; ++turn) {
        locked = DataFileSystem::LockLockFile(made->lockPath, made->lockFile, made->createdLockFile);
        if (!locked || DataFileSystem::StillAt(made->lockFile, made->lockPath)) break;
        DataFileSystem::Close(made->lockFile);
        made->lockFile = DataFileSystem::kNoHandle;
        locked = HostResult::Failure(HostError::kInUse, made->lockPath);
    }
    if (locked.Error() == HostError::kInUse) return InUse(dataPath);
    if (locked.Error() == HostError::kUnwritable) {
        // Nothing can be written into this folder, the data file included:
        // the utility still shows what is stored and offers another file.
        made->cannotSave = locked;
    } else if (!locked) {
        return locked.Within("cannot keep the data file " + dataPath);
    }
    if (HostResult held = made->HoldDataFile(); !held) {
        made->Abandon();
        return held;
    }
    lock = std::move(made);
    return HostResult::Success();
}

HostResult DataFileLock::HoldDataFile() {
    if (!DataFileSystem::Examine(targetPath).exists) return HostResult::Success();
    const HostResult held = DataFileSystem::LockDataFile(targetPath, dataFile);
    if (held.Error() == HostError::kInUse) return InUse(dataPath);
    // One that cannot be opened is refused by the load, with its reason.
    return HostResult::Success();
}

HostResult DataFileLock::Save(const std::function<HostResult()>& save) {
    if (dataFile != DataFileSystem::kNoHandle && DataFileSystem::MustReleaseToReplace(dataFile)) {
        DataFileSystem::Close(dataFile);
        dataFile = DataFileSystem::kNoHandle;
    }
    HostResult saved = save();
    if (dataFile == DataFileSystem::kNoHandle || DataFileSystem::ReplacedSince(dataFile, targetPath)) {
        // The new file is locked before the old one is let go. Failing to
        // lock it costs only the guard against a hard link made since: the
        // lock file still turns every other path away.
        DataFileSystem::Handle previous = dataFile;
        dataFile = DataFileSystem::kNoHandle;
        (void)HoldDataFile();
        DataFileSystem::Close(previous);
    }
    return saved;
}

void DataFileLock::Abandon() {
    DataFileSystem::Close(dataFile);
    dataFile = DataFileSystem::kNoHandle;
    if (createdLockFile && lockFile != DataFileSystem::kNoHandle)
        DataFileSystem::RemoveAndClose(lockFile, lockPath);
    else
        DataFileSystem::Close(lockFile);
    createdLockFile = false;
    lockFile = DataFileSystem::kNoHandle;
}

DataFileLock::~DataFileLock() {
    DataFileSystem::Close(dataFile);
    DataFileSystem::Close(lockFile);
}

}  // namespace larkspur
