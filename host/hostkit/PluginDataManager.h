// PluginDataManager: the host's store of plug-in data records. It presents
// the PluginDataMgr view the plug-in expects (an indexed array of entry
// pointers, looked up by type in index order) over entries whose bytes live
// in memory streams, and persists the entries to a data file.
//
// Entries: each has a type, two host words, the number of bytes it holds
// (dataSize) and a stream. A stream keeps its bytes in memory and offers the
// seek/read/write the plug-in calls; an entry may also have no stream, and the
// array may hold a null element (both for tests of the plug-in's handling).
// Registering entries never moves existing ones: the pointers the plug-in
// holds stay valid for the manager's life.
//
// The data file: a small binary format of our own (magic, version, entry
// count, then per entry type, host words, dataSize, whether it has a stream
// and the stream's bytes, then a CRC-32 of everything before it). Saving
// writes a temporary file in the same directory, flushes it to disk and
// renames it over the old one, so a crash never leaves a half-written file.
// Loading refuses a file that is cut short, has a bad magic, version,
// checksum or an entry that contradicts itself, with a message saying what
// and where; the manager is left unchanged then. What a file may claim is
// bounded by what it holds and by maxima no real file approaches: at most
// kMaxFileBytes bytes, kMaxEntries elements, MemoryPluginDataStream::kMaxBytes
// bytes in one entry. Every entry has its stream (one without could never
// take the plug-in's record), and a record it holds is at least as long as a
// record's header (kPluginDataHeaderSize) or empty. Saving writes only what
// loading takes back. The file is written with WriteFileAtomically
// (AtomicFile.h: through symbolic links, regular files only), readable by its
// owner only; only a regular file is read.
//
// Threads: not locked. The host and the plug-in use it on the host's
// user-interface thread, and the worker of a "Set" writes through it while
// the user-interface thread waits; that is the only overlap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/hostkit/HostResult.h"
#include "plugin/PluginDataMgr.h"

// A stream over bytes in memory. Seek, Read and Write answer 0 for success
// and -1 for a bad origin or position; Read and Write move the position by
// what they transferred. A seek may go past the end (up to kMaxPosition);
// writing past the end grows the bytes, up to kMaxBytes: a write that would
// go further, or for which there is no memory, answers -1 and changes
// nothing. The counters let tests see whether the plug-in read or wrote at
// all; ChangeCount counts only what changed the bytes (a write of the bytes
// already there is not a change), so that the host can tell unsaved data
// without comparing the bytes.
class MemoryPluginDataStream final : public PluginDataStream {
public:
    // The most bytes a stream holds: what one entry of the data file may.
    static constexpr uint64_t kMaxBytes = 1u << 20;
    static constexpr uint64_t kMaxPosition = static_cast<uint64_t>(INT64_MAX);

    MemoryPluginDataStream() = default;
    explicit MemoryPluginDataStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ~MemoryPluginDataStream() = default;

    // origin 0 = start, 1 = current position, 2 = end.
    int32_t Seek(int64_t offset, uint32_t origin) override;
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void SetBytes(std::vector<uint8_t> bytes);
    uint64_t Position() const { return position_; }
    uint32_t SeekCount() const { return seeks_; }
    uint32_t ReadCount() const { return reads_; }
    uint32_t WriteCount() const { return writes_; }
    uint64_t ChangeCount() const { return changes_; }
    // The CRC-32 of Bytes(), kept until they change: the data file's checksum
    // is put together from its entries', so that a save reads only the bytes
    // that changed since the last load or save.
    uint32_t Crc32() const;

private:
    friend class PluginDataManager;
    // The CRC-32 of the bytes as they are now, found while they were read.
    void KnowCrc32(uint32_t crc) const;

    std::vector<uint8_t> bytes_;
    uint64_t changes_ = 0;
    mutable uint32_t crc_ = 0;
    mutable uint64_t crcChanges_ = UINT64_MAX;  // ChangeCount() when crc_ was found
    uint64_t position_ = 0;
    uint32_t seeks_ = 0;
    uint32_t reads_ = 0;
    uint32_t writes_ = 0;
};

class PluginDataManager {
public:
    enum class StreamKind { Memory, None };

    static constexpr uint64_t kMaxFileBytes = 16u << 20;
    static constexpr uint32_t kMaxEntries = 1024;

    PluginDataManager();
    ~PluginDataManager();
    PluginDataManager(const PluginDataManager&) = delete;
    PluginDataManager& operator=(const PluginDataManager&) = delete;

    // What the plug-in is given (HostContext.pluginDataMgr). Its address stays
    // the same for the manager's life; its count and entry array follow every
    // registration.
    PluginDataMgr* Mgr() { return &view_; }

    // Registers an entry at the end of the array and answers its index. With a
    // memory stream, the stream starts with `bytes` and dataSize is their
    // length.
    int32_t AddEntry(uint32_t dataType, StreamKind kind = StreamKind::Memory, std::vector<uint8_t> bytes = {});
    // Registers a null element at the end of the array; answers its index.
    int32_t AddNullEntry();

    int32_t Count() const { return view_.count; }
    // Null for an index outside the array or a null element.
    PluginDataEntry* Entry(int32_t index);
    MemoryPluginDataStream* Stream(int32_t index);
    // Index of the first entry of the type, or -1.
    int32_t FindIndex(uint32_t dataType) const;
    // The first dataSize bytes of the stream of the first entry of the type
    // (fewer when the stream holds fewer); empty without such an entry or
    // stream.
    std::vector<uint8_t> Data(uint32_t dataType) const;

    // Removes every entry.
    void Clear();

    // Replaces the entries with those of the file; on any failure the manager
    // is unchanged: kNotFound (no file at the path), kMalformed (not a data
    // file of this format, or damaged), kUnreadable (also not a regular file,
    // or larger than kMaxFileBytes).
    // (A path made from a UTF-8 name takes PathFromUtf8, AtomicFile.h.)
    HostResult LoadFromFile(const std::filesystem::path& path);
    // Writes the entries atomically (temporary file, flush, rename):
    // kUnwritable on failure, also for an entry without its memory stream
    // or holding more than an entry may, and for more entries or bytes in
    // all than loading takes (kMaxEntries, kMaxFileBytes), the file left as it
    // was; kTargetRefused when the path names
    // something other than a regular file.
    HostResult SaveToFile(const std::filesystem::path& path) const;

    // What the data file would hold, told cheaply: the manager's own changes,
    // each stream's ChangeCount, and every field of each entry that the
    // plug-in may set directly. Two stamps of the same manager that compare
    // equal mean that Serialize() gives the same bytes at both moments; so the
    // host tells unsaved data without serialising the store.
    struct ChangeStamp {
        uint64_t changes = 0;
        std::vector<uint64_t> entries;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp Stamp() const;

    // The data file's bytes for the current entries (what SaveToFile writes).
    std::vector<uint8_t> Serialize() const;
    // Replaces the entries with those of a data file's bytes, as LoadFromFile
    // does with the file's (kMalformed, the manager unchanged, on failure).
    // After success Serialize() gives back exactly these bytes.
    HostResult Deserialize(const std::vector<uint8_t>& bytes);

private:
    struct Slot {
        std::unique_ptr<PluginDataEntry> entry;  // null for a null element
        std::unique_ptr<MemoryPluginDataStream> stream;
    };
    void RefreshView();
    HostResult Deserialize(const uint8_t* data, size_t size);

    std::vector<Slot> slots_;
    uint64_t changes_ = 0;  // entries added, removed or replaced
    std::vector<PluginDataEntry*> pointers_;
    PluginDataMgr view_{0, nullptr};
};
