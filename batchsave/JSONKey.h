// Setting keys: one stateless object per buzzer setting, naming its key path
// in the host's batch-save store and converting between the setting's value
// codes and their value names.
//
// A key path is "Setting/Buzzer/<leaf>". Value names are compared whole,
// byte for byte and case-sensitively; a name outside the class's table parses
// to 0, and a code outside it names as empty text. No operation fails or
// throws (beyond the allocation of the returned text).
//
// Key objects have no data: callers make them as locals, as many as they
// like, on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "buzzer/BuzzerSettingData.h"

namespace JSONKey {

class ISetting {
public:
    virtual ~ISetting() = default;
    // The full key path, built anew on every call.
    virtual std::string GetKey() const = 0;
    // The value name of `code`, or empty text for a code outside the table.
    virtual std::string ToValueName(int32_t code) const = 0;
    // The code of the row whose name equals `name`, or 0 when none does.
    virtual int32_t ToValueCode(std::string_view name) const = 0;
    // ToValueName of the setting's default code.
    virtual std::string GetDefaultValueName() const = 0;
};

namespace Setting::Buzzer {

// The separator and the two first segments of every key path.
inline constexpr std::string_view kKeySeparator = "/";
inline constexpr std::string_view kRootSegment = "Setting";
inline constexpr std::string_view kGroupSegment = "Buzzer";

// Each class declares the same four operations; only its leaf, its value
// table and its default differ.
#define JSONKEY_BUZZER_SETTING(ClassName, leaf, defaultCode)       \
    class ClassName final : public ISetting {                      \
    public:                                                        \
        static constexpr std::string_view kLeaf = leaf;            \
        static constexpr int32_t kDefaultCode = defaultCode;       \
        std::string GetKey() const override;                       \
        std::string ToValueName(int32_t code) const override;      \
        int32_t ToValueCode(std::string_view name) const override; \
        std::string GetDefaultValueName() const override;          \
    };

// The value tables are the record's (BuzzerValues in buzzer/BuzzerSettingData.h):
// Select and ErrorCount have one each, the three pattern keys share the
// pattern table and the three other count keys the count table. The
// defaults are the record's defaults (BuzzerDefaults).
JSONKEY_BUZZER_SETTING(Select, "Select", BuzzerDefaults::kBuzzerSelect)
JSONKEY_BUZZER_SETTING(ErrorCount, "ErrorCount", BuzzerDefaults::kErrorCount)
JSONKEY_BUZZER_SETTING(AutoCutPattern, "AutoCutPattern", BuzzerDefaults::kAutoCutPattern)
JSONKEY_BUZZER_SETTING(AutoCutCount, "AutoCutCount", BuzzerDefaults::kAutoCutCount)
JSONKEY_BUZZER_SETTING(PulseCommand1Pattern, "PulseCommand1Pattern", BuzzerDefaults::kPulse1Pattern)
JSONKEY_BUZZER_SETTING(PulseCommand1Count, "PulseCommand1Count", BuzzerDefaults::kPulse1Count)
JSONKEY_BUZZER_SETTING(PulseCommand2Pattern, "PulseCommand2Pattern", BuzzerDefaults::kPulse2Pattern)
JSONKEY_BUZZER_SETTING(PulseCommand2Count, "PulseCommand2Count", BuzzerDefaults::kPulse2Count)

#undef JSONKEY_BUZZER_SETTING

}  // namespace Setting::Buzzer
}  // namespace JSONKey
