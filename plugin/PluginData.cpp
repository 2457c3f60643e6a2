// The default payload of every plug-in data type the host may ask for, and the
// record moves to and from the host's PluginDataMgr.
#include "plugin/PluginData.h"

#include <cstring>
#include <initializer_list>

#include "buzzer/BuzzerSettingData.h"
#include "plugin/PluginResults.h"

namespace {

// Records are byte blocks of the host's; fields are written through memcpy so
// that a record at any address is handled, and always little-endian.
void PutU8(uint8_t* record, size_t offset, uint8_t value) { record[offset] = value; }

void PutU16(uint8_t* record, size_t offset, uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    std::memcpy(record + offset, bytes, sizeof bytes);
}

// The shifts take the bytes out lowest first whatever the processor's own byte order: 38400
// (0x9600) is stored as 00 96 00 00.
void PutU32(uint8_t* record, size_t offset, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::memcpy(record + offset, bytes, sizeof bytes);
}

// Bytes first..last, both included.
void FillBytes(uint8_t* record, size_t first, size_t last, uint8_t value) {
    // The + 1 counts the last byte too: 932 to 983 is 52 bytes. last must not lie below first, or
    // the unsigned length wraps to a huge one.
    std::memset(record + first, value, last - first + 1);
}

// Copies the characters without their terminator, so the bytes after the text stay as they were.
void PutChars(uint8_t* record, size_t offset, const char* text) {
    std::memcpy(record + offset, text, std::strlen(text));
}

// Only two bytes of each block are written, at 32, 212, 392, 572 and 752; the other 178 keep what
// the record held. The fifth block ends at 32 + 5 * 180 = 932, where the fill begins.
void DefaultsOf10001(uint8_t* r) {
    // The first word of each of five 180-byte blocks.
    for (size_t block = 0; block < 5; ++block) PutU16(r, 32 + block * 180, 0);
    FillBytes(r, 932, 983, 0);
    PutU32(r, 984, 80);
    PutU32(r, 988, 180);
}

void DefaultsOf10002(uint8_t* r) {
    PutU32(r, 32, 0x00060000);
    PutU32(r, 36, 0x00060000);
    PutU32(r, 40, 0x00060000);
    PutU32(r, 44, 0);
    // 144400 bytes, which makes this the largest extent in kDefaults; a record with room for the
    // smaller types only would be overrun here.
    FillBytes(r, 48, 144447, 0);
}

void DefaultsOf10003(uint8_t* r) {
    PutU32(r, 32, 0);
    PutU32(r, 36, 1);
    PutU32(r, 40, 0);
    PutU32(r, 44, 0);
}

void DefaultsOf10004(uint8_t* r) {
    // Bytes 37-39 and 47 are not part of the block and keep their contents.
    PutU16(r, 32, 0);
    PutU16(r, 34, 0);
    PutU8(r, 36, 0);
    PutU32(r, 40, 38400);
    // Three characters fill 44-46; a copied terminator would land on byte 47, which has to stay
    // untouched.
    PutChars(r, 44, "008");
    PutU16(r, 48, 32);
    FillBytes(r, 50, 279, 0);
    PutU8(r, 280, 1);
    FillBytes(r, 281, 296, 0);
    // Seven characters fill 297-303 and end right before the word at 304.
    PutChars(r, 297, "4100100");
    PutU32(r, 304, 1);
    PutU16(r, 308, 1);
    PutU16(r, 310, 0);
    FillBytes(r, 312, 321, 0);
}

// Shared by 0x10005 and 0x1000D. Bytes 116-151 are not part of the block.
void DefaultsOf10005(uint8_t* r) {
    static const uint32_t head[] = {6, 2, 100, 13, 1, 2, 6};
    // Seven consecutive words, 32 to 59; the fill below continues at 60.
    for (size_t i = 0; i < sizeof head / sizeof head[0]; ++i) PutU32(r, 32 + 4 * i, head[i]);
    FillBytes(r, 60, 75, 0);
    static const struct {
        size_t offset;
        uint32_t value;
    } words[] = {
        {76, 20}, {80, 0},  {84, 0},  {88, 360}, {92, 0},     {96, 1523}, {100, 0}, {104, 360}, {108, 0}, {112, 1523},
        {152, 1}, {156, 1}, {160, 2}, {164, 2},  {168, 1000}, {172, 0},   {176, 0}, {180, 1},   {184, 0},
    };
    for (const auto& w : words) PutU32(r, w.offset, w.value);
    // A fill by bytes, so a word left as it is here reads 0x02020202, not 2. It has to come before
    // the next loop, which sets four of these eleven words back to 0.
    FillBytes(r, 188, 231, 2);
    for (size_t offset : {192, 204, 212, 216}) PutU32(r, offset, 0);
    PutU32(r, 232, 1);
    PutU32(r, 236, 0);
    PutU32(r, 240, 0);
    PutU32(r, 244, 0);
}

void DefaultsOf10006(uint8_t* r) {
    for (size_t offset : {32, 36, 40, 44, 48}) PutU32(r, offset, 0);
    PutU32(r, 52, 255);
    PutU32(r, 56, 0);
}

// Byte 43 is skipped, so it keeps its contents; the six words of the tail run from 44 to 67.
void DefaultsOf10007(uint8_t* r) {
    PutU16(r, 32, 0);
    PutU8(r, 34, 0);
    PutU8(r, 35, 0);
    PutU32(r, 36, 0);
    PutU8(r, 40, 0);
    PutU8(r, 41, 0);
    PutU8(r, 42, 0);
    static const uint32_t tail[] = {0, 1, 0, 1, 1, 0};
    for (size_t i = 0; i < sizeof tail / sizeof tail[0]; ++i) PutU32(r, 44 + 4 * i, tail[i]);
}

void DefaultsOf1000A(uint8_t* r) {
    // The eight settings (the buzzer record's defaults), then the further
    // words; the word at 58 is not written (it is 0 in the zeroed buffer
    // WriteDefaultPluginData uses).
    static const struct {
        size_t offset;
        uint16_t value;
    } words[] = {
        {offsetof(BuzzerSettingData, buzzerSelect), BuzzerDefaults::kBuzzerSelect},
        {offsetof(BuzzerSettingData, errorCount), BuzzerDefaults::kErrorCount},
        {offsetof(BuzzerSettingData, autoCutPattern), BuzzerDefaults::kAutoCutPattern},
        {offsetof(BuzzerSettingData, autoCutCount), BuzzerDefaults::kAutoCutCount},
        {offsetof(BuzzerSettingData, pulse1Pattern), BuzzerDefaults::kPulse1Pattern},
        {offsetof(BuzzerSettingData, pulse1Count), BuzzerDefaults::kPulse1Count},
        {offsetof(BuzzerSettingData, pulse2Pattern), BuzzerDefaults::kPulse2Pattern},
        {offsetof(BuzzerSettingData, pulse2Count), BuzzerDefaults::kPulse2Count},
        {48, 1},
        {50, 2},
        {52, 0xFFFF},
        {54, 4},
        {56, 1},
        {60, 0},
        {62, 0},
    };
    for (const auto& w : words) PutU16(r, w.offset, w.value);
}

void DefaultsOf1000B(uint8_t* r) {
    PutU32(r, 32, 6);
    // Steps through 40 words, the last at 192-195. In the switch, continue moves on to the next
    // offset without writing, while break only leaves the switch.
    for (size_t offset = 36; offset <= 192; offset += 4) {
        switch (offset) {
            case 60:
            case 72:
            case 108:
            case 112:
            case 128:
                continue;  // not part of the block
            case 64:
            case 68:
            case 88:
            case 140:
            case 176:
                PutU32(r, offset, 1);
                break;
            default:
                PutU32(r, offset, 0);
        }
    }
}

void DefaultsOf1000C(uint8_t* r) {
    PutU32(r, 32, 0);
    PutU32(r, 36, 0);
}

void DefaultsOf10010(uint8_t* r) { PutU8(r, 32, 0); }

// Bytes 33-35, between the byte and the word, are not written.
void DefaultsOf10011(uint8_t* r) {
    PutU8(r, 32, 1);
    PutU32(r, 36, 0);
}

void DefaultsOf10012(uint8_t* r) {
    PutU32(r, 32, 0);
    // Five groups of an identifier byte and eight bytes holding the bits of a
    // mask, least significant first. Bytes 81-127 are not part of the block.
    static const struct {
        uint8_t id;
        uint8_t mask;
    } groups[] = {{9, 0}, {10, 0}, {11, 0}, {12, 4}, {14, 1}};
    size_t offset = 36;
    // Nine bytes a group, so the five groups fill 36-80. Group 12 has its identifier at 63 and its
    // bits at 64-71; mask 4 is bit 2, so only byte 66 becomes 1.
    for (const auto& g : groups) {
        PutU8(r, offset++, g.id);
        for (int bit = 0; bit < 8; ++bit) PutU8(r, offset++, uint8_t((g.mask >> bit) & 1));
    }
    PutU32(r, 128, 9600);
    PutU32(r, 132, 8);
    PutU32(r, 136, 0);
}

struct DefaultsRow {
    PluginDataType type;
    void (*apply)(uint8_t* record);  // null: nothing written
    // Kept by hand: a change to the last write of an apply function has to be repeated here,
    // because nothing compares the two.
    size_t extent;                   // one past the last byte written
};

// 0x1000F has no row and is answered as not found, whereas a row with a null function is a known
// type that succeeds without writing.
const DefaultsRow kDefaults[] = {
    {0x10001, DefaultsOf10001, 992}, {0x10002, DefaultsOf10002, 144448},
    {0x10003, DefaultsOf10003, 48},  {0x10004, DefaultsOf10004, 322},
    {0x10005, DefaultsOf10005, 248}, {0x10006, DefaultsOf10006, 60},
    {0x10007, DefaultsOf10007, 68},  {0x10008, nullptr, 0},
    {0x10009, nullptr, 0},           {0x1000A, DefaultsOf1000A, 64},
    {0x1000B, DefaultsOf1000B, 196}, {0x1000C, DefaultsOf1000C, 40},
    {0x1000D, DefaultsOf10005, 248}, {0x1000E, nullptr, 0},
    {0x10010, DefaultsOf10010, 33},  {0x10011, DefaultsOf10011, 40},
    {0x10012, DefaultsOf10012, 140},
};

const DefaultsRow* FindDefaults(PluginDataType type) {
    for (const auto& row : kDefaults)
        if (row.type == type) return &row;
    return nullptr;
}

// Null for a missing manager or type. The test relies on kNotFound being negative, as a valid
// index starts at 0. The entry returned is not null, since the search skips null ones.
PluginDataEntry* EntryOf(PluginDataMgr* mgr, PluginDataType type) {
    const int32_t index = FindPluginDataIndex(mgr, type);
    if (index < 0) return nullptr;
    return mgr->entries[index];
}

}  // namespace

