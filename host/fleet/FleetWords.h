// FleetWords: the many-printers mode's reasons and stages in the utility's
// texts, so that the table and the events speak the language of --lang while
// the JSON report keeps one wording (English) that fleet systems can rely on.
//
// A printer's child is this program in --script mode, whose result lines are
// English whatever the language, built from the same texts (the built-in
// English of UtilityTextList.inc): the reason of a Set that stored nothing
// is SetOutcome's Describe, a text with its value and perhaps the port's own
// sentence after a colon; a stage is the words of SetStage. Because parent
// and child are the same program, those English sentences are recognised
// here text by text and worded again through the parent's texts. What no
// text of the utility words (a file's error, the batch document's warnings,
// the port's sentence) stays as the child wrote it, as every face shows it.
//
// Values; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/session/UtilityTexts.h"

namespace larkspur {

// A sentence as the utility's texts make it: a text with its values, each of
// them a Wording too, or words that stand as they are.
struct Wording {
    std::optional<UiText> text;
    std::string words;  // when there is no text
    std::vector<Wording> values;

    static Wording Of(UiText id, std::vector<Wording> values = {});
    static Wording As(std::string words);
    bool Empty() const { return !text && words.empty(); }
    // The sentence in `texts`.
    std::string In(const UtilityTexts& texts) const;
    // In the built-in English, as the JSON report holds it.
    std::string English() const;
    // In the process's texts (UtilityTexts::Current).
    std::string Local() const;
};

// The reason the scripted mode gave for a Set that stored nothing ("set: not
// stored: REASON"), recognised among the utility's reasons; words as they
// stand when none of them makes it.
Wording WordingOfSetReason(const std::string& english);

// The stage a "stage: WORDS" line of the scripted mode names; empty for
// words that are no stage of a Set.
std::optional<UiText> StageOfWords(const std::string& english);

}  // namespace larkspur
