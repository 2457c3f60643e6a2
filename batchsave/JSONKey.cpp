// The eight setting keys' paths and value tables.
#include "batchsave/JSONKey.h"

#include <span>

#include "buzzer/BuzzerSettingData.h"

namespace JSONKey::Setting::Buzzer {
namespace {

// The tables are the record's (BuzzerValues); the first matching row wins.
std::string NameOf(std::span<const BuzzerValue> table, int32_t code) {
    for (const BuzzerValue& row : table)
        if (row.code == code) return std::string(row.name);
    return std::string();
}

// Whole, byte-for-byte, case-sensitive: string_view equality compares the
// lengths too, and nothing is trimmed or folded.
int32_t CodeOf(std::span<const BuzzerValue> table, std::string_view name) {
    for (const BuzzerValue& row : table)
        if (row.name == name) return row.code;
    // A caller cannot tell an unknown name from a row whose code is 0.
    return 0;
}

}  // namespace

#define JSONKEY_BUZZER_SETTING_IMPL(ClassName)                                                        \
    std::string ClassName::GetKey() const { return BuzzerBatchKeys::KeyPath(kKey); }                  \
    std::string ClassName::ToValueName(int32_t code) const { return NameOf(kKey.values, code); }      \
    int32_t ClassName::ToValueCode(std::string_view name) const { return CodeOf(kKey.values, name); } \
    std::string ClassName::GetDefaultValueName() const { return ToValueName(kDefaultCode); }

// A class declared in JSONKey.h needs its line here, or its overrides stay undefined at link time.
JSONKEY_BUZZER_SETTING_IMPL(Select)
JSONKEY_BUZZER_SETTING_IMPL(ErrorCount)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutPattern)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutCount)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Pattern)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Count)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Pattern)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Count)

#undef JSONKEY_BUZZER_SETTING_IMPL

}  // namespace JSONKey::Setting::Buzzer