// The first entry of the type wins when there are duplicates.
int32_t FindPluginDataIndex(const PluginDataMgr* mgr, PluginDataType type) {
    if (mgr == nullptr || mgr->entries == nullptr) return PluginResult::kNotFound;
    for (int32_t i = 0; i < mgr->count; ++i) {
        const PluginDataEntry* entry = mgr->entries[i];
        if (entry != nullptr && entry->dataType == type) return i;
    }
    return PluginResult::kNotFound;
}

// Changes the caller's record too: size is written into its dataSize field, so the record must
// have room for the header and hold at least size readable bytes.
int32_t SetPluginData(PluginDataMgr* mgr, PluginDataType type, void* record, uint32_t size) {
    if (record == nullptr) return PluginResult::kNotFound;
    PluginDataEntry* entry = EntryOf(mgr, type);
    if (entry == nullptr) return PluginResult::kNotFound;
    // Without a stream the call still succeeds, but neither the record nor the entry's dataSize is
    // changed.
    if (entry->stream == nullptr) return PluginResult::kOk;
    // The stream's results are the host's; a short write is its business.
    entry->stream->Seek(0, 0);
    // Has to precede Write, so that the stored copy carries the new size in its header.
    std::memcpy(static_cast<uint8_t*>(record) + offsetof(PluginDataHeader, dataSize), &size, sizeof size);
    entry->dataSize = size;
    entry->stream->Write(record, size);
    return PluginResult::kOk;
}

