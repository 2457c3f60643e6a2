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

#include "host/fleet/PrinterList.h"
#include "host/session/LarkspurOptions.h"

namespace larkspur {

// kSame, kDiffers and kNotRead are the outcomes of a check (--check,
// PrinterCheck.h), which reads the printer and writes nothing.
enum class PrinterOutcome { kStored, kNotStored, kRefused, kNotStarted, kSame, kDiffers, kNotRead };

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
};

// The longest a printer's child may run, in milliseconds: the page's own
// limits of one "Set" (the restart wait and its attempts, the reconnect, the
// wait for ready, the read-back's attempts; formview/CommTiming.h,
// CommStages.h), on the interface with the longest waits, plus a margin for
// the child's start, the import and the write.
int64_t PrinterTimeLimitMs();

// How a child's process ended, for a reason: "its process was ended by
// SIGKILL", "its process ended with status 3".
std::string ProcessEnding(int exitStatus, int signal);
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
};

class PrinterRun final : public ChildConversation {
public:
    PrinterRun(ListedPrinter printer, std::string documentPath);

    std::string FirstInput() const override;
    void TakeLine(const std::string& line, std::string& input, bool& closeInput) override;
    PrinterResult Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                         double seconds) override;

    // The stage in words, for the events: "importing", "setting", "ended".
    bool Setting() const { return stage == Stage::kSetting; }

private:
    enum class Stage { kImporting, kSetting, kEnded };
    void Refuse(const std::string& why);

    ListedPrinter printer;
    std::string document;
    Stage stage = Stage::kImporting;
    bool known = false;  // outcome and reason are the child's answer
    PrinterOutcome outcome = PrinterOutcome::kNotStored;
    std::string reason;
    std::vector<std::string> keys;
    std::vector<std::string> warnings;
    std::string lastMessage;  // the last message box's line
};

}  // namespace larkspur
