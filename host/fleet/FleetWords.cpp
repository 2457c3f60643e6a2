// The mode's reasons and stages, recognised in the child's English and worded
// in the utility's texts (FleetWords.h).
#include "host/fleet/FleetWords.h"

#include <string_view>

namespace larkspur {

namespace {

// The reasons a Set that stored nothing can have (SetOutcome.h), and the two
// the scripted mode words itself.
constexpr UiText kSetReasons[] = {
    UiText::kWhyRefused,
    UiText::kWhyNotReady,
    UiText::kWhyNoStatus,
    UiText::kWhyDidNotComeBack,
    UiText::kWhyCannotProbe,
    UiText::kWhyNotReadyAfterRestart,
    UiText::kWhyReadBackDifferent,
    UiText::kWhyTookThenUnreadable,
    UiText::kWhyTookThenLost,
    UiText::kWhyReadBackTooLong,
    UiText::kWhyConnectionLost,
    UiText::kWhyReconnectFailed,
    UiText::kWhyNoAnswer,
    UiText::kWhyGarbled,
    UiText::kWhyBusy,
    UiText::kWhyNoDialog,
    UiText::kWhyWorker,
    UiText::kWhyCode,
    UiText::kWhyUnreachable,
    UiText::kWhyPluginClosed,
};

constexpr UiText kStages[] = {
    UiText::kStageWriting,     UiText::kStageRestarting,           UiText::kStagePolling,
    UiText::kStageReadingBack, UiText::kStageReconnectingReadBack, UiText::kStageFinishing,
};

const UtilityTexts& English() {
    static const UtilityTexts english;
    return english;
}

// Whether `text` is `pattern` with its placeholders {1}..{9} filled in by
// some non-empty values; `values[n-1]` gets {n}'s. A placeholder used twice
// must stand for the same value both times.
bool Fills(std::string_view pattern, std::string_view text, std::vector<std::string_view>& values) {
    if (pattern.empty()) return text.empty();
    if (pattern.size() >= 3 && pattern[0] == '{' && pattern[1] >= '1' && pattern[1] <= '9' && pattern[2] == '}') {
        const size_t n = static_cast<size_t>(pattern[1] - '1');
        if (values.size() <= n) values.resize(n + 1);
        if (!values[n].empty()) {
            const std::string_view known = values[n];
            return text.substr(0, known.size()) == known && Fills(pattern.substr(3), text.substr(known.size()), values);
        }
        for (size_t length = 1; length <= text.size(); ++length) {
            values[n] = text.substr(0, length);
            if (Fills(pattern.substr(3), text.substr(length), values)) return true;
        }
        values[n] = {};
        return false;
    }
    return !text.empty() && pattern[0] == text[0] && Fills(pattern.substr(1), text.substr(1), values);
}

// No reason of the utility, with the numbers it names, is longer than this
// (the longest is some 200 bytes): a longer text, or the part of a line
// before a detail beyond it, is no reason of theirs, and a child's long line
// costs no search.
constexpr size_t kLongestReason = 512;

// The reason among kSetReasons whose English is `text` as a whole.
std::optional<Wording> WholeReason(std::string_view text) {
    if (text.size() > kLongestReason) return std::nullopt;
    for (UiText id : kSetReasons) {
        std::vector<std::string_view> values;
        if (!Fills(English().Get(id), text, values)) continue;
        Wording w = Wording::Of(id);
        for (std::string_view v : values) w.values.push_back(Wording::As(std::string(v)));
        return w;
    }
    return std::nullopt;
}

}  // namespace

Wording Wording::Of(UiText id, std::vector<Wording> values) {
    Wording w;
    w.text = id;
    w.values = std::move(values);
    return w;
}

Wording Wording::As(std::string words) {
    Wording w;
    w.words = std::move(words);
    return w;
}

std::string Wording::In(const UtilityTexts& texts) const {
    if (!text) return words;
    std::vector<std::string> filled;
    for (const Wording& v : values) filled.push_back(v.In(texts));
    // Format takes at most nine values, as a text has at most nine places.
    filled.resize(9);
    return texts.Format(
        *text, {filled[0], filled[1], filled[2], filled[3], filled[4], filled[5], filled[6], filled[7], filled[8]});
}

std::string Wording::English() const { return In(larkspur::English()); }

std::string Wording::Local() const { return In(UtilityTexts::Current()); }

Wording WordingOfSetReason(const std::string& english) {
    // A reason that is one text as a whole is that text, even when its own
    // words hold a colon (the printer that cannot be probed): the text is
    // more than the reason it begins with and a detail.
    if (std::optional<Wording> whole = WholeReason(english)) return *whole;
    // Else a reason and the port's own sentence after WHY_DETAIL's colon
    // ("{1}: {2}" in English); the first reason that makes the part before
    // one of its colons is it, since a reason's own words may hold one too.
    for (size_t at = english.find(": "); at != std::string::npos && at <= kLongestReason;
         at = english.find(": ", at + 1)) {
        if (std::optional<Wording> reason = WholeReason(std::string_view(english).substr(0, at)))
            return Wording::Of(UiText::kWhyDetail, {*reason, Wording::As(english.substr(at + 2))});
    }
    return Wording::As(english);
}

std::optional<UiText> StageOfWords(const std::string& english) {
    for (UiText id : kStages)
        if (English().Get(id) == english) return id;
    return std::nullopt;
}

}  // namespace larkspur
