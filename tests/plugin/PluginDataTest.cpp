// The plug-in data records and their defaults, the setting keys and the
// bounded HostContext texts, tested white-box: the plug-in's own sources are
// compiled into this test, and the data manager is the host's real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "batchsave/JSONKey.h"
#include "buzzer/BuzzerSettingData.h"
#include "buzzer/EngineApi.h"
#include "host/hostkit/PluginDataManager.h"
#include "plugin/HostContext.h"
#include "plugin/HostText.h"
#include "plugin/PluginData.h"
#include "plugin/PluginResults.h"

namespace {

// ---------------------------------------------------------------------------
// The default block of every type, written out independently of the code
// under test as the byte spans each block sets.
// ---------------------------------------------------------------------------

struct Span {
    size_t offset;
    std::vector<uint8_t> bytes;
};

Span U8(size_t offset, uint8_t v) { return {offset, {v}}; }
Span U16(size_t offset, uint16_t v) { return {offset, {uint8_t(v), uint8_t(v >> 8)}}; }
Span U32(size_t offset, uint32_t v) {
    return {offset, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
// first..last inclusive.
Span Fill(size_t first, size_t last, uint8_t v) { return {first, std::vector<uint8_t>(last - first + 1, v)}; }
Span Zeros(size_t first, size_t last) { return Fill(first, last, 0); }
Span Chars(size_t offset, const char* text) { return {offset, std::vector<uint8_t>(text, text + std::strlen(text))}; }
std::vector<Span> U32s(size_t first, std::initializer_list<uint32_t> values) {
    std::vector<Span> spans;
    for (uint32_t v : values) {
        spans.push_back(U32(first, v));
        first += 4;
    }
    return spans;
}
std::vector<Span> Join(std::initializer_list<std::vector<Span>> parts) {
    std::vector<Span> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// An identifier byte, then the eight bits of the mask, least significant
// first, one per byte.
Span MaskGroup(size_t offset, uint8_t id, uint8_t mask) {
    Span s{offset, {id}};
    for (int bit = 0; bit < 8; ++bit) s.bytes.push_back(uint8_t((mask >> bit) & 1));
    return s;
}

std::vector<Span> Block10005() {
    return Join({
        U32s(32, {6, 2, 100, 13, 1, 2, 6}),
        {Zeros(60, 75)},
        U32s(76, {20, 0, 0, 360, 0, 1523, 0, 360, 0, 1523}),
        U32s(152, {1, 1, 2, 2, 1000, 0, 0, 1, 0}),
        {Fill(188, 231, 2), U32(192, 0), U32(204, 0), U32(212, 0), U32(216, 0)},
        U32s(232, {1, 0, 0, 0}),
    });
}

std::vector<Span> Block1000B() {
    std::vector<Span> spans{U32(32, 6)};
    for (size_t offset : {64, 68, 88, 140, 176}) spans.push_back(U32(offset, 1));
    for (size_t offset : {36,  40,  44,  48,  52,  56,  76,  80,  84,  92,  96,  100, 104, 116, 120,
                          124, 132, 136, 144, 148, 152, 156, 160, 164, 168, 172, 180, 184, 188, 192})
        spans.push_back(U32(offset, 0));
    return spans;
}

struct DefaultsCase {
    PluginDataType type;
    int32_t result;
    std::vector<Span> spans;
};

std::vector<DefaultsCase> AllDefaultsCases() {
    return {
        {0x10001,
         0,
         {U16(32, 0), U16(212, 0), U16(392, 0), U16(572, 0), U16(752, 0), Zeros(932, 983), U32(984, 80),
          U32(988, 180)}},
        {0x10002, 0, Join({U32s(32, {0x00060000, 0x00060000, 0x00060000, 0}), {Zeros(48, 144447)}})},
        {0x10003, 0, U32s(32, {0, 1, 0, 0})},
        {0x10004,
         0,
         {U16(32, 0), U16(34, 0), U8(36, 0), U32(40, 38400), Chars(44, "008"), U16(48, 32), Zeros(50, 279), U8(280, 1),
          Zeros(281, 296), Chars(297, "4100100"), U32(304, 1), U16(308, 1), U16(310, 0), Zeros(312, 321)}},
        {0x10005, 0, Block10005()},
        {0x10006, 0, Join({U32s(32, {0, 0, 0, 0, 0, 255, 0})})},
        {0x10007, 0,
         Join({{U16(32, 0), U8(34, 0), U8(35, 0), U32(36, 0), U8(40, 0), U8(41, 0), U8(42, 0)},
               U32s(44, {0, 1, 0, 1, 1, 0})})},
        {0x10008, 0, {}},
        {0x10009, 0, {}},
        {0x1000A,
         0,
         {U16(32, 0), U16(34, 0xFFFF), U16(36, 1), U16(38, 1), U16(40, 1), U16(42, 1), U16(44, 2), U16(46, 1),
          U16(48, 1), U16(50, 2), U16(52, 0xFFFF), U16(54, 4), U16(56, 1), U16(60, 0), U16(62, 0)}},
        {0x1000B, 0, Block1000B()},
        {0x1000C, 0, U32s(32, {0, 0})},
        {0x1000D, 0, Block10005()},
        {0x1000E, 0, {}},
        {0x1000F, -1, {}},
        {0x10010, 0, {U8(32, 0)}},
        {0x10011, 0, {U8(32, 1), U32(36, 0)}},
        {0x10012,
         0,
         {U32(32, 0), MaskGroup(36, 9, 0), MaskGroup(45, 10, 0), MaskGroup(54, 11, 0), MaskGroup(63, 12, 4),
          MaskGroup(72, 14, 1), U32(128, 9600), U32(132, 8), U32(136, 0)}},
        {0x10000, -1, {}},
        {0x10013, -1, {}},
        {0, -1, {}},
        {0xFFFFFFFFu, -1, {}},
    };
}

constexpr size_t kLargestRecord = 144448 + 64;

}  // namespace

// Every type's block lands exactly where the table puts it; every byte it
// does not name, the header included, keeps its former contents. Two
// different fillers make sure a default that happens to equal the filler
// cannot hide a byte written by mistake.
TEST(PluginDataDefaults, EveryTypeWritesExactlyItsBlock) {
    for (const DefaultsCase& c : AllDefaultsCases()) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        for (uint8_t filler : {uint8_t(0xA5), uint8_t(0x5A)}) {
            std::vector<uint8_t> record(kLargestRecord, filler);
            std::vector<uint8_t> expected = record;
            size_t extent = 0;
            for (const Span& s : c.spans) {
                std::copy(s.bytes.begin(), s.bytes.end(), expected.begin() + static_cast<ptrdiff_t>(s.offset));
                extent = std::max(extent, s.offset + s.bytes.size());
            }
            EXPECT_EQ(ApplyPluginDataDefaults(record.data(), c.type), c.result);
            ASSERT_EQ(record.size(), expected.size());
            const auto mismatch = std::mismatch(record.begin(), record.end(), expected.begin());
            EXPECT_TRUE(mismatch.first == record.end())
                << "first wrong byte at " << (mismatch.first - record.begin()) << ": got " << int(*mismatch.first)
                << ", expected " << int(*mismatch.second);
            EXPECT_EQ(PluginDataDefaultsExtent(c.type), extent);
        }
    }
}

// A null record is refused before the type is looked at.
TEST(PluginDataDefaults, NullRecordIsRefused) {
    EXPECT_EQ(ApplyPluginDataDefaults(nullptr, 0x1000A), PluginResult::kNullRecord);
    EXPECT_EQ(ApplyPluginDataDefaults(nullptr, 0x1000F), PluginResult::kNullRecord);
    EXPECT_EQ(ApplyPluginDataDefaults(nullptr, 0x10013), PluginResult::kNullRecord);
}

// The buzzer record's defaults, seen through its own fields.
TEST(PluginDataDefaults, BuzzerRecordFieldsHoldTheirDefaults) {
    BuzzerSettingData data{};
    ASSERT_EQ(ApplyPluginDataDefaults(&data, PluginDataTypes::kBuzzerSettings), 0);
    EXPECT_EQ(data.buzzerSelect, 0);
    EXPECT_EQ(data.errorCount, 0xFFFF);
    EXPECT_EQ(data.autoCutPattern, 1);
    EXPECT_EQ(data.autoCutCount, 1);
    EXPECT_EQ(data.pulse1Pattern, 1);
    EXPECT_EQ(data.pulse1Count, 1);
    EXPECT_EQ(data.pulse2Pattern, 2);
    EXPECT_EQ(data.pulse2Count, 1);
    const uint16_t further[8] = {1, 2, 0xFFFF, 4, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data.furtherWords[i], further[i]) << "further word " << i;
}

// The engine sees the eight words, 255 at byte 16 and zeros after.
TEST(EngineBlocks, SettingsBlockCarriesTheEightWordsAndTheMarker) {
    BuzzerSettingData data{};
    ASSERT_EQ(ApplyPluginDataDefaults(&data, PluginDataTypes::kBuzzerSettings), 0);
    data.furtherWords[0] = 0x7777;  // must not reach the printer
    uint8_t block[kEngineSettingsBlockSize];
    std::memset(block, 0xEE, sizeof block);
    EngineApi::FillSettingsBlock(data, block);
    const uint8_t expected[kEngineSettingsBlockSize] = {
        0, 0, 0xFF, 0xFF, 1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 255, 0, 0, 0,
    };
    EXPECT_EQ(0, std::memcmp(block, expected, sizeof block));

    uint8_t test[kEngineTestBlockSize] = {0xEE, 0xEE};
    EngineApi::FillTestBlock(3, test);
    EXPECT_EQ(test[0], 3);
    EXPECT_EQ(test[1], 1);
}

// ---------------------------------------------------------------------------
// Set/GetPluginData over the host's data manager.
// ---------------------------------------------------------------------------

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i);
    return bytes;
}

