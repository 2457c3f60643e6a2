// The buzzer page's batch-save keys as a document holds them: the leaf of
// each key under "Setting/Buzzer" and the value names it takes. The setting
// keys (JSONKey.h) are made from these, and a host that checks what a
// document gave the page (the reference host names a value the page does not
// know) reads them here. Shared by the plug-in and the host.
//
// A document whose Select holds kSelectStandsAlone is complete with that key
// alone: the page writes no other key when no buzzer sounds. A text that is
// none of a key's value names is read as code 0.
//
// Header data, built at compile time.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "buzzer/BuzzerSettingData.h"

struct BatchSaveKey {
    std::string_view leaf;
    std::span<const BuzzerValue> values;
};

namespace BuzzerBatchKeys {

// The separator and the two first segments of every key path.
inline constexpr std::string_view kKeySeparator = "/";
inline constexpr std::string_view kRootSegment = "Setting";
inline constexpr std::string_view kGroupSegment = "Buzzer";

// Select and ErrorCount have a table each, the three pattern keys share the
// pattern table and the three other count keys the count table.
inline constexpr BatchSaveKey kSelect{"Select", BuzzerValues::kSelect};
inline constexpr BatchSaveKey kErrorCount{"ErrorCount", BuzzerValues::kErrorCount};
inline constexpr BatchSaveKey kAutoCutPattern{"AutoCutPattern", BuzzerValues::kPattern};
inline constexpr BatchSaveKey kAutoCutCount{"AutoCutCount", BuzzerValues::kCount};
inline constexpr BatchSaveKey kPulse1Pattern{"PulseCommand1Pattern", BuzzerValues::kPattern};
inline constexpr BatchSaveKey kPulse1Count{"PulseCommand1Count", BuzzerValues::kCount};
inline constexpr BatchSaveKey kPulse2Pattern{"PulseCommand2Pattern", BuzzerValues::kPattern};
inline constexpr BatchSaveKey kPulse2Count{"PulseCommand2Count", BuzzerValues::kCount};

// In the order the page writes and reads them.
inline constexpr BatchSaveKey kAll[] = {kSelect,        kErrorCount,  kAutoCutPattern, kAutoCutCount,
                                        kPulse1Pattern, kPulse1Count, kPulse2Pattern,  kPulse2Count};

inline constexpr std::string_view kSelectStandsAlone = "Invalid";
static_assert(BuzzerValues::kSelect[0].code == BuzzerSelect::kNone &&
                  BuzzerValues::kSelect[0].name == kSelectStandsAlone,
              "Select stands alone when no buzzer sounds");

// "Setting/Buzzer/<leaf>".
inline std::string KeyPath(const BatchSaveKey& key) {
    std::string path(kRootSegment);
    path += kKeySeparator;
    path += kGroupSegment;
    path += kKeySeparator;
    path += key.leaf;
    return path;
}

}  // namespace BuzzerBatchKeys
