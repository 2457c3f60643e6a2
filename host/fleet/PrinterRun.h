// PrinterRun: what the many-printers mode says to one printer's child (this
// program in --script mode on that printer and its own data file) and what
// it makes of the child's result lines (host/script/ScriptRunner.h).
//
// The conversation: `import DOCUMENT` first; only when the import answers
// its result line does the rest follow (`read-printer-settings`, `call 49 0`
// so that the page takes and shows what was imported, then `set`), because
// the scripted mode goes on after an error line and would otherwise write
// the printer's stored settings instead of the document's. An import that
// names any key (an error, or a warning about a value the page does not
// know, a value it would cut, a key the document lacks) refuses the
// document for that printer: the page would take something other than what
// the document says, so nothing is written.
//
// The outcome is the Set's: stored; not stored, with the reason the child
// gave (or the way the child ended: its status, its signal, its last line on
// standard error, or the time limit it ran past); document refused, with the
// keys and why; or not started (the rollout stopped before this printer).
//
// One thread: the mode's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/fleet/FleetWords.h"
#include "host/fleet/PrinterList.h"
#include "host/session/LarkspurOptions.h"

namespace larkspur {

// kSame, kDiffers and kNotRead are the outcomes of a check (--check,
// PrinterCheck.h), which reads the printer and writes nothing.
enum class PrinterOutcome { kStored, kNotStored, kRefused, kNotStarted, kSame, kDiffers, kNotRead };

// Whether the outcome counts as a failure (not stored, document refused).
bool Failed(PrinterOutcome outcome);

// The outcome's word in the JSON report ("stored", "not-stored",
// "document-refused", "not-started", "same", "differs", "not-read"), and
// back (false for another word).
const char* OutcomeWord(PrinterOutcome outcome);
bool OutcomeOfWord(const std::string& word, PrinterOutcome& outcome);

// Nothing is left to do for a printer with this outcome: it stored the
// document, or a check found that it holds it. A retry leaves it out.
bool Settled(PrinterOutcome outcome);

// One setting of a check that the printer holds otherwise than the
// document says, in the document's key path and value names.
struct SettingDifference {
    std::string key;
    std::string document;
    std::string printer;
};

struct PrinterResult {
    ListedPrinter printer;
    PrinterOutcome outcome = PrinterOutcome::kNotStarted;
    std::string reason;             // English, from the child or about it; empty when stored
    std::vector<std::string> keys;  // for kRefused: the key paths the import named; for kDiffers: those that differ
    double seconds = 0;             // from the child's start to its end
    std::vector<SettingDifference> differences{};  // for kDiffers, in the page's order of the keys
    Wording why = {};                              // `reason` in the utility's texts, when they word it
};

// Gives `result` the reason `why`: its words for the table, and its English
// for the report.
void SetReason(PrinterResult& result, Wording why);
// The reason in the process's language, for the table and the events.
std::string LocalReason(const PrinterResult& result);

// The longest a printer's child may run, in milliseconds: the page's own
// limits of one "Set" (the restart wait and its attempts, the reconnect, the
// wait for ready, the read-back's attempts; formview/CommTiming.h,
// CommStages.h), on the interface with the longest waits, plus a margin for
// the child's start, the import and the write.
int64_t PrinterTimeLimitMs();
// The limit this run keeps to: --time-limit, or PrinterTimeLimitMs.
int64_t PrinterTimeLimitMs(const LarkspurOptions& options);

// How a child's process ended, for a reason, in the utility's texts: "its
// process was ended by SIGKILL", "its process ended with status 3".
Wording ProcessEndingWords(int exitStatus, int signal);
// The last line a child wrote on standard error, escaped, without the
// program's name in front; empty when it wrote none.
std::string LastErrorLine(const std::string& errorText);

// The arguments of the child for `printer` (without the program's name):
// --script, its printer, its data file (--no-data-file when `dataFile` is
// empty), and the options that shape a session (module, language folder,
// clock, interface) as this run has them.
std::vector<std::string> ChildArguments(const LarkspurOptions& options, const ListedPrinter& printer,
                                        const std::string& dataFile);

// What the mode says to one printer's child and makes of its lines: a Set
// (PrinterRun) or a check (PrinterCheck.h).
class ChildConversation {
public:
    virtual ~ChildConversation() = default;

    // The first input for the child.
    virtual std::string FirstInput() const = 0;

    // One result line of the child. When the run needs to say more, `input`
    // is set to it; when the child should get no more input (the document
    // was refused, the outcome is known), `closeInput` becomes true.
    virtual void TakeLine(const std::string& line, std::string& input, bool& closeInput) = 0;

    // The child ended (exit status, or -1 and the signal), with `errorText`
    // on standard error; or it ran past the limit (`timedOut`, it was
    // killed). The final outcome.
    virtual PrinterResult Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                                 double seconds) = 0;

    // Where the child is, for the display: in the words every face shows a
    // Set's stages with (SetStage.h), or what it does before or instead;
    // and the Set's last progress value (0 before it).
    virtual UiText Words() const { return UiText::kPrinterReading; }
    virtual int Percent() const { return 0; }
};

class PrinterRun final : public ChildConversation {
public:
    // `timeLimitMs`: the limit the child is stopped at (PrinterTimeLimitMs),
    // `limitGiven` whether --time-limit set it, for the reason's words.
    PrinterRun(ListedPrinter printer, std::string documentPath, int64_t timeLimitMs = PrinterTimeLimitMs(),
               bool limitGiven = false);

    std::string FirstInput() const override;
    void TakeLine(const std::string& line, std::string& input, bool& closeInput) override;
    PrinterResult Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                         double seconds) override;

    bool Setting() const { return stage == Stage::kSetting; }
    // Where the child is, in the words every face shows a Set's stages with
    // (SetStage.h), PRINTER_IMPORTING before its Set; and the Set's last
    // progress value (0 before it).
    UiText Words() const override { return words; }
    int Percent() const override { return percent; }

private:
    enum class Stage { kImporting, kSetting, kEnded };
    void Refuse(const std::string& why);
    void NotStored(Wording why);

    ListedPrinter printer;
    std::string document;
    int64_t timeLimitMs;
    bool limitGiven;
    Stage stage = Stage::kImporting;
    UiText words = UiText::kPrinterImporting;
    int percent = 0;
    bool known = false;  // outcome and reason are the child's answer
    PrinterOutcome outcome = PrinterOutcome::kNotStored;
    Wording reason;
    std::vector<std::string> keys;
    std::vector<std::string> warnings;
    std::string lastMessage;  // the last message box's line
};

}  // namespace larkspur