uint32_t DataSizeOf(const std::vector<uint8_t>& record) {
    uint32_t size;
    std::memcpy(&size, record.data() + 12, sizeof size);
    return size;
}

}  // namespace

// The lookup runs in index order, skips null elements and other types, and
// both operations use the entry of the lower index when two share a type.
TEST(PluginDataAccess, TwoEntriesOfOneTypeUseTheFirst) {
    PluginDataManager manager;
    manager.AddEntry(0x10001, PluginDataManager::StreamKind::Memory, Pattern(64, 0x40));
    manager.AddNullEntry();
    const int32_t first = manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, Pattern(64, 0x10));
    const int32_t second = manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, Pattern(64, 0x80));
    ASSERT_EQ(first, 2);
    EXPECT_EQ(FindPluginDataIndex(manager.Mgr(), 0x1000A), 2);
    EXPECT_EQ(FindPluginDataIndex(manager.Mgr(), 0x10001), 0);
    EXPECT_EQ(FindPluginDataIndex(manager.Mgr(), 0x10002), -1);

    std::vector<uint8_t> buffer(64, 0);
    EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), 64), 0);
    EXPECT_EQ(buffer, Pattern(64, 0x10));

    std::vector<uint8_t> record = Pattern(64, 0xC0);
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, record.data(), 64), 0);
    EXPECT_EQ(manager.Stream(first)->Bytes(), record);
    EXPECT_EQ(manager.Stream(second)->Bytes(), Pattern(64, 0x80));
    EXPECT_EQ(manager.Stream(second)->WriteCount(), 0u);
}

