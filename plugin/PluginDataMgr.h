// The host's plug-in data manager, as the plug-in sees it. The manager, its
// entries and their streams belong to the host (hostkit implements them); the
// plug-in only looks entries up by type in index order, reads an entry's
// dataSize, and seeks to the start, reads and writes its stream.
// Shared by the plug-in and the host.
//
// Layout: the host builds these records and the plug-in reads them, so both
// sides must agree byte for byte. In a 32-bit process each field sits at its
// offset below; in a 64-bit process the pointers take 8 bytes and keep their
// order, every other field its offset. Both are checked at compile time.
#pragma once

#include <cstddef>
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

static_assert(offsetof(PluginDataEntry, dataType) == 0);
static_assert(offsetof(PluginDataEntry, hostWords) == 4);
static_assert(offsetof(PluginDataEntry, dataSize) == 12);
static_assert(offsetof(PluginDataEntry, stream) == 16);
static_assert(offsetof(PluginDataMgr, count) == 0);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PluginDataEntry) == 20);
static_assert(offsetof(PluginDataMgr, entries) == 4);
static_assert(sizeof(PluginDataMgr) == 8);
#else
static_assert(sizeof(PluginDataEntry) == 24);
static_assert(offsetof(PluginDataMgr, entries) == 8);
static_assert(sizeof(PluginDataMgr) == 16);
#endif
