// PrinterCheck: the many-printers mode's check (--check), which writes
// nothing: each printer is read and told, key by key in the document's names,
// what it holds otherwise than the document says.
//
// The child is this program in --script mode on the printer with
// --no-data-file (no data file is read, made, locked or written), given only
// `read-printer`: the utility's own "Read from the printer" (the engine's read
// operation, host/session/PrinterRead.h), which prints each setting as
// `printer: KEY = VALUE` in the batch-save key paths and value names. The
// comparison is made here, in the mode's process, and not in the child:
// the document is read and judged once, before any printer is read, so that a
// document the import would refuse is refused once with its keys and why
// instead of once per printer; and the child stays the ordinary scripted read
// that a person runs, with no verb of its own.
//
// The document is judged as the import judges it (BatchSaveReport.h's
// ReportImport over the host's batch-save store, each of the page's keys
// read through the store as the page reads it): a failure or a warning
// (a key that cannot be read, a value the page does not know or would cut, a
// key the document lacks) refuses it, since a Set of it would give the
// printer something other than what it says. Only the keys the document
// holds are compared: all eight, or Select alone when it holds "Invalid" (no
// buzzer sounds, and the document needs no other key).
//
// Outcomes: same; differs, with the differing keys (key, the document's
// value, the printer's value); not read, with the reason (the printer could
// not be reached or answered a failure, the child ended or ran past its
// limit).
//
// One thread: the mode's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/fleet/PrinterRun.h"
#include "host/session/PrinterRead.h"

namespace larkspur {

// A document read for a check.
struct CheckDocument {
    // Empty when the document can be compared with; else why not, naming the
    // file or each key and why, as the import says it.
    std::string problem;
    // The keys the document holds, with the value the page would take for
    // each, in the page's order.
    std::vector<SettingValue> values;
};

CheckDocument ReadCheckDocument(const std::string& path);

// The keys of `document` whose value `printer` holds otherwise, in the
// document's order. A key the printer's values lack is a difference with an
// empty printer value.
std::vector<SettingDifference> CompareSettings(const std::vector<SettingValue>& document,
                                               const std::vector<SettingValue>& printer);

// The longest a check's child may run, in milliseconds: its start and the
// plug-in's load as for a Set, then at most three connections and one
// exchange with the printer, each bounded by the port's and the engine's own
// time limits.
int64_t CheckTimeLimitMs();

class PrinterCheck final : public ChildConversation {
public:
    PrinterCheck(ListedPrinter printer, std::vector<SettingValue> document);

    std::string FirstInput() const override;
    void TakeLine(const std::string& line, std::string& input, bool& closeInput) override;
    PrinterResult Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                         double seconds) override;

private:
    void NotRead(Wording why);

    ListedPrinter printer;
    std::vector<SettingValue> document;
    std::vector<SettingValue> read;  // the child's `printer:` lines so far
    bool known = false;              // the child answered the read
    PrinterOutcome outcome = PrinterOutcome::kNotRead;
    Wording reason;  // in the utility's texts, for the table and the report
    std::vector<SettingDifference> differences;
    std::string unreachable;  // why the printer could not be reached at the child's start
};

// The differences in the process's language, one after another
// ("Setting/Buzzer/ErrorCount: document OnlyOnce, printer ContinueSounds; ...").
std::string DifferencesText(const std::vector<SettingDifference>& differences);

// The summary line of a check in the process's language.
std::string CheckSummary(const std::vector<PrinterResult>& results);

// The JSON report of a check:
//   {"document": PATH, "action": "check", "same": N, "differs": N,
//    "not_read": N, "not_started": N,
//    "printers": [{"name", "address", "outcome", "reason", "keys",
//                  "differences": [{"key", "document", "printer"}, ...],
//                  "seconds"}, ...]}
std::string CheckReport(const std::string& documentPath, const std::vector<PrinterResult>& results);

}  // namespace larkspur