// A read never goes beyond the entry's dataSize or maxSize, also when the
// stream holds more bytes than the entry says; the rest of the buffer keeps
// what it held.
TEST(PluginDataAccess, ReadsStopAtTheSmallerOfEntryAndBuffer) {
    static const struct {
        const char* name;
        uint32_t streamBytes;
        uint32_t entryBytes;  // the entry's dataSize
        uint32_t maxSize;
        uint32_t expectRead;
    } cases[] = {
        {"short entry", 40, 40, 64, 40},
        {"read of 36 bytes", 64, 64, 36, 36},
        {"whole record", 64, 64, 64, 64},
        {"empty entry", 0, 0, 64, 0},
        {"nothing asked", 64, 64, 0, 0},
        {"entry shorter than its stream", 64, 40, 64, 40},
        {"empty entry over a full stream", 64, 0, 64, 0},
        {"stream longer than both", 64, 48, 36, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PluginDataManager manager;
        const int32_t index =
            manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, Pattern(c.streamBytes, 1));
        manager.Entry(index)->dataSize = c.entryBytes;
        std::vector<uint8_t> buffer(64, 0xEE);
        EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), c.maxSize), 0);
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(buffer[i], i < c.expectRead ? uint8_t(1 + i) : 0xEE) << "byte " << i;
    }
}

// Both operations start at the stream's start, wherever an earlier read or
// write left it: a second read gives the same bytes, and a write after a
// read replaces the record from its first byte.
TEST(PluginDataAccess, EveryTransferStartsAtTheStreamsStart) {
    PluginDataManager manager;
    const int32_t index = manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, Pattern(64, 5));
    for (int round = 0; round < 2; ++round) {
        std::vector<uint8_t> buffer(64, 0);
        EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), 64), 0);
        EXPECT_EQ(buffer, Pattern(64, 5)) << "read " << round;
    }
    std::vector<uint8_t> record = Pattern(64, 0x90);
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, record.data(), 64), 0);
    EXPECT_EQ(manager.Stream(index)->Bytes(), record);
    std::vector<uint8_t> buffer(64, 0);
    EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), 64), 0);
    EXPECT_EQ(buffer, record);
}

