// BuzzerSettingData: the plug-in data record of type 0x1000A, the whole
// buzzer configuration of the printer. It is a plain structure of fixed
// layout (64 bytes, little-endian 16-bit words after the 32-byte header)
// that travels byte for byte between the page, the host's PluginDataMgr,
// the engine's settings block and the batch-save keys. It has no operations
// and no invariants of its own: any code may stand in any field, and the page
// shows a code that no list item offers as no selection.
//
// The eight further words from byte 48 on are carried, never read or changed
// by name.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "plugin/PluginData.h"

static_assert(std::endian::native == std::endian::little, "the record is copied byte for byte as little-endian words");

struct BuzzerSettingData {
    PluginDataHeader header;  // dataType 0x1000A, version 0x00010000, dataSize 64
    uint16_t buzzerSelect;    // BuzzerSelect codes
    uint16_t errorCount;      // ErrorCount codes
    uint16_t autoCutPattern;  // SoundPattern codes
    uint16_t autoCutCount;    // SoundCount codes
    uint16_t pulse1Pattern;
    uint16_t pulse1Count;
    uint16_t pulse2Pattern;
    uint16_t pulse2Count;
    uint16_t furtherWords[8];  // carried only
};

inline constexpr uint32_t kBuzzerSettingDataSize = 64;
// Bytes 32-47: the eight named words, which are also the first 16 bytes of
// the engine's settings block.
inline constexpr size_t kBuzzerSettingsOffset = 32;
inline constexpr size_t kBuzzerSettingsBytes = 16;

static_assert(sizeof(BuzzerSettingData) == kBuzzerSettingDataSize);
static_assert(std::is_standard_layout_v<BuzzerSettingData> && std::is_trivially_copyable_v<BuzzerSettingData>);
static_assert(offsetof(BuzzerSettingData, header) == 0);
static_assert(offsetof(BuzzerSettingData, buzzerSelect) == 32);
static_assert(offsetof(BuzzerSettingData, errorCount) == 34);
static_assert(offsetof(BuzzerSettingData, autoCutPattern) == 36);
static_assert(offsetof(BuzzerSettingData, autoCutCount) == 38);
static_assert(offsetof(BuzzerSettingData, pulse1Pattern) == 40);
static_assert(offsetof(BuzzerSettingData, pulse1Count) == 42);
static_assert(offsetof(BuzzerSettingData, pulse2Pattern) == 44);
static_assert(offsetof(BuzzerSettingData, pulse2Count) == 46);
static_assert(offsetof(BuzzerSettingData, furtherWords) == 48);

// Value codes of buzzerSelect.
namespace BuzzerSelect {
inline constexpr uint16_t kNone = 0;      // no buzzer sounds
inline constexpr uint16_t kOption = 1;    // the optional external buzzer
inline constexpr uint16_t kInternal = 2;  // the printer's internal buzzer
}  // namespace BuzzerSelect

// Value codes of errorCount, autoCutCount, pulse1Count and pulse2Count. Only
// errorCount has the continuous code.
namespace SoundCount {
inline constexpr uint16_t kNotSound = 0;
inline constexpr uint16_t kOnce = 1;
inline constexpr uint16_t kContinuous = 0xFFFF;
}  // namespace SoundCount

// Value codes of the three pattern fields: 1-5 are patterns A-E, 0 none.
namespace SoundPattern {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kA = 1;
inline constexpr uint16_t kB = 2;
inline constexpr uint16_t kC = 3;
inline constexpr uint16_t kD = 4;
inline constexpr uint16_t kE = 5;
}  // namespace SoundPattern

// A value code of a field with its value name, the text the setting keys
// store for it in the host's batch-save store.
struct BuzzerValue {
    uint16_t code;
    std::string_view name;
};

// Every code each kind of field takes, with its value name, in table order
// (the setting keys look names up in this order). The page's combo boxes
// offer these codes as their items' data.
namespace BuzzerValues {
inline constexpr BuzzerValue kSelect[] = {
    {BuzzerSelect::kNone, "Invalid"},
    {BuzzerSelect::kOption, "Valid"},
    {BuzzerSelect::kInternal, "InternalBuzzer"},
};
inline constexpr BuzzerValue kErrorCount[] = {
    {SoundCount::kNotSound, "NotSound"},
    {SoundCount::kOnce, "OnlyOnce"},
    {SoundCount::kContinuous, "ContinueSounds"},
};
// autoCutCount, pulse1Count and pulse2Count: no continuous code.
inline constexpr BuzzerValue kCount[] = {
    {SoundCount::kNotSound, "NotSound"},
    {SoundCount::kOnce, "OnlyOnce"},
};
// The three pattern fields: no name for kNone.
inline constexpr BuzzerValue kPattern[] = {
    {SoundPattern::kA, "PatternA"}, {SoundPattern::kB, "PatternB"}, {SoundPattern::kC, "PatternC"},
    {SoundPattern::kD, "PatternD"}, {SoundPattern::kE, "PatternE"},
};
}  // namespace BuzzerValues

// The defaults of the eight named words, in record order. The default record
// that ApplyPluginDataDefaults writes and the setting keys' defaults agree on
// them.
namespace BuzzerDefaults {
inline constexpr uint16_t kBuzzerSelect = BuzzerSelect::kNone;
inline constexpr uint16_t kErrorCount = SoundCount::kContinuous;
inline constexpr uint16_t kAutoCutPattern = SoundPattern::kA;
inline constexpr uint16_t kAutoCutCount = SoundCount::kOnce;
inline constexpr uint16_t kPulse1Pattern = SoundPattern::kA;
inline constexpr uint16_t kPulse1Count = SoundCount::kOnce;
inline constexpr uint16_t kPulse2Pattern = SoundPattern::kB;
inline constexpr uint16_t kPulse2Count = SoundCount::kOnce;
}  // namespace BuzzerDefaults
