// The host's store of plug-in data records and the data file they are kept in (format, checksum, limits, atomic saves).
#include "host/hostkit/PluginDataManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <string>

#include <zlib.h>

#include "host/hostkit/AtomicFile.h"
#include "plugin/PluginData.h"

// ---------------------------------------------------------------------------
// MemoryPluginDataStream
// ---------------------------------------------------------------------------

int32_t MemoryPluginDataStream::Seek(int64_t offset, uint32_t origin) {
    // Counted before the arguments are looked at, so refused calls count too; Read and Write do
    // the same.
    ++seeks_;
    uint64_t base = 0;
    // The origins have the numbers of SEEK_SET, SEEK_CUR and SEEK_END.
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = position_;
            break;
        case 2:
            base = bytes_.size();
            break;
        default:
            return -1;
    }
    // Any place from 0 to the largest position is a place to stand, also
    // beyond the end (as in a file); one before the start or past the
    // largest position is refused, and the position stays.
    uint64_t target = 0;
    if (offset >= 0) {
        const uint64_t forward = static_cast<uint64_t>(offset);
        // Compares with the room left instead of adding first, since base + forward could pass the
        // limit unnoticed; the min keeps the subtraction from wrapping for a base above the limit.
        if (forward > kMaxPosition - std::min(base, kMaxPosition)) return -1;
        target = base + forward;
    } else {
        // The magnitude of the most negative offset fits an unsigned 64 bits.
        const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        // Seeking -3 from the end of a 10-byte stream gives back = 3 and target 7; -11 would land
        // before the start and is refused.
        if (back > base) return -1;
        target = base - back;
    }
    position_ = target;
    return 0;
}

