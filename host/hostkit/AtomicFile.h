// AtomicFile: the one way the host replaces a file (the utility's data file,
// a batch-save document), so that a crash, a power loss or a full disk leaves
// either the old file or the new one, never a part of either.
//
// The bytes go to a new temporary file in the target's own folder (so that
// the rename stays on one file system), which gets the mode asked for, is
// flushed to the disk and renamed over the target; then the folder is flushed
// too, so that the rename itself outlasts a power loss. On any failure the
// temporary file is removed and the target is as it was.
//
// No state; any thread (two writers of one target: the last rename wins).
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "host/hostkit/HostResult.h"

// Replaces or creates `path` with `bytes`; kUnwritable with the step that
// failed and the system's reason.
HostResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);
