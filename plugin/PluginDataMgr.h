// The host's plug-in data manager, as the plug-in sees it. The manager, its
// entries and their streams belong to the host (hostkit implements them); the
// plug-in only looks entries up by type in index order, reads an entry's
// dataSize, and seeks to the start, reads and writes its stream.
// Shared by the plug-in and the host.
#pragma once

#include <cstdint>

// Stream of one entry. The first three operations of its table are the ones
// the plug-in calls; the host may add further operations after them.
class PluginDataStream {
public:
    // origin 0 = start. Results are the host's; the plug-in ignores them.
    virtual int32_t Seek(int64_t offset, uint32_t origin) = 0;
    virtual int32_t Read(void* buffer, uint32_t count) = 0;
    virtual int32_t Write(const void* buffer, uint32_t count) = 0;

protected:
    ~PluginDataStream() = default;
};

struct PluginDataEntry {
    uint32_t dataType;
    uint32_t hostWords[2];     // the host's; the plug-in neither reads nor writes them
    uint32_t dataSize;         // bytes the entry currently holds
    PluginDataStream* stream;  // may be null
};

// An indexed array of entry pointers, indices from 0. Elements may be null.
struct PluginDataMgr {
    int32_t count;
    PluginDataEntry** entries;
};