int32_t MemoryPluginDataStream::Read(void* buffer, uint32_t count) {
    ++reads_;
    if (buffer == nullptr && count != 0) return -1;
    // A position at or beyond the end leaves nothing available; without this test the unsigned
    // subtraction would wrap to a huge count.
    const uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const uint64_t n = std::min<uint64_t>(available, count);
    if (n != 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    // A short read still answers 0, and only the position tells how much came: at position 8 of 10
    // bytes, a request for 5 copies 2, moves to 10 and leaves the rest of the buffer as it was.
    position_ += n;
    return 0;
}

int32_t MemoryPluginDataStream::Write(const void* buffer, uint32_t count) {
    ++writes_;
    if (buffer == nullptr && count != 0) return -1;
    // Nothing is written that would leave the stream longer than an entry of
    // the data file may be.
    if (position_ > kMaxBytes || count > kMaxBytes - position_) return -1;
    const uint64_t end = position_ + count;
    const bool grows = end > bytes_.size();
    try {
        if (grows) bytes_.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (count != 0) {
        if (grows || std::memcmp(bytes_.data() + position_, buffer, count) != 0) ++changes_;
        std::memcpy(bytes_.data() + position_, buffer, count);
    }
    position_ = end;
    return 0;
}

void MemoryPluginDataStream::SetBytes(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    position_ = 0;
    ++changes_;
}

// ---------------------------------------------------------------------------
// The data file
// ---------------------------------------------------------------------------

namespace {

constexpr std::array<uint8_t, 4> kMagic = {'L', 'K', 'P', 'D'};
constexpr uint32_t kFileVersion = 1;
// The same limit that MemoryPluginDataStream::Write enforces, so an entry grown by writes cannot
// become too large for the file.
constexpr uint64_t kMaxEntryBytes = MemoryPluginDataStream::kMaxBytes;

// These values are stored in the file as each element's first byte, so renumbering them would make
// existing files unreadable.
enum EntryKind : uint8_t { kNullElement = 0, kWithoutStream = 1, kWithStream = 2 };

// The CRC-32 of zlib, IEEE polynomial, as the file has always carried it:
// the checksum `crc` of what came before, continued over data. Fed in pieces
// because zlib takes a 32-bit length.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    uLong value = crc;
    while (size != 0) {
        const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        value = crc32(value, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(value);
}

// The checksum of two pieces one after the other, from theirs (the second
// one's length at most an entry's bytes).
uint32_t Crc32Joined(uint32_t first, uint32_t second, size_t secondSize) {
    return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondSize)));
}

// An entry's bytes inside a data file, and their checksum.
struct CheckedBytes {
    size_t offset;
    uint32_t crc;
};

// The checksum of the bytes of pieces that lie in `data` in order, each
// checksum known, and of the bytes between them.
uint32_t Crc32Around(const uint8_t* data, size_t size, const std::vector<std::pair<CheckedBytes, size_t>>& pieces) {
    uint32_t crc = 0;
    size_t done = 0;
    for (const auto& [piece, length] : pieces) {
        crc = Crc32(data + done, piece.offset - done, crc);
        crc = Crc32Joined(crc, piece.crc, length);
        done = piece.offset + length;
    }
    return Crc32(data + done, size - done, crc);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01, which
    // Reader::U32 puts together again.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian fields and remembers where a failure happened.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool U8(uint8_t* v) {
        if (size_ - pos_ < 1) return false;
        *v = data_[pos_++];
        return true;
    }
    bool U32(uint32_t* v) {
        if (size_ - pos_ < 4) return false;
        *v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
             uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>* out) {
        if (size_ - pos_ < n) return false;
        out->assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    void Skip(size_t n) { pos_ += std::min(n, size_ - pos_); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The checksums of the entries' bytes in the body of a data file (all but its
// last four bytes), found in one pass over it as far as the entries can be
// told apart; the checksum of the whole is put together from them.
std::vector<std::pair<CheckedBytes, size_t>> ChecksumEntries(const uint8_t* data, size_t size) {
    std::vector<std::pair<CheckedBytes, size_t>> pieces;
    Reader in(data, size);
    std::vector<uint8_t> skip;
    uint32_t version = 0, count = 0;
    if (!in.Bytes(kMagic.size(), &skip) || !in.U32(&version) || !in.U32(&count)) return pieces;
    for (uint32_t i = 0; i < count && in.Remaining() != 0; ++i) {
        uint8_t kind = 0;
        uint32_t fields[4];
        uint32_t byteCount = 0;
        in.U8(&kind);
        if (kind == kNullElement) continue;
        if (kind != kWithoutStream && kind != kWithStream) break;
        if (!in.U32(&fields[0]) || !in.U32(&fields[1]) || !in.U32(&fields[2]) || !in.U32(&fields[3])) break;
        if (kind == kWithoutStream) continue;
        if (!in.U32(&byteCount) || byteCount > in.Remaining()) break;
        pieces.push_back({{in.Position(), Crc32(data + in.Position(), byteCount)}, byteCount});
        in.Skip(byteCount);
    }
    return pieces;
}

HostResult Malformed(std::string message) { return HostResult::Failure(HostError::kMalformed, std::move(message)); }

std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Starts at the top four bits and keeps leading zeros, so the text has eight digits: 0x1F
    // becomes 0x0000001F.
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    return text;
}

}  // namespace

uint32_t MemoryPluginDataStream::Crc32() const {
    if (crcChanges_ != changes_) KnowCrc32(::Crc32(bytes_.data(), bytes_.size()));
    return crc_;
}

void MemoryPluginDataStream::KnowCrc32(uint32_t crc) const {
    crc_ = crc;
    crcChanges_ = changes_;
}

// ---------------------------------------------------------------------------
// PluginDataManager
// ---------------------------------------------------------------------------

PluginDataManager::PluginDataManager() = default;
PluginDataManager::~PluginDataManager() = default;

void PluginDataManager::RefreshView() {
    ++changes_;
    pointers_.clear();
    for (const Slot& slot : slots_) pointers_.push_back(slot.entry.get());
    view_.count = static_cast<int32_t>(pointers_.size());
    view_.entries = pointers_.empty() ? nullptr : pointers_.data();
}

int32_t PluginDataManager::AddEntry(uint32_t dataType, StreamKind kind, std::vector<uint8_t> bytes) {
    Slot slot;
    slot.entry = std::make_unique<PluginDataEntry>();
    slot.entry->dataType = dataType;
    slot.entry->hostWords[0] = 0;
    slot.entry->hostWords[1] = 0;
    slot.entry->dataSize = 0;
    slot.entry->stream = nullptr;
    if (kind == StreamKind::Memory) {
        // Taken before the move in the next line, which hands the content of bytes to the stream.
        slot.entry->dataSize = static_cast<uint32_t>(bytes.size());
        slot.stream = std::make_unique<MemoryPluginDataStream>(std::move(bytes));
        // A borrowed pointer: the slot keeps the stream alive, and moving the slot into slots_
        // does not move the stream.
        slot.entry->stream = slot.stream.get();
    }
    slots_.push_back(std::move(slot));
    RefreshView();
    return view_.count - 1;
}

int32_t PluginDataManager::AddNullEntry() {
    // A slot with neither entry nor stream shows up as a null pointer in the view. It still takes
    // an index, so code that walks slots_ has to test entry before using it.
    slots_.push_back(Slot{});
    RefreshView();
    return view_.count - 1;
}

PluginDataEntry* PluginDataManager::Entry(int32_t index) {
    // A null answer means either an index out of range or a null element at a valid index.
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(index)].entry.get();
}

