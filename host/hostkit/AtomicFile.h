// AtomicFile: the one way the host replaces a file (the utility's data file,
// a batch-save document), so that a crash, a power loss or a full disk leaves
// either the old file or the new one, never a part of either; and the one way
// it reads such a file whole.
//
// Writing. A path that is a symbolic link (or a chain of them) is followed to
// the file it names, and that file is replaced, in its own folder: the link
// stays a link. What is there must be a regular file (or nothing): a folder,
// a named pipe, a device or a socket is refused and left alone. The bytes go
// to a new temporary file ".NAME.tmp-XXXXXX" beside the target (so that the
// rename stays on one file system), created close-on-exec and locked (flock)
// while it is written; it gets the mode asked for, is flushed to the disk and
// renamed over the target; then the folder is flushed too, so that the rename
// itself outlasts a power loss. On any failure the temporary file is removed
// and the target is as it was.
//
// A target with more than one name (hard links) is the one exception: a
// rename would put a new file under the name it came through and leave every
// other name on the old one, so two names that were one file would hold two
// different settings. Such a file is written in place, through its own inode:
// what it held is read first and written back when the write fails (a full
// disk, a size limit), so a failure still leaves it as it was; only a crash
// or a power loss in the middle of the write can leave it partly written,
// which the readers of the host's files (a checksum, a JSON parser) refuse
// instead of taking it.
//
// The Windows form is win/AtomicFile.cpp (the same rules, with the system's
// replacing move and its link count).
//
// A save that was killed leaves its temporary file behind. Every save first
// removes the temporary files of its own target that nobody holds locked and
// that have not changed for kStaleTemporarySeconds: a writer that is still at
// work holds its lock, and one that has just created its file has not yet
// had the moment to take it.
//
// A file-size limit (ulimit -f) would end the process with SIGXFSZ in the
// middle of a write. The writer sets that signal to be ignored (unless the
// program installed a handler of its own), so the limit is reported as the
// write failure it is.
//
// Reading. Only a regular file is read; its kind is checked before it is
// opened, and it is opened without blocking, so a named pipe or a device is
// refused instead of hanging the reader. A file larger than the caller's
// limit is refused without being read.
//
// No state; any thread (two writers of one target: the last rename wins).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "host/hostkit/HostResult.h"

// A temporary file unchanged for this long, and not locked, is stale.
inline constexpr int kStaleTemporarySeconds = 2;

// Replaces or creates the file `path` names (through its symbolic links) with
// `bytes`: kTargetRefused when that is not a regular file, kUnwritable with
// the step that failed and the system's reason.
HostResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);

// The file `path` names once every symbolic link on the way has been followed
// (at most 40 of them), with its folder written without links, "." or "..":
// two paths to one file give the same target. The file itself need not exist;
// when its folder does not either, the path as followed. kUnwritable when a
// link cannot be read or the links loop.
HostResult ResolveFileTarget(const std::string& path, std::string& target);

// Reads the whole regular file at `path` into `bytes`: kNotFound when there is
// no file, kUnreadable when it is not a regular file, is larger than
// `maxBytes` or cannot be read (the sentence names the path and the reason).
HostResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes);

// Whether a file is at `path` (through its links) and, when it is, the mode a
// replacement keeps (on Windows: 0444 for a read-only file, else 0644): a
// failure other than "no such file" is kUnreadable with the system's reason.
HostResult LookAtFile(const std::string& path, bool& exists, mode_t& mode);

// The host's paths are UTF-8 text. A std::filesystem::path is turned into it,
// and made from it, through UTF-8 explicitly: on Windows path::string() and a
// path made from a plain string go through the ANSI code page, which mangles
// or refuses every name outside it ("Daten für Geschäft 日本語").
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// What kind of file a stat's mode describes, in words ("a folder", "a named
// pipe", ...), for the sentences that refuse it.
std::string FileKindText(mode_t mode);
