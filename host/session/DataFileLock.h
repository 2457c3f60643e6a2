// DataFileLock: held while a utility uses a data file. Two utilities on one
// data file would each overwrite what the other stored; the second one is
// turned away instead (kInUse), with a message that names the file and the
// way out.
//
// The lock belongs to the file, whichever name reaches it. It has two parts:
// - FILE.lock, an empty file beside the file the path names once its links
//   are followed, in its folder written without links (ResolveFileTarget,
//   AtomicFile.h): every spelling of that path (symbolic links, "..", case
//   and short names on Windows) meets it, and it holds while the data file is
//   replaced by a save or does not exist yet;
// - a lock on the data file itself, the object the system names by device
//   and inode (on Windows by volume serial number and file index): a hard
//   link is another name with its own FILE.lock, but the same object. A save
//   that puts a new file in place (AtomicFile) moves this part to the new
//   file (Save).
//
// What is there must be a regular file or nothing: a folder, a device or a
// named pipe is refused before any lock is taken (kTargetRefused). A lock
// file that Acquire made is removed again when the data file is refused
// afterwards (Abandon), so a refused file leaves nothing behind; one that was
// there before stays, as it may belong to an earlier run.
//
// A folder where no lock file can be made (read-only, or one that cannot be
// created) is no reason not to start: Acquire then holds only the data file's
// own lock, when there is a file, and says why in CannotSaveReason (nothing
// can be saved there either).
//
// The system calls are in DataFileSystem.h (the Linux form DataFileSystem.cpp,
// the Windows form win/DataFileSystem.cpp); this file and DataFileLock.cpp are
// the same on both.
//
// Threads: any; one object per data file and process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/hostkit/HostResult.h"
#include "host/session/DataFileSystem.h"

namespace larkspur {

class DataFileLock {
public:
    // Locks the data file dataPath names into `lock`. Success may still come
    // with CannotSaveReason() set.
    static HostResult Acquire(const std::string& dataPath, std::unique_ptr<DataFileLock>& lock);

    // Why nothing can be saved where the data file is (the folder refuses a
    // file), or empty.
    const HostResult& CannotSaveReason() const { return cannotSave; }

    // Runs `save`, which writes the data file, and keeps the lock on the file
    // that is there afterwards.
    HostResult Save(const std::function<HostResult()>& save);

    // Lets go of the lock and removes the lock file when Acquire made it: for
    // a data file that was refused after it was locked.
    void Abandon();

    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

private:
    DataFileLock() = default;
    // Locks the data file itself when there is one: kInUse when another
    // utility holds it through another name.
    HostResult HoldDataFile();

    std::string dataPath;    // as given, for the messages
    std::string targetPath;  // the file it names (ResolveFileTarget)
    std::string lockPath;    // targetPath + ".lock"
    DataFileSystem::Handle lockFile = DataFileSystem::kNoHandle;
    DataFileSystem::Handle dataFile = DataFileSystem::kNoHandle;
    bool createdLockFile = false;
    HostResult cannotSave = HostResult::Success();
};

}  // namespace larkspur
