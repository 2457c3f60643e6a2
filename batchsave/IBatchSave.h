// The page's side of the host's batch save: the host drives it through the
// controller to write a page's settings into its batch-save store as setting
// keys, to read them back, and to commit pending edits into the data manager.
//
// A settings page that takes part in batch save derives from IBatchSave as its
// second base; the whole page may be destroyed through this base. The
// interface has no data members. Every operation runs on the thread that
// calls the plug-in's exported functions (the host's user-interface thread)
// and returns a 32-bit result, 1 meaning success.
#pragma once

#include <cstdint>

class IBatchSave {
public:
    virtual ~IBatchSave() = default;

    // Writes the page's settings into the host's store as setting keys.
    virtual int32_t BatchExport() = 0;
    // Stores pending edits of the page into the data manager.
    virtual int32_t BatchCommit() = 0;
    // Reads the settings back from the host's store into the page's record.
    // The argument is not used.
    virtual int32_t BatchImport(int unused) = 0;
};