MemoryPluginDataStream* PluginDataManager::Stream(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
    // Answers the stream the slot owns, even when the entry's own stream pointer has since been
    // set to another one.
    return slots_[static_cast<size_t>(index)].stream.get();
}

int32_t PluginDataManager::FindIndex(uint32_t dataType) const {
    // The first match wins, so a later entry of the same type can be reached only by its index.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].entry != nullptr && slots_[i].entry->dataType == dataType) return static_cast<int32_t>(i);
    return -1;
}

std::vector<uint8_t> PluginDataManager::Data(uint32_t dataType) const {
    const int32_t index = FindIndex(dataType);
    if (index < 0) return {};
    const Slot& slot = slots_[static_cast<size_t>(index)];
    if (slot.stream == nullptr) return {};
    const std::vector<uint8_t>& bytes = slot.stream->Bytes();
    // The record may be shorter than its stream, and dataSize may have been set too large, so the
    // smaller one counts: of 100 stream bytes, a dataSize of 60 gives 60 and one of 200 gives 100.
    const size_t n = std::min<size_t>(bytes.size(), slot.entry->dataSize);
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
}

void PluginDataManager::Clear() {
    slots_.clear();
    RefreshView();
}

PluginDataManager::ChangeStamp PluginDataManager::Stamp() const {
    ChangeStamp stamp;
    stamp.changes = changes_;
    stamp.entries.reserve(slots_.size() * 4);
    for (const Slot& slot : slots_) {
        if (slot.entry == nullptr) {
            stamp.entries.push_back(UINT64_MAX);
            continue;
        }
        // The same decision as Serialize's: only our own stream is saved.
        const bool withStream = slot.stream != nullptr && slot.entry->stream == slot.stream.get();
        stamp.entries.push_back(uint64_t{slot.entry->dataType} << 32 | slot.entry->dataSize);
        stamp.entries.push_back(uint64_t{slot.entry->hostWords[0]} << 32 | slot.entry->hostWords[1]);
        stamp.entries.push_back(withStream ? 1 : 0);
        stamp.entries.push_back(slot.stream != nullptr ? slot.stream->ChangeCount() : 0);
    }
    return stamp;
}