// Writing sets the record's and the entry's dataSize to the size written,
// also when the record read 0 before.
TEST(PluginDataAccess, WriteSetsDataSizeInRecordAndEntry) {
    PluginDataManager manager;
    const int32_t index = manager.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, Pattern(64, 9));
    std::vector<uint8_t> record(64, 0x33);
    std::memset(record.data() + 12, 0, 4);
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, record.data(), 48), 0);
    EXPECT_EQ(DataSizeOf(record), 48u);
    EXPECT_EQ(manager.Entry(index)->dataSize, 48u);
    // The write starts at the stream's start; what lay beyond stays.
    const std::vector<uint8_t>& stored = manager.Stream(index)->Bytes();
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 48, stored.begin()));
    EXPECT_EQ(stored[48], uint8_t(9 + 48));
    EXPECT_EQ(manager.Data(0x1000A).size(), 48u);
}

// An entry without a stream: both answer 0 and nothing moves.
TEST(PluginDataAccess, EntryWithoutStreamTransfersNothing) {
    PluginDataManager manager;
    const int32_t index = manager.AddEntry(0x1000A, PluginDataManager::StreamKind::None);
    manager.Entry(index)->dataSize = 64;
    std::vector<uint8_t> record(64, 0x44);
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, record.data(), 64), 0);
    EXPECT_EQ(record, std::vector<uint8_t>(64, 0x44));
    EXPECT_EQ(manager.Entry(index)->dataSize, 64u);
    std::vector<uint8_t> buffer(64, 0x55);
    EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), 64), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0x55));
}

// No entry, or nothing to work on: -1 and nothing changes, never a crash.
TEST(PluginDataAccess, MissingPiecesAnswerNotFound) {
    PluginDataManager manager;
    const int32_t other = manager.AddEntry(0x10001, PluginDataManager::StreamKind::Memory, Pattern(64, 3));
    manager.AddNullEntry();
    std::vector<uint8_t> record(64, 0x66);
    std::vector<uint8_t> buffer(64, 0x77);
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, record.data(), 64), -1);
    EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, buffer.data(), 64), -1);
    EXPECT_EQ(record, std::vector<uint8_t>(64, 0x66));
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0x77));
    EXPECT_EQ(manager.Stream(other)->WriteCount(), 0u);

    PluginDataMgr noEntries{3, nullptr};
    PluginDataMgr negative{-2, manager.Mgr()->entries};
    manager.AddEntry(0x1000A);
    PluginDataMgr* mgrs[] = {nullptr, &noEntries, &negative};
    for (PluginDataMgr* mgr : mgrs) {
        EXPECT_EQ(FindPluginDataIndex(mgr, 0x1000A), -1);
        EXPECT_EQ(SetPluginData(mgr, 0x1000A, record.data(), 64), -1);
        EXPECT_EQ(GetPluginData(mgr, 0x1000A, buffer.data(), 64), -1);
    }
    EXPECT_EQ(SetPluginData(manager.Mgr(), 0x1000A, nullptr, 64), -1);
    EXPECT_EQ(GetPluginData(manager.Mgr(), 0x1000A, nullptr, 64), -1);
    EXPECT_EQ(manager.Data(0x1000A).size(), 0u);
}

// ---------------------------------------------------------------------------
// Setting keys
// ---------------------------------------------------------------------------

