// Small helpers shared by the batch-save tests: the eight exported fields of
// a BuzzerSettingData as one array (in key order), a stored record built from
// them, and the key paths in their fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "buzzer/BuzzerSettingData.h"
#include "plugin/PluginData.h"

namespace BatchSaveTest {

// buzzerSelect, errorCount, autoCutPattern, autoCutCount, pulse1Pattern,
// pulse1Count, pulse2Pattern, pulse2Count.
using Fields = std::array<uint16_t, 8>;

inline constexpr Fields kDefaultFields = {0, 0xFFFF, 1, 1, 1, 1, 2, 1};

inline constexpr std::array<const char*, 8> kKeyPaths = {
    "Setting/Buzzer/Select",
    "Setting/Buzzer/ErrorCount",
    "Setting/Buzzer/AutoCutPattern",
    "Setting/Buzzer/AutoCutCount",
    "Setting/Buzzer/PulseCommand1Pattern",
    "Setting/Buzzer/PulseCommand1Count",
    "Setting/Buzzer/PulseCommand2Pattern",
    "Setting/Buzzer/PulseCommand2Count",
};

// A whole record as the data manager would hold it: header, the fields, and
// the default further words.
inline BuzzerSettingData MakeRecord(const Fields& fields) {
    BuzzerSettingData record{};
    record.header.signature = kPluginDataSignature;
    record.header.dataType = PluginDataTypes::kBuzzerSettings;
    record.header.version = kPluginDataVersion;
    record.header.dataSize = kBuzzerSettingDataSize;
    record.buzzerSelect = fields[0];
    record.errorCount = fields[1];
    record.autoCutPattern = fields[2];
    record.autoCutCount = fields[3];
    record.pulse1Pattern = fields[4];
    record.pulse1Count = fields[5];
    record.pulse2Pattern = fields[6];
    record.pulse2Count = fields[7];
    const uint16_t further[8] = {1, 2, 0xFFFF, 4, 1, 0, 0, 0};
    std::memcpy(record.furtherWords, further, sizeof further);
    return record;
}

inline Fields FieldsOf(const BuzzerSettingData& record) {
    return {record.buzzerSelect,  record.errorCount,  record.autoCutPattern, record.autoCutCount,
            record.pulse1Pattern, record.pulse1Count, record.pulse2Pattern,  record.pulse2Count};
}

}  // namespace BatchSaveTest