std::vector<uint8_t> PluginDataManager::Serialize() const {
    // Sized once: a data file at its limit is 16 MiB, and growing by steps
    // would copy it again and again.
    size_t size = kMagic.size() + 4 + 4 + 4;
    for (const Slot& slot : slots_) {
        size += 1;
        if (slot.entry == nullptr) continue;
        size += 16;
        if (slot.stream != nullptr && slot.entry->stream == slot.stream.get()) size += 4 + slot.stream->Bytes().size();
    }
    std::vector<uint8_t> out;
    out.reserve(size);
    std::vector<std::pair<CheckedBytes, size_t>> streams;
    out.assign(kMagic.begin(), kMagic.end());
    PutU32(out, kFileVersion);
    PutU32(out, static_cast<uint32_t>(slots_.size()));
    for (const Slot& slot : slots_) {
        if (slot.entry == nullptr) {
            out.push_back(kNullElement);
            continue;
        }
        // An entry whose stream was swapped for the host's own stays an entry
        // without a stream in the file: only memory streams are ours to save.
        const bool withStream = slot.stream != nullptr && slot.entry->stream == slot.stream.get();
        out.push_back(withStream ? kWithStream : kWithoutStream);
        PutU32(out, slot.entry->dataType);
        PutU32(out, slot.entry->hostWords[0]);
        PutU32(out, slot.entry->hostWords[1]);
        PutU32(out, slot.entry->dataSize);
        if (withStream) {
            const std::vector<uint8_t>& bytes = slot.stream->Bytes();
            PutU32(out, static_cast<uint32_t>(bytes.size()));
            streams.push_back({{out.size(), slot.stream->Crc32()}, bytes.size()});
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    PutU32(out, Crc32Around(out.data(), out.size(), streams));
    return out;
}

HostResult PluginDataManager::Deserialize(const std::vector<uint8_t>& bytes) {
    return Deserialize(bytes.data(), bytes.size());
}

HostResult PluginDataManager::Deserialize(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const size_t minimum = kMagic.size() + 4 + 4 + 4;
    if (bytes.size() < minimum)
        return Malformed("the file is too short to be a data file (" + std::to_string(bytes.size()) + " bytes)");
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return Malformed("the file is not a plug-in data file (bad signature at byte 0)");

    const size_t body = bytes.size() - 4;
    Reader tail(bytes.data() + body, 4);
    uint32_t storedCrc = 0;
    tail.U32(&storedCrc);
    const std::vector<std::pair<CheckedBytes, size_t>> entryBytes = ChecksumEntries(bytes.data(), body);
    if (Crc32Around(bytes.data(), body, entryBytes) != storedCrc)
        return Malformed("the file is damaged (checksum mismatch)");
    auto nextChecked = entryBytes.begin();

    Reader in(bytes.data(), body);
    std::vector<uint8_t> skip;
    in.Bytes(kMagic.size(), &skip);
    uint32_t version = 0, count = 0;
    in.U32(&version);
    if (version != kFileVersion) return Malformed("unsupported data file version " + std::to_string(version));
    in.U32(&count);
    // Every element takes at least one byte, so a larger count is a lie.
    if (count > in.Remaining())
        return Malformed("the file claims " + std::to_string(count) + " entries but is shorter");
    if (count > kMaxEntries)
        return Malformed("the file claims " + std::to_string(count) + " entries, more than the " +
                         std::to_string(kMaxEntries) + " a data file may hold");

    std::vector<Slot> loaded;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "entry " + std::to_string(i) + " (byte " + std::to_string(in.Position()) + ")";
        uint8_t kind = 0;
        if (!in.U8(&kind)) return Malformed(where + ": the file ends early");
        if (kind == kNullElement) {
            loaded.push_back(Slot{});
            continue;
        }
        if (kind != kWithoutStream && kind != kWithStream)
            return Malformed(where + ": unknown entry kind " + std::to_string(kind));
        Slot slot;
        slot.entry = std::make_unique<PluginDataEntry>();
        uint32_t dataType = 0, word0 = 0, word1 = 0, dataSize = 0;
        if (!in.U32(&dataType) || !in.U32(&word0) || !in.U32(&word1) || !in.U32(&dataSize))
            return Malformed(where + ": the file ends early");
        slot.entry->dataType = dataType;
        slot.entry->hostWords[0] = word0;
        slot.entry->hostWords[1] = word1;
        slot.entry->dataSize = dataSize;
        slot.entry->stream = nullptr;
        // An entry without a stream could never take the plug-in's record:
        // whatever the plug-in stored in it would be lost without a word.
        if (kind == kWithoutStream)
            return Malformed(where + ": an entry of type " + Hex(dataType) + " without a stream for its data");
        uint32_t byteCount = 0;
        if (!in.U32(&byteCount)) return Malformed(where + ": the file ends early");
        // Checked before anything is taken: the bytes must be there.
        if (byteCount > in.Remaining()) return Malformed(where + ": the file ends early");
        if (byteCount > kMaxEntryBytes)
            return Malformed(where + ": holds " + std::to_string(byteCount) + " bytes, more than the " +
                             std::to_string(kMaxEntryBytes) + " an entry may hold");
        if (dataSize > byteCount)
            return Malformed(where + ": claims " + std::to_string(dataSize) + " bytes but holds " +
                             std::to_string(byteCount));
        // A record starts with its header; one cut inside it would be read
        // as a record and written back whole over a zeroed header.
        if (dataSize != 0 && dataSize < kPluginDataHeaderSize)
            return Malformed(where + ": a record of " + std::to_string(dataSize) + " bytes, shorter than the " +
                             std::to_string(kPluginDataHeaderSize) + " bytes of a record's header");
        std::vector<uint8_t> data;
        const size_t offset = in.Position();
        in.Bytes(byteCount, &data);
        slot.stream = std::make_unique<MemoryPluginDataStream>(std::move(data));
        while (nextChecked != entryBytes.end() && nextChecked->first.offset < offset) ++nextChecked;
        if (nextChecked != entryBytes.end() && nextChecked->first.offset == offset && nextChecked->second == byteCount)
            slot.stream->KnowCrc32(nextChecked->first.crc);
        slot.entry->stream = slot.stream.get();
        loaded.push_back(std::move(slot));
    }
    if (in.Remaining() != 0)
        return Malformed(std::to_string(in.Remaining()) + " unexpected bytes after the last entry (byte " +
                         std::to_string(in.Position()) + ")");

    slots_ = std::move(loaded);
    RefreshView();
    return HostResult::Success();
}

HostResult PluginDataManager::LoadFromFile(const std::filesystem::path& file) {
    const std::string path = Utf8Path(file);
    std::string bytes;
    const HostResult read = ReadRegularFile(path, kMaxFileBytes, bytes);
    if (read.Error() == HostError::kNotFound)
        return HostResult::Failure(HostError::kNotFound, "no data file at " + path);
    if (!read) return HostResult::Failure(read.Error(), "cannot read the data file " + read.Message());
    return Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).Within(path);
}

