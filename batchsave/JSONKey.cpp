#include "batchsave/JSONKey.h"

namespace JSONKey::Setting::Buzzer {
namespace {

struct ValueRow {
    int32_t code;
    std::string_view name;
};

// The four value tables, in table order: the first matching name wins.
constexpr ValueRow kSelectTable[] = {{0, "Invalid"}, {1, "Valid"}, {2, "InternalBuzzer"}};
constexpr ValueRow kErrorCountTable[] = {{0, "NotSound"}, {1, "OnlyOnce"}, {0xFFFF, "ContinueSounds"}};
constexpr ValueRow kCountTable[] = {{0, "NotSound"}, {1, "OnlyOnce"}};
constexpr ValueRow kPatternTable[] = {
    {1, "PatternA"}, {2, "PatternB"}, {3, "PatternC"}, {4, "PatternD"}, {5, "PatternE"},
};

template <size_t N>
std::string NameOf(const ValueRow (&table)[N], int32_t code) {
    for (const ValueRow& row : table)
        if (row.code == code) return std::string(row.name);
    return std::string();
}

// Whole, byte-for-byte, case-sensitive: string_view equality compares the
// lengths too, and nothing is trimmed or folded.
template <size_t N>
int32_t CodeOf(const ValueRow (&table)[N], std::string_view name) {
    for (const ValueRow& row : table)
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

JSONKEY_BUZZER_SETTING_IMPL(Select, kSelectTable)
JSONKEY_BUZZER_SETTING_IMPL(ErrorCount, kErrorCountTable)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutPattern, kPatternTable)
JSONKEY_BUZZER_SETTING_IMPL(AutoCutCount, kCountTable)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Pattern, kPatternTable)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand1Count, kCountTable)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Pattern, kPatternTable)
JSONKEY_BUZZER_SETTING_IMPL(PulseCommand2Count, kCountTable)

#undef JSONKEY_BUZZER_SETTING_IMPL

}  // namespace JSONKey::Setting::Buzzer
