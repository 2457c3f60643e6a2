// DataFileSystem: the few system calls DataFileLock is made of, so that the
// lock's rules are written once (DataFileLock.cpp) over two systems: the
// Linux form DataFileSystem.cpp (open, flock, fstat), the Windows form
// win/DataFileSystem.cpp (CreateFileW, LockFileEx, GetFileInformationByHandle).
// Paths are UTF-8; every one reaches the system as the system's own text
// (wide on Windows).
//
// No state; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "host/hostkit/HostResult.h"

namespace larkspur::DataFileSystem {

// An open file: a descriptor, or a HANDLE.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// Whether something is at `path` (not followed: the path is resolved), and
// when it is not a regular file, what it is in words ("a folder").
struct Found {
    bool exists = false;
    bool regular = false;
    std::string kind;
};
Found Examine(const std::string& path);

// Creates or opens the lock file and locks it without waiting. kInUse when
// another process holds it; kUnwritable when the folder takes no file (with
// the system's reason); kUnreadable when a lock file there cannot be opened
// or locked. `created` says that this call made the file.
HostResult LockLockFile(const std::string& path, Handle& handle, bool& created);

// Whether the open lock file is still the file at `path` (one removed by a
// utility that refused its data file meanwhile is not).
bool StillAt(Handle handle, const std::string& path);

// Opens the existing regular file at `path` and takes the lock of that file
// object, without waiting: kInUse when another process holds it.
HostResult LockDataFile(const std::string& path, Handle& handle);

// Whether the file at `path` is another object than the one `handle` holds
// (a save put a new file in its place), or there is none.
bool ReplacedSince(Handle handle, const std::string& path);

// Whether the held data file must be let go for a save to put a new file in
// its place: the system refuses to replace a file that is open.
bool MustReleaseToReplace(Handle handle);

void Close(Handle handle);
// Removes the locked lock file at `path` and closes it, in the order in
// which nobody else can lock it in between.
void RemoveAndClose(Handle handle, const std::string& path);

}  // namespace larkspur::DataFileSystem