HostResult PluginDataManager::SaveToFile(const std::filesystem::path& file) const {
    const std::string path = Utf8Path(file);
    // Only what a load takes back is written: a file the next start refuses
    // would lose everything in it.
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.entry == nullptr) continue;
        const std::string where =
            path + ": not written: entry " + std::to_string(i) + " (type " + Hex(slot.entry->dataType) + ")";
        if (slot.stream == nullptr || slot.entry->stream != slot.stream.get())
            return HostResult::Failure(HostError::kUnwritable,
                                       where + " has no stream of the host's, so its data cannot be kept");
        const uint32_t dataSize = slot.entry->dataSize;
        if (dataSize != 0 && dataSize < kPluginDataHeaderSize)
            return HostResult::Failure(
                HostError::kUnwritable,
                where + " holds a record of " + std::to_string(dataSize) + " bytes, shorter than a record's header");
        if (dataSize > slot.stream->Bytes().size())
            return HostResult::Failure(HostError::kUnwritable, where + " claims " + std::to_string(dataSize) +
                                                                   " bytes but its stream holds " +
                                                                   std::to_string(slot.stream->Bytes().size()));
        if (slot.stream->Bytes().size() > kMaxEntryBytes)
            return HostResult::Failure(
                HostError::kUnwritable,
                where + " holds more than the " + std::to_string(kMaxEntryBytes) + " bytes an entry may hold");
    }
    if (slots_.size() > kMaxEntries)
        return HostResult::Failure(HostError::kUnwritable, path + ": not written: " + std::to_string(slots_.size()) +
                                                               " entries, more than the " +
                                                               std::to_string(kMaxEntries) + " a data file may hold");
    const std::vector<uint8_t> bytes = Serialize();
    // Loading takes at most kMaxFileBytes; a larger file would be refused at
    // the next start with all it holds.
    if (bytes.size() > kMaxFileBytes)
        return HostResult::Failure(HostError::kUnwritable, path + ": not written: the data file would take " +
                                                               std::to_string(bytes.size()) + " bytes, more than the " +
                                                               std::to_string(kMaxFileBytes) +
                                                               " bytes a data file may take");
    // The data file is the user's own: readable by its owner only.
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
}
