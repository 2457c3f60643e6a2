// CommandOutcome: what one command of the utility did, as a value every face
// renders the same way. A command (UtilityCommands.h) answers what happened
// and its arguments (the file, the plug-in's answer, the reason of a failed
// "Set", the batch document's warnings, the box line that explains a failed
// "Play"); Describe turns it into the sentence of the utility's texts, in the
// process's language. The terminal's status line, the Windows window's status
// bar and boxes show that sentence, so both faces say the same.
//
// Values; any thread (the texts are the process's, UtilityTexts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/session/PrinterRead.h"
#include "host/session/SetOutcome.h"

namespace larkspur {

enum class Happened {
    kNothing,  // no sentence
    // start
    kFirstRun,     // file: the data file the defaults went into
    kStoredShown,  // file: the data file
    kMemoryOnly,   // no data file (--no-data-file): the defaults, kept in memory only
    // "Set"
    kSetWriting,     // the write begins
    kSetNeedsPage,   // the page is not shown
    kSetNotStarted,  // reason: why the host could not send the command
    kSetDone,        // the printer took the settings, and they are stored
    kSetStoredOnly,  // stored; this mode does not write to the printer
    kSetFailed,      // failure: why nothing was stored
    // "Play"
    kPlayed,      // item: the pattern sounded
    kPlayFailed,  // item: the first line of the page's box
    // leaving and showing the page
    kStay,
    kLeftStored,
    kLeftUnchanged,
    kLeaveAnswered,  // answer: the plug-in's result
    kShown,
    kShowAnswered,  // answer
    // batch export and import
    kExported,          // file, warnings
    kExportAnswered,    // file, answer, warnings
    kExportFailed,      // reason
    kImported,          // file, warnings
    kImportIncomplete,  // file, answer: the page's result of reading it, said in words
    kImportFailed,      // reason
    // the settings of the imported file
    kRestoreNothing,
    kRestoredFromFile,   // file
    kRestoredSame,       // file
    kRestoreIncomplete,  // file, answer (as kImportIncomplete)
    kReloaded,
    kCommitted,
    kCommitUnchanged,
    kCommitAnswered,  // answer
    // files asked for
    kCancelled,
    kNoFileGiven,
    // the data file
    kSavedIn,         // file
    kNotSaved,        // file, reason
    kNotADataFile,    // file: not a data file of this utility, so not replaced
    kSetNotSaved,     // file, reason: the printer took the settings all the same
    kNoLanguageFile,  // item: the language's identifier, file: the language file looked for
    // what the printer holds
    kPrinterShown,       // settings: read from the printer and shown, not stored
    kPrinterReadFailed,  // answer: the engine's result; the page is as it was
    // a printer that cannot be reached (the faces name its address once, elsewhere)
    kPrinterUnreachable,  // reason: the port's sentence; the stored settings are shown
    kSetUnreachable,      // tried again, still not reached: nothing written or stored
    kPlayUnreachable,     // tried again, still not reached
};

struct Outcome {
    Outcome() = default;
    explicit Outcome(Happened happened) : what(happened) {}

    Happened what = Happened::kNothing;
    std::string file;
    std::string reason;  // a sentence of the host's own (a file writer's, the port's)
    int32_t answer = 0;  // the plug-in's result
    std::string item;
    SetFailure failure;
    std::vector<std::string> warnings;   // the batch document's (English)
    std::vector<SettingValue> settings;  // what the printer holds, in the document's keys
};

// The outcome's sentence; empty for kNothing.
std::string Describe(const Outcome& outcome);

}  // namespace larkspur
