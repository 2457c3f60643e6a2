// DataFileLock: FILE.lock, held while a utility uses the data file FILE. Two
// utilities on one data file would each overwrite what the other stored; the
// second one is turned away instead (kInUse), with a message that names the
// file and the way out. FILE is the file the path names once its symbolic
// links are followed, in its folder written without links (ResolveFileTarget,
// AtomicFile.h), so two paths to one file take one lock.
//
// Two forms: an advisory lock on the lock file (DataFileLock.cpp), and on
// Windows the lock file opened without sharing (win/DataFileLock.cpp). The
// lock goes with the object, or with the process.
//
// Threads: any; one object per data file and process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/hostkit/HostResult.h"

namespace larkspur {

class DataFileLock {
public:
    // Locks the lock file of the file dataPath names (creating it) into `lock`.
    static HostResult Acquire(const std::string& dataPath, std::unique_ptr<DataFileLock>& lock);

    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

private:
    // The system's handle of the open lock file (a descriptor, or a HANDLE).
    explicit DataFileLock(std::intptr_t handle) : handle(handle) {}

    std::intptr_t handle;
};

}  // namespace larkspur
