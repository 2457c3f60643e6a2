#include "batchsave/JSONKey.h"

#include "buzzer/BuzzerSettingData.h"

namespace JSONKey::Setting::Buzzer {
namespace {

// The tables are the record's (BuzzerValues); the first matching row wins.
template <size_t N>
std::string NameOf(const BuzzerValue (&table)[N], int32_t code) {
    for (const BuzzerValue& row : table)
        if (row.code == code) return std::string(row.name);
    return std::string();
}

// Whole, byte-for-byte, case-sensitive: string_view equality compares the
// lengths too, and nothing is trimmed or folded.
template <size_t N>
int32_t CodeOf(const BuzzerValue (&table)[N], std::string_view name) {
    for (const BuzzerValue& row : table)
        if (row.name == name) return row.code;
    return 0;
}

std::string KeyPath(std::string_view leaf) {
    std::string key(kRootSegment);
    key += kKeySeparator;
    key += kGroupSegment;
    key += kKeySeparator;
    key += leaf;
    return key;
}

}  // namespace

#define JSONKEY_BUZZER_SETTING_IMPL(ClassName, table)                                           \
    std::string ClassName::GetKey() const { return KeyPath(kLeaf); }                            \
    std::string ClassName::ToValueName(int32_t code) const { return NameOf(table, code); }      \
    int32_t ClassName::ToValueCode(std::string_view name) const { return CodeOf(table, name); } \
    std::string ClassName::GetDefaultValueName() const { return ToValueName(kDefaultCode); }

JSONKEY_BUZZER_SETTING_IMPL(Select, BuzzerValues::kSelect)
JSONKEY_BUZZER_SETTING_IMPL(ErrorCount, BuzzerValues::kErrorCount)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutPattern, BuzzerValues::kPattern)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutCount, BuzzerValues::kCount)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Pattern, BuzzerValues::kPattern)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Count, BuzzerValues::kCount)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Pattern, BuzzerValues::kPattern)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Count, BuzzerValues::kCount)

#undef JSONKEY_BUZZER_SETTING_IMPL

}  // namespace JSONKey::Setting::Buzzer