namespace {

struct KeyCase {
    const JSONKey::ISetting& key;
    const char* path;
    std::vector<std::pair<int32_t, const char*>> table;
    const char* defaultName;
};

const JSONKey::Setting::Buzzer::Select kSelect;
const JSONKey::Setting::Buzzer::ErrorCount kErrorCount;
const JSONKey::Setting::Buzzer::AutoCutPattern kAutoCutPattern;
const JSONKey::Setting::Buzzer::AutoCutCount kAutoCutCount;
const JSONKey::Setting::Buzzer::PulseCommand1Pattern kPulse1Pattern;
const JSONKey::Setting::Buzzer::PulseCommand1Count kPulse1Count;
const JSONKey::Setting::Buzzer::PulseCommand2Pattern kPulse2Pattern;
const JSONKey::Setting::Buzzer::PulseCommand2Count kPulse2Count;

const std::vector<std::pair<int32_t, const char*>> kPatternRows = {
    {1, "PatternA"}, {2, "PatternB"}, {3, "PatternC"}, {4, "PatternD"}, {5, "PatternE"}};
const std::vector<std::pair<int32_t, const char*>> kCountRows = {{0, "NotSound"}, {1, "OnlyOnce"}};

std::vector<KeyCase> AllKeys() {
    return {
        {kSelect, "Setting/Buzzer/Select", {{0, "Invalid"}, {1, "Valid"}, {2, "InternalBuzzer"}}, "Invalid"},
        {kErrorCount,
         "Setting/Buzzer/ErrorCount",
         {{0, "NotSound"}, {1, "OnlyOnce"}, {65535, "ContinueSounds"}},
         "ContinueSounds"},
        {kAutoCutPattern, "Setting/Buzzer/AutoCutPattern", kPatternRows, "PatternA"},
        {kAutoCutCount, "Setting/Buzzer/AutoCutCount", kCountRows, "OnlyOnce"},
        {kPulse1Pattern, "Setting/Buzzer/PulseCommand1Pattern", kPatternRows, "PatternA"},
        {kPulse1Count, "Setting/Buzzer/PulseCommand1Count", kCountRows, "OnlyOnce"},
        {kPulse2Pattern, "Setting/Buzzer/PulseCommand2Pattern", kPatternRows, "PatternB"},
        {kPulse2Count, "Setting/Buzzer/PulseCommand2Count", kCountRows, "OnlyOnce"},
    };
}

}  // namespace

// Every key's path, every row of its table both ways, and its default.
TEST(SettingKeys, EveryTableBothWays) {
    for (const KeyCase& c : AllKeys()) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.key.GetKey(), c.path);
        for (const auto& [code, name] : c.table) {
            EXPECT_EQ(c.key.ToValueName(code), name);
            EXPECT_EQ(c.key.ToValueCode(name), code);
            EXPECT_EQ(c.key.ToValueCode(c.key.ToValueName(code)), code);
        }
        EXPECT_EQ(c.key.GetDefaultValueName(), c.defaultName);
    }
}

// Names are matched whole and case-sensitively; unknown names parse to 0 and
// codes outside a table name as empty text.
TEST(SettingKeys, UnknownNamesAndCodes) {
    static const char* const unknownNames[] = {
        "", "valid", "Valid ", " Valid", "INVALID", "PatternF", "patterna", "Pattern", "OnlyOnce\n", "ContinueSound",
    };
    static const int32_t codesOutsideEveryTable[] = {-1, 6, 7, 65536, 0x7FFFFFFF, -65535};
    for (const KeyCase& c : AllKeys()) {
        SCOPED_TRACE(c.path);
        for (const char* name : unknownNames) EXPECT_EQ(c.key.ToValueCode(name), 0) << '"' << name << '"';
        for (int32_t code : codesOutsideEveryTable) EXPECT_EQ(c.key.ToValueName(code), "") << code;
    }
    // Codes that are in some tables but not in others.
    EXPECT_EQ(kSelect.ToValueName(3), "");
    EXPECT_EQ(kSelect.ToValueCode("InternalBuzzer"), 2);
    EXPECT_EQ(kErrorCount.ToValueCode("ContinueSounds"), 65535);
    for (const JSONKey::ISetting* count :
         {static_cast<const JSONKey::ISetting*>(&kAutoCutCount), static_cast<const JSONKey::ISetting*>(&kPulse1Count),
          static_cast<const JSONKey::ISetting*>(&kPulse2Count)}) {
        EXPECT_EQ(count->ToValueCode("ContinueSounds"), 0);
        EXPECT_EQ(count->ToValueName(65535), "");
        EXPECT_EQ(count->ToValueCode("PatternA"), 0);
    }
    for (const JSONKey::ISetting* pattern : {static_cast<const JSONKey::ISetting*>(&kAutoCutPattern),
                                             static_cast<const JSONKey::ISetting*>(&kPulse1Pattern),
                                             static_cast<const JSONKey::ISetting*>(&kPulse2Pattern)}) {
        EXPECT_EQ(pattern->ToValueName(0), "");
        EXPECT_EQ(pattern->ToValueCode("PatternE"), 5);
        EXPECT_EQ(pattern->ToValueCode("NotSound"), 0);
    }
    // A name with an embedded NUL is not its prefix.
    EXPECT_EQ(kSelect.ToValueCode(std::string_view("Valid\0x", 7)), 0);
}

