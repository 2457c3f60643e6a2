// ILangLoadObserver: what a holder reports while it loads a page name, for
// tools that explain a language file to the people who write it (langcheck)
// and for tests. The plug-in itself loads without an observer: malformed
// language data is skipped silently there.
//
// Calls arrive on the loading thread, in file order, during LoadLangRes or
// LoadSection; the views passed are valid only during the call.
#pragma once

#include <cstdint>
#include <string_view>

#include "langres/LangSectionKind.h"

// Why an entry was left out.
enum class LangEntryProblem {
    NoEquals,      // the entry holds no "="
    EmptyKey,      // nothing before the first "="
    EmptyValue,    // nothing after the first "="
    TooFewParts,   // fewer "||" parts than the kind needs
    TooManyParts,  // a string or message with more than its one text part
    BadId,         // the key's last "_" part is not a number
};

const char* LangEntryProblemText(LangEntryProblem problem);

// What became of a text that began with "]".
enum class LangReferenceResult {
    Resolved,   // replaced by the common text
    Missing,    // names a common id without a record: the text became empty
    Malformed,  // names CMN_STR or CMN_MSG but not as "]CMN_xxx_n": kept as written
};

class ILangLoadObserver {
public:
    virtual ~ILangLoadObserver() = default;

    // A section was asked for: `result` is ReadSection's (kLangOk,
    // kLangNotFound, kLangOutOfMemory, ...), `chars` what the reader gave.
    virtual void OnSectionRead(LangSectionKind kind, std::u16string_view section, int result, size_t chars) {}

    virtual void OnEntrySkipped(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                                LangEntryProblem problem) {}

    // The entry was kept, but its number part `part` (2 for the first number)
    // is not a valid number, so its field stays -1.
    virtual void OnInvalidNumber(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                                 int part) {}

    virtual void OnReference(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                             std::u16string_view reference, LangReferenceResult result) {}

    // A string or message replaced an earlier one of the same id.
    virtual void OnReplaced(LangSectionKind kind, std::u16string_view section, int32_t id) {}
};
