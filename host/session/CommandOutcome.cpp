// Words each command outcome through the utility's texts, in one table every face renders from.
#include "host/session/CommandOutcome.h"

#include "host/hostkit/BatchSaveResult.h"
#include "plugin/PluginResults.h"

namespace larkspur {

namespace {

// " Warning: ..." for the first warning of a batch operation, or empty. The
// warnings' own sentences are the batch document's (English).
std::string WarningsNote(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return "";
    return " " + (warnings.size() > 1
                      ? Tr(UiText::kBatchWarnings, {warnings.front(), std::to_string(warnings.size() - 1)})
                      : Tr(UiText::kBatchWarning, {warnings.front()}));
}

// Why the page did not take a batch document's settings, in words: the
// result it answered is the batch-save store's (host/hostkit/BatchSaveResult.h)
// or its own, and a number means nothing to the person reading it.
UiText WhyNotRead(int32_t result) {
    switch (result) {
        case BatchSaveResult::kNoSuchKey:
            return UiText::kBatchNoSuchKey;
        case BatchSaveResult::kNotText:
            return UiText::kBatchNotText;
        case BatchSaveResult::kPathBlocked:
            return UiText::kBatchPathBlocked;
        case BatchSaveResult::kFileUnreadable:
            return UiText::kBatchUnreadable;
        case BatchSaveResult::kMalformed:
            return UiText::kBatchMalformed;
        case BatchSaveResult::kOutOfMemory:
            return UiText::kBatchOutOfMemory;
        case PluginResult::kNotFound:
        case PluginResult::kNotInitialized:
            return UiText::kBatchNoPage;
        default:
            // The store's answers to a misuse (a bad argument or mode, a write
            // while reading, ...) are faults of the page, not of the file.
            return UiText::kBatchOther;
    }
}

// What each outcome says: its text and the values it fills in, in the order
// of the text's placeholders.
enum class Values {
    kNone,
    kFile,
    kReason,
    kAnswer,
    kItem,
    kFailure,
    kFileReason,
    kAnswerFile,
    kFileWhyNotRead,
    kItemFile
};

struct Sentence {
    Happened what;
    UiText text;
    Values values;
    bool warnings;  // followed by the batch document's first warning
};

constexpr Sentence kSentences[] = {
    {Happened::kFirstRun, UiText::kFirstRun, Values::kFile, false},
    {Happened::kStoredShown, UiText::kStoredShown, Values::kFile, false},
    {Happened::kMemoryOnly, UiText::kMemoryOnlyStart, Values::kNone, false},
    {Happened::kSetWriting, UiText::kStageWriting, Values::kNone, false},
    {Happened::kSetNeedsPage, UiText::kSetNeedsPage, Values::kNone, false},
    {Happened::kSetNotStarted, UiText::kSetNotStarted, Values::kReason, false},
    {Happened::kSetDone, UiText::kSetDone, Values::kNone, false},
    {Happened::kSetStoredOnly, UiText::kSetStoredOnly, Values::kNone, false},
    {Happened::kSetFailed, UiText::kSetFailed, Values::kFailure, false},
    {Happened::kPlayed, UiText::kPlayed, Values::kItem, false},
    {Happened::kPlayFailed, UiText::kPlayFailed, Values::kItem, false},
    {Happened::kStay, UiText::kStay, Values::kNone, false},
    {Happened::kLeftStored, UiText::kLeftStored, Values::kNone, false},
    {Happened::kLeftUnchanged, UiText::kLeftUnchanged, Values::kNone, false},
    {Happened::kLeaveAnswered, UiText::kLeaveAnswered, Values::kAnswer, false},
    {Happened::kShown, UiText::kShown, Values::kNone, false},
    {Happened::kShowAnswered, UiText::kShowAnswered, Values::kAnswer, false},
    {Happened::kExported, UiText::kExported, Values::kFile, true},
    {Happened::kExportAnswered, UiText::kExportAnswered, Values::kAnswerFile, true},
    {Happened::kExportFailed, UiText::kExportFailed, Values::kReason, false},
    {Happened::kImported, UiText::kImported, Values::kFile, true},
    {Happened::kImportIncomplete, UiText::kImportIncomplete, Values::kFileWhyNotRead, false},
    {Happened::kImportFailed, UiText::kImportFailed, Values::kReason, false},
    {Happened::kPrinterShown, UiText::kPrinterShown, Values::kNone, false},
    {Happened::kPrinterReadFailed, UiText::kPrinterReadFailed, Values::kNone, false},
    {Happened::kPrinterUnreachable, UiText::kPrinterUnreachable, Values::kNone, false},
    {Happened::kSetUnreachable, UiText::kSetUnreachable, Values::kNone, false},
    {Happened::kPlayUnreachable, UiText::kPlayUnreachable, Values::kNone, false},
    {Happened::kRestoreNothing, UiText::kRestoreNothing, Values::kNone, false},
    {Happened::kRestoredFromFile, UiText::kRestoredFromFile, Values::kFile, false},
    {Happened::kRestoredSame, UiText::kRestoredSame, Values::kFile, false},
    {Happened::kRestoreIncomplete, UiText::kRestoreIncomplete, Values::kFileWhyNotRead, false},
    {Happened::kReloaded, UiText::kReloaded, Values::kNone, false},
    {Happened::kCommitted, UiText::kCommitted, Values::kNone, false},
    {Happened::kCommitUnchanged, UiText::kCommitUnchanged, Values::kNone, false},
    {Happened::kCommitAnswered, UiText::kCommitAnswered, Values::kAnswer, false},
    {Happened::kCancelled, UiText::kCancelled, Values::kNone, false},
    {Happened::kNoFileGiven, UiText::kNoFileGiven, Values::kNone, false},
    {Happened::kSavedIn, UiText::kSavedIn, Values::kFile, false},
    {Happened::kNotSaved, UiText::kNotSaved, Values::kFileReason, false},
    {Happened::kNotADataFile, UiText::kNotADataFile, Values::kFile, false},
    {Happened::kSetNotSaved, UiText::kSetNotSaved, Values::kFileReason, false},
    {Happened::kNoLanguageFile, UiText::kNoLanguageFile, Values::kItemFile, false},
};

std::string Fill(const Sentence& sentence, const Outcome& o) {
    const std::string answer = std::to_string(o.answer);
    switch (sentence.values) {
        case Values::kNone:
            return Tr(sentence.text);
        case Values::kFile:
            return Tr(sentence.text, {o.file});
        case Values::kReason:
            return Tr(sentence.text, {o.reason});
        case Values::kAnswer:
            return Tr(sentence.text, {answer});
        case Values::kItem:
            return Tr(sentence.text, {o.item});
        case Values::kFailure:
            return Tr(sentence.text, {Describe(o.failure)});
        case Values::kFileReason:
            return Tr(sentence.text, {o.file, o.reason});
        case Values::kAnswerFile:
            return Tr(sentence.text, {answer, o.file});
        case Values::kItemFile:
            return Tr(sentence.text, {o.item, o.file});
        case Values::kFileWhyNotRead:
            return Tr(sentence.text, {o.file, Tr(WhyNotRead(o.answer))});
    }
    return "";
}

}  // namespace

std::string Describe(const Outcome& o) {
    for (const Sentence& sentence : kSentences) {
        if (sentence.what != o.what) continue;
        return Fill(sentence, o) + (sentence.warnings ? WarningsNote(o.warnings) : "");
    }
    return "";  // kNothing
}

}  // namespace larkspur
