// ManyPrinters: the many-printers mode (--printers LIST --document FILE):
// one batch-save document applied to every printer of a list, each printer
// in a child process of its own (this program in --script mode, PrinterRun.h)
// because the plug-in keeps one page and one engine per process, so that a
// printer's fault, hang or crash stays with that printer.
//
// At most --jobs children run at once; the next starts as one ends. After
// --stop-after failures no further printer is started and the rest are
// reported as not started. Every printer keeps its data file in the data
// folder, NAME.dat, so what was stored for it stays readable afterwards with
// the ordinary utility (--data DIR/NAME.dat).
//
// Output (FleetDisplay.h): in a terminal, a line per running printer with
// its stage, a count and a bar, redrawn in place; else one line per event (a
// printer started, its stage changed, it ended); then a table (printer,
// address, outcome, reason, seconds) and a summary, in the utility's
// language; with --report FILE also a JSON report (written atomically):
//   {"document": PATH, "stored": N, "failed": N, "not_started": N,
//    "printers": [{"name", "address", "outcome", "reason", "keys", "seconds"}, ...]}
// with "outcome" one of "stored", "not-stored", "document-refused",
// "not-started", and "reason" in the utility's built-in English whatever the
// language, for the programs that read it. --retry REPORT runs only the
// printers of the list whose outcome in that report was not "stored" (nor
// "same").
//
// --check writes nothing: each child only reads its printer, with no data
// file, and the outcomes are "same", "differs" (with the differing keys) and
// "not-read"; the report is the check's (PrinterCheck.h). The document is
// refused before any printer is read when the import would refuse it.
//
// Exit status: kExitAllStored (for a check: every printer the same),
// kExitSomeFailed (any printer not stored, or differing, not read, not
// started), or kExitUsage when the list, the document, the data folder or
// the report to retry was refused before anything started.
//
// One thread: the caller's.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/fleet/PrinterRun.h"
#include "host/session/LarkspurOptions.h"

namespace larkspur {

inline constexpr int kExitAllStored = 0;
inline constexpr int kExitSomeFailed = 1;

// Runs the mode with `program` as the children's program; events, table and
// summary go to `out`, refusals to `err`.
int RunManyPrinters(const LarkspurOptions& options, const std::string& program, std::FILE* out, std::FILE* err);

// The outcome in the process's language.
std::string OutcomeText(PrinterOutcome outcome);
// What the table and the events say after the outcome, in the process's
// language: a check's differences, or the reason.
std::string Details(const PrinterResult& result);

// The table of the end, in the process's language: a line of headings, then
// one row per printer, columns aligned by terminal cells; a check's last
// column holds the differences or the reason.
std::string ResultTable(const std::vector<PrinterResult>& results, PrintersAction action = PrintersAction::kSet);

// One printer's object of a report: a check's holds its differences too.
nlohmann::ordered_json ReportEntry(const PrinterResult& result, PrintersAction action);

// The JSON report of `results`.
std::string JsonReport(const std::string& documentPath, const std::vector<PrinterResult>& results);

// The names of the printers that did not store (or, in a check's report,
// that were not found the same) in a JSON report's text;
// false with `error` set when the text is not such a report.
bool NamesToRetry(const std::string& reportText, std::vector<std::string>& names, std::string& error);

}  // namespace larkspur