int32_t GetPluginData(PluginDataMgr* mgr, PluginDataType type, void* buffer, uint32_t maxSize) {
    if (buffer == nullptr) return PluginResult::kNotFound;
    PluginDataEntry* entry = EntryOf(mgr, type);
    if (entry == nullptr) return PluginResult::kNotFound;
    // The smaller of the two sizes, so the buffer is not overrun: an entry of 248 bytes read with
    // maxSize 64 gives 64, and with maxSize 1000 gives 248, the rest of the buffer staying as it
    // was.
    const uint32_t count = entry->dataSize < maxSize ? entry->dataSize : maxSize;
    if (entry->stream == nullptr) return PluginResult::kOk;
    entry->stream->Seek(0, 0);
    entry->stream->Read(buffer, count);
    return PluginResult::kOk;
}

// Takes no length: the record needs room for PluginDataDefaultsExtent(type) bytes, which the
// caller has to ensure. Bytes a type leaves out keep their contents, so a caller wanting them 0
// clears the record first.
int32_t ApplyPluginDataDefaults(void* record, PluginDataType type) {
    if (record == nullptr) return PluginResult::kNullRecord;
    const DefaultsRow* row = FindDefaults(type);
    if (row == nullptr) return PluginResult::kNotFound;
    if (row->apply != nullptr) row->apply(static_cast<uint8_t*>(record));
    return PluginResult::kOk;
}

// Counted from the start of the record, not the number of bytes written: 0x10010 writes one byte,
// at 32, and answers 33. 0 stands both for an unknown type and for one without defaults;
// ApplyPluginDataDefaults tells them apart.
size_t PluginDataDefaultsExtent(PluginDataType type) {
    const DefaultsRow* row = FindDefaults(type);
    return row == nullptr ? 0 : row->extent;
}
