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

#include "batchsave/BatchSaveKeys.h"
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
inline constexpr std::string_view kKeySeparator = BuzzerBatchKeys::kKeySeparator;
inline constexpr std::string_view kRootSegment = BuzzerBatchKeys::kRootSegment;
inline constexpr std::string_view kGroupSegment = BuzzerBatchKeys::kGroupSegment;

// Each class declares the same four operations; only its key (leaf and value
// table, batchsave/BatchSaveKeys.h) and its default differ.
#define JSONKEY_BUZZER_SETTING(ClassName, batchKey, defaultCode)   \
    class ClassName final : public ISetting {                      \
    public:                                                        \
        static constexpr const BatchSaveKey& kKey = batchKey;      \
        static constexpr std::string_view kLeaf = batchKey.leaf;   \
        static constexpr int32_t kDefaultCode = defaultCode;       \
        std::string GetKey() const override;                       \
        std::string ToValueName(int32_t code) const override;      \
        int32_t ToValueCode(std::string_view name) const override; \
        std::string GetDefaultValueName() const override;          \
    };

// The defaults are the record's defaults (BuzzerDefaults).
JSONKEY_BUZZER_SETTING(Select, BuzzerBatchKeys::kSelect, BuzzerDefaults::kBuzzerSelect)
JSONKEY_BUZZER_SETTING(ErrorCount, BuzzerBatchKeys::kErrorCount, BuzzerDefaults::kErrorCount)
JSONKEY_BUZZER_SETTING(AutoCutPattern, BuzzerBatchKeys::kAutoCutPattern, BuzzerDefaults::kAutoCutPattern)
JSONKEY_BUZZER_SETTING(AutoCutCount, BuzzerBatchKeys::kAutoCutCount, BuzzerDefaults::kAutoCutCount)
JSONKEY_BUZZER_SETTING(PulseCommand1Pattern, BuzzerBatchKeys::kPulse1Pattern, BuzzerDefaults::kPulse1Pattern)
JSONKEY_BUZZER_SETTING(PulseCommand1Count, BuzzerBatchKeys::kPulse1Count, BuzzerDefaults::kPulse1Count)
JSONKEY_BUZZER_SETTING(PulseCommand2Pattern, BuzzerBatchKeys::kPulse2Pattern, BuzzerDefaults::kPulse2Pattern)
JSONKEY_BUZZER_SETTING(PulseCommand2Count, BuzzerBatchKeys::kPulse2Count, BuzzerDefaults::kPulse2Count)

#undef JSONKEY_BUZZER_SETTING

}  // namespace Setting::Buzzer
}  // namespace JSONKey
