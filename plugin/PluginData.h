// Plug-in data records: the 32-byte header every record starts with, the
// data types the plug-in knows, and the plug-in's operations on the host's
// PluginDataMgr (find, write, read) and on a record's payload (defaults).
//
// The data manager, its entries and their streams belong to the host; these
// operations take no lock and keep no state, so they may be called from any
// thread that the host allows to touch its data manager (the plug-in calls
// them on the user-interface thread, and on the worker thread of a "Set"
// while the user-interface thread waits).
//
// The plug-in writes the header of a record it makes but never checks the
// signature, version or size of a record it reads: the host's bytes are
// passed on as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/PluginDataMgr.h"

using PluginDataType = uint32_t;

namespace PluginDataTypes {
inline constexpr PluginDataType kFirst = 0x10001;
inline constexpr PluginDataType kLast = 0x10012;
// This plug-in's own record, BuzzerSettingData.
inline constexpr PluginDataType kBuzzerSettings = 0x1000A;
// Inside the known range but without a default block.
inline constexpr PluginDataType kNoDefaults = 0x1000F;
}  // namespace PluginDataTypes

// "PND" and a zero byte, read as a little-endian 32-bit word.
inline constexpr uint32_t kPluginDataSignature = 0x00444E50u;
// The version of every record this plug-in makes.
inline constexpr uint32_t kPluginDataVersion = 0x00010000u;
inline constexpr size_t kPluginDataHeaderSize = 32;

struct PluginDataHeader {
    uint32_t signature;    // kPluginDataSignature
    uint32_t dataType;     // the record's PluginDataType
    uint32_t version;      // kPluginDataVersion
    uint32_t dataSize;     // bytes of the whole record, header included
    uint8_t reserved[16];  // zero
};
static_assert(sizeof(PluginDataHeader) == kPluginDataHeaderSize);
static_assert(offsetof(PluginDataHeader, dataType) == 4);
static_assert(offsetof(PluginDataHeader, version) == 8);
static_assert(offsetof(PluginDataHeader, dataSize) == 12);
static_assert(offsetof(PluginDataHeader, reserved) == 16);

// Index of the first entry (in index order) whose dataType is `type`; null
// entries never match. -1 when none matches, or the manager or its entry
// array is null or empty.
[[nodiscard]] int32_t FindPluginDataIndex(const PluginDataMgr* mgr, PluginDataType type);

// Writes `size` bytes of `record` as the data of `type`: seeks the entry's
// stream to its start, sets the record's dataSize (bytes 12-15) and the
// entry's dataSize to `size`, and writes. 0 also for an entry without a
// stream, which is left alone together with the record. -1 with nothing
// changed when no entry of the type exists or the manager, its entry array or
// the record is null. A short write is the host's stream's business.
// `record` must hold at least 16 bytes and `size` bytes.
[[nodiscard]] int32_t SetPluginData(PluginDataMgr* mgr, PluginDataType type, void* record, uint32_t size);

// Reads min(entry's dataSize, maxSize) bytes of the data of `type` from the
// start of its stream into `buffer`; bytes beyond that keep their contents.
// 0 (also for an entry without a stream: the buffer is untouched); -1 when no
// entry of the type exists or the manager, its entry array or the buffer is
// null. How many bytes were read is not reported.
[[nodiscard]] int32_t GetPluginData(PluginDataMgr* mgr, PluginDataType type, void* buffer, uint32_t maxSize);

// Writes the default payload of `type` into `record` (from byte 32 on; the
// header is never touched; bytes the type's block does not name keep their
// contents). 0; -5 for a null record; -1 with nothing written for a type
// outside 0x10001-0x10012 and for 0x1000F. `record` must hold at least
// PluginDataDefaultsExtent(type) bytes.
[[nodiscard]] int32_t ApplyPluginDataDefaults(void* record, PluginDataType type);

// The number of bytes from the start of a record that ApplyPluginDataDefaults
// may write for `type` (one past the last byte of its block), or 0 when it
// writes nothing. A caller that makes a record of another plug-in's type
// sizes its buffer with this.
[[nodiscard]] size_t PluginDataDefaultsExtent(PluginDataType type);