// Each key's default is its default value name, and the default record's
// field names the same value through the key.
TEST(SettingKeys, DefaultsMatchTheDefaultRecord) {
    BuzzerSettingData data{};
    ASSERT_EQ(ApplyPluginDataDefaults(&data, PluginDataTypes::kBuzzerSettings), 0);
    struct Row {
        const JSONKey::ISetting* key;
        uint16_t field;
        const char* name;
    };
    const Row rows[] = {
        {&kSelect, data.buzzerSelect, "Invalid"},
        {&kErrorCount, data.errorCount, "ContinueSounds"},
        {&kAutoCutPattern, data.autoCutPattern, "PatternA"},
        {&kAutoCutCount, data.autoCutCount, "OnlyOnce"},
        {&kPulse1Pattern, data.pulse1Pattern, "PatternA"},
        {&kPulse1Count, data.pulse1Count, "OnlyOnce"},
        {&kPulse2Pattern, data.pulse2Pattern, "PatternB"},
        {&kPulse2Count, data.pulse2Count, "OnlyOnce"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.key->GetDefaultValueName(), row.name) << row.key->GetKey();
        EXPECT_EQ(row.key->ToValueName(row.field), row.name) << row.key->GetKey();
    }
}

// ---------------------------------------------------------------------------
// Bounded HostContext texts
// ---------------------------------------------------------------------------

namespace {

struct TextFieldCase {
    HostTextField field;
    size_t offset;
    size_t room;
};

const TextFieldCase kTextFields[] = {
    {HostTextField::LanguageCode, 0x0004, 260},
    {HostTextField::InterfaceName, 0x0E68, (0x1890 - 0x0E68) / 2},
    {HostTextField::LanguageDir, 0x2928, (0x2F40 - 0x2928) / 2},
};

}  // namespace

// A field without a terminator is read up to the end of its room and not a
// character further, whatever follows it in the record.
TEST(HostText, UnterminatedFieldStopsAtItsRoom) {
    for (const TextFieldCase& c : kTextFields) {
        auto context = std::make_unique<HostContext>();
        auto* bytes = reinterpret_cast<unsigned char*>(context.get());
        // Fill the field and everything after it with 'x' characters.
        for (size_t i = c.offset; i + 1 < sizeof(HostContext); i += 2) {
            bytes[i] = 'x';
            bytes[i + 1] = 0;
        }
        EXPECT_EQ(HostTextRoom(c.field), c.room);
        const std::u16string text = ReadHostText(context.get(), c.field);
        EXPECT_EQ(text.size(), c.room);
        EXPECT_EQ(text, std::u16string(c.room, u'x'));
    }
}

// Terminated texts read back exactly; writes are cut to the room and always
// terminated.
TEST(HostText, WritesAreBoundedAndTerminated) {
    for (const TextFieldCase& c : kTextFields) {
        auto context = std::make_unique<HostContext>();
        EXPECT_TRUE(WriteHostText(context.get(), c.field, u"0409"));
        EXPECT_EQ(ReadHostText(context.get(), c.field), u"0409");

        const std::u16string tooLong(c.room + 10, u'y');
        EXPECT_FALSE(WriteHostText(context.get(), c.field, tooLong));
        EXPECT_EQ(ReadHostText(context.get(), c.field), std::u16string(c.room - 1, u'y'));
        const auto* bytes = reinterpret_cast<const unsigned char*>(context.get());
        EXPECT_EQ(bytes[c.offset + 2 * (c.room - 1)], 0);
        EXPECT_EQ(bytes[c.offset + 2 * (c.room - 1) + 1], 0);
        // The next field is untouched.
        EXPECT_EQ(bytes[c.offset + 2 * c.room], 0);

        EXPECT_TRUE(WriteHostText(context.get(), c.field, std::u16string(c.room - 1, u'z')));
        EXPECT_FALSE(WriteHostText(context.get(), c.field, std::u16string_view(u"ab\0cd", 5)));
        EXPECT_EQ(ReadHostText(context.get(), c.field), u"ab");
    }
    EXPECT_EQ(ReadHostText(nullptr, HostTextField::LanguageDir), u"");
    EXPECT_FALSE(WriteHostText(nullptr, HostTextField::LanguageDir, u"x"));
}
