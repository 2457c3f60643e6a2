// The many-printers mode: the list, the children, the table and the report
// (ManyPrinters.h).
#include "host/fleet/ManyPrinters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "host/fleet/ChildProcess.h"
#include "host/fleet/FleetDisplay.h"
#include "host/fleet/OpenFileLimit.h"
#include "host/fleet/PrinterCheck.h"
#include "host/hostkit/AtomicFile.h"
#include "host/hostkit/LineEscape.h"
#include "host/session/DataFilePath.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityCommands.h"
#include "host/session/UtilityTexts.h"

#ifdef _WIN32
#include "platform/TextConversion.h"
#include "platform/win32.h"
#endif

namespace larkspur {

namespace {

using Clock = std::chrono::steady_clock;

// A list, a document or a report read whole is refused beyond these sizes.
constexpr size_t kMaxDocumentBytes = 64u << 20;
// Bounds the report that --retry names, so a wrong file passed there is refused by ReadRegularFile
// before the JSON parser builds a tree of it in memory.
constexpr size_t kMaxReportBytes = 64u << 20;

}  // namespace

// Each outcome has its own text. The switch has no default, so a compiler that checks enum
// switches can point out an outcome added later; kNotStarted breaks out to the last return, which
// also gives the function a value on every path.
std::string OutcomeText(PrinterOutcome outcome) {
    switch (outcome) {
        case PrinterOutcome::kStored:
            return Tr(UiText::kPrinterStored);
        case PrinterOutcome::kNotStored:
            return Tr(UiText::kPrinterNotStored);
        case PrinterOutcome::kRefused:
            return Tr(UiText::kPrinterRefused);
        case PrinterOutcome::kSame:
            return Tr(UiText::kPrinterSame);
        case PrinterOutcome::kDiffers:
            return Tr(UiText::kPrinterDiffers);
        case PrinterOutcome::kNotRead:
            return Tr(UiText::kPrinterNotRead);
        case PrinterOutcome::kNotStarted:
            break;
    }
    return Tr(UiText::kPrinterNotStarted);
}

namespace {

// One decimal is enough for the table, so 12.34 becomes "12.3"; the JSON report rounds its own
// number instead. snprintf cuts an overlong number at the buffer's end rather than writing past
// it.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// The width counts terminal cells, not bytes, since one UTF-8 character can take several bytes and
// one or two cells. Text already wider than the column is returned whole: the std::max keeps a
// negative difference from turning into a huge size_t.
std::string Padded(const std::string& text, int width) {
    const int cells = CellWidth(Utf8ToCodePoints(text));
    return text + std::string(static_cast<size_t>(std::max(0, width - cells)), ' ');
}

// Flushed after each line, so that a program reading the output through a pipe sees an event when
// it happens and not when a buffer fills.
void Say(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// One printer whose child runs.
struct Running {
    // The printer's place in both `printers` and `results`, which run in parallel. It stays valid
    // while entries of the running list shift as others are erased.
    size_t index = 0;
    // Held by pointer so that the process object keeps its address when a Running is moved within
    // the vector.
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<ChildConversation> run;
    Clock::time_point started;
    Clock::time_point deadline;
    // Set just before the child is killed at its deadline: it keeps the kill from being repeated
    // each turn, and tells Finish why the child ended.
    bool timedOut = false;
    bool cutShort = false;                     // ended by a second Ctrl-C
    UiText words = UiText::kPrinterImporting;  // what the display was last told
    int percent = 0;
};

// How many children one turn of the run starts before it answers those running.
constexpr size_t kStartsPerRound = 16;

// As many children at once as asked for, unless this system's limit of open
// files holds fewer children's pipes: then fewer, and the run says so,
// rather than fail the printers whose children would not start.
int ChildrenAtOnceFor(int jobs, size_t printers, std::FILE* out) {
    // Clamped from both sides: 50 jobs for 8 printers gives 8, and 0 or negative jobs give 1. The
    // inner max must come before the cast, as a negative int cast to size_t would be a huge
    // number. An empty list also gives 1, so the fit is never asked for zero children.
    const int wanted =
        static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(printers, 1)));
    const ChildrenAtOnce atOnce = FitChildrenAtOnce(wanted);
    if (atOnce.fit < wanted)
        Say(out, Tr(UiText::kPrintersFewerAtOnce,
                    {std::to_string(wanted), std::to_string(atOnce.limit), std::to_string(atOnce.fit)}));
    return atOnce.fit;
}

// Takes either slash as a separator: "a/b.dat" gives "a" and a bare "b.dat" gives ".". "/b.dat"
// gives an empty string, which still works for the caller, since it appends "/printers" and so
// gets a path at the root.
std::string FolderOf(const std::string& filePath) {
    const size_t slash = filePath.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : filePath.substr(0, slash);
}

// The children get the document's path and their data files whole, so that
// they mean the same file whatever folder a child starts in.
std::string Absolute(const std::string& path) {
#ifdef _WIN32
    const std::u16string wide = platform::Utf8ToUtf16(path);
    // Asked twice: with no buffer the call returns the size needed including the closing null,
    // with a buffer the length without it. So a second result of `needed` or more means the path
    // grew in between, as when the current folder changed, and the path is then returned as it was
    // given.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (path.empty() || needed == 0) return path;
    std::u16string full(needed, u'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return platform::Utf16ToUtf8(std::u16string_view(full.data(), length));
#else
    return AbsoluteFilePath(path);
#endif
}

// Tells the display where a printer's child is now, when that changed.
void TellStage(FleetDisplay& display, size_t index, const ChildConversation& run, UiText& words, int& percent) {
    // `words` and `percent` are the caller's record of what the display was last told, updated
    // here through the references. A new Running begins at kPrinterImporting and 0, so a child
    // still in that state causes no event.
    if (run.Words() == words && run.Percent() == percent) return;
    words = run.Words();
    percent = run.Percent();
    display.Stage(index, words, percent);
}

// The reason of the printers a stopped rollout never started.
Wording WhyNotStarted(bool interrupted, int failures, int stopAfter) {
    // The interrupt is looked at first, since the failure counts say nothing useful when a Ctrl-C
    // stopped the run. Both reasons are kept as a text with values, so they can be worded in the
    // process's language for the table and in English for the report.
    if (interrupted) return Wording::Of(UiText::kWhyInterrupted);
    return Wording::Of(UiText::kWhyStoppedAfter,
                       {Wording::As(std::to_string(failures)), Wording::As(std::to_string(stopAfter))});
}

}  // namespace

// Differences take the place of the reason when there are some. A reason can quote words from
// outside the utility, so its control characters are escaped before they reach a line of the
// terminal.
std::string Details(const PrinterResult& r) {
    return r.differences.empty() ? EscapeControls(LocalReason(r)) : DifferencesText(r.differences);
}

// Builds all rows as strings first, headings included, because a column's width is known only once
// its widest cell has been seen; a second pass then pads and joins them.
std::string ResultTable(const std::vector<PrinterResult>& results, PrintersAction action) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({Tr(UiText::kPrintersHeadName), Tr(UiText::kPrintersHeadAddress), Tr(UiText::kPrintersHeadOutcome),
                    Tr(UiText::kPrintersHeadSeconds),
                    Tr(action == PrintersAction::kCheck ? UiText::kChecksHeadDetails : UiText::kPrintersHeadReason)});
    // A printer that was not started has no running time, so it gets a dash rather than a
    // misleading 0.0.
    for (const PrinterResult& r : results)
        rows.push_back({r.printer.name, r.printer.address, OutcomeText(r.outcome),
                        r.outcome == PrinterOutcome::kNotStarted ? std::string("-") : Seconds(r.seconds), Details(r)});
    // The 5 must match the number of cells in the heading row and in each printer's row: a column
    // added there without raising it would index past the end of `widths`.
    std::vector<int> widths(5, 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], CellWidth(Utf8ToCodePoints(row[c])));
    std::string table;
    for (const auto& row : rows) {
        std::string line;
        // The last column is left unpadded, so one long reason does not widen every other line.
        // When that cell is empty, the padding of the column before it would end the line, so
        // trailing spaces are removed.
        for (size_t c = 0; c < row.size(); ++c) line += c + 1 < row.size() ? Padded(row[c], widths[c]) + "  " : row[c];
        while (!line.empty() && line.back() == ' ') line.pop_back();
        table += line + "\n";
    }
    return table;
}

// Uses the fixed outcome words and the stored reason, not the translated texts, so the report
// reads the same in every language. NamesToRetry reads "name" and "outcome" back, so those two
// keys and the outcome words must stay in step with it. ordered_json keeps the keys in the order
// they are set here.
nlohmann::ordered_json ReportEntry(const PrinterResult& r, PrintersAction action) {
    nlohmann::ordered_json one;
    one["name"] = r.printer.name;
    one["address"] = r.printer.address;
    one["outcome"] = OutcomeWord(r.outcome);
    one["reason"] = r.reason;
    one["keys"] = r.keys;
    if (action == PrintersAction::kCheck) {
        nlohmann::ordered_json differences = nlohmann::ordered_json::array();
        for (const SettingDifference& d : r.differences)
            differences.push_back({{"key", d.key}, {"document", d.document}, {"printer", d.printer}});
        one["differences"] = std::move(differences);
    }
    // Rounded to the millisecond: 12.34567 becomes 12345.67, then 12346, then 12.346.
    one["seconds"] = std::round(r.seconds * 1000) / 1000;
    return one;
}

// Counts and entries are gathered in one pass, in the order of `results`. Each comparison adds 0
// or 1 to its count, and what counts as failed is decided by Failed, the same test the run uses
// for --stop-after.
std::string JsonReport(const std::string& documentPath, const std::vector<PrinterResult>& results) {
    nlohmann::ordered_json report;
    report["document"] = documentPath;
    size_t stored = 0, failed = 0, notStarted = 0;
    nlohmann::ordered_json printers = nlohmann::ordered_json::array();
    for (const PrinterResult& r : results) {
        stored += r.outcome == PrinterOutcome::kStored;
        failed += Failed(r.outcome);
        notStarted += r.outcome == PrinterOutcome::kNotStarted;
        printers.push_back(ReportEntry(r, PrintersAction::kSet));
    }
    report["stored"] = stored;
    report["failed"] = failed;
    report["not_started"] = notStarted;
    report["printers"] = std::move(printers);
    // Whatever a reason quotes, the report stays valid UTF-8 JSON.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool NamesToRetry(const std::string& reportText, std::vector<std::string>& names, std::string& error) {
    names.clear();
    // With exceptions turned off, text that is not JSON comes back as a discarded value, which the
    // next test turns into an ordinary refusal.
    const nlohmann::json report = nlohmann::json::parse(reportText, nullptr, false);
    if (report.is_discarded() || !report.is_object()) {
        error = "it is not a JSON report of this mode";
        return false;
    }
    auto printers = report.find("printers");
    if (printers == report.end() || !printers->is_array()) {
        error = "it has no \"printers\" list";
        return false;
    }
    // Counted from 1 for the error message, so the first entry of the list is reported as printer
    // 1.
    size_t position = 0;
    for (const nlohmann::json& one : *printers) {
        ++position;
        PrinterOutcome outcome;
        // The order of these tests matters: operator[] on a const JSON object requires the key to
        // exist, and get<std::string> throws on another type, so contains and is_string must come
        // first. One bad entry refuses the whole report, as skipping it would silently leave a
        // printer out of the retry.
        if (!one.is_object() || !one.contains("name") || !one["name"].is_string() || !one.contains("outcome") ||
            !one["outcome"].is_string() || !OutcomeOfWord(one["outcome"].get<std::string>(), outcome)) {
            error = "printer " + std::to_string(position) + " of the report has no name or no known outcome";
            return false;
        }
        // Printers reported as not started are taken again along with the failed ones, since
        // neither is settled.
        if (!Settled(outcome)) names.push_back(one["name"].get<std::string>());
    }
    return true;
}

// Works in two parts: first the options, list, document, retry report and data folder are checked,
// and a refusal there returns kExitUsage with no child started. Then one loop does everything in
// turns: it looks at Ctrl-C, starts children, waits for them, answers their lines, enforces
// deadlines and collects those that ended. The results, table and report follow once the loop is
// done.
int RunManyPrinters(const LarkspurOptions& options, const std::string& program, std::FILE* out, std::FILE* err) {
    // Comes first so that the texts fetched through Tr further down are in the language asked for.
    UseLanguageOf(options);
    auto refuse = [err](const std::string& why) {
        Say(err, "larkspur: " + why);
        return kExitUsage;
    };
    if (program.empty()) return refuse("cannot find this program's own path to start it for each printer");
    // A child is never waited for beyond the page's own limits of a Set.
    if (options.timeLimitSeconds > PrinterTimeLimitMs() / 1000)
        return refuse("option --time-limit needs at most " + std::to_string(PrinterTimeLimitMs() / 1000) +
                      " seconds, the page's own time limits of a Set, not " + std::to_string(options.timeLimitSeconds));

    // Everything that can be refused is refused before any printer starts.
    std::string listText;
    if (HostResult read = ReadRegularFile(options.printerListPath, kMaxPrinterListBytes, listText); !read)
        return refuse("the printer list cannot be read: " + read.Message());
    PrinterListResult list = ParsePrinterList(listText);
    if (!list.ok) return refuse(options.printerListPath + ": " + list.error);

    // Made absolute before the checks below, because this is the form that the children receive
    // and the report names.
    const std::string document = Absolute(options.documentPath);
    // The document's path goes to each child as the rest of a script line,
    // which is trimmed and ends at a line break: a path that a line cannot
    // carry whole would import another file, or run another command.
    const bool fitsALine =
        !document.empty() && document.back() != ' ' && document.back() != '\t' &&
        std::none_of(document.begin(), document.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
    if (!fitsALine) return refuse("the document's path cannot end with a blank or hold a line break");
    // The bytes themselves are not used further: reading them here refuses an unreadable or
    // oversized document once, instead of letting each child fail on it. A child that imports gets
    // the path and reads the file itself.
    std::string documentBytes;
    if (HostResult read = ReadRegularFile(document, kMaxDocumentBytes, documentBytes); !read)
        return refuse("the document cannot be read: " + read.Message());
    // A check compares every printer with the document read once here, and
    // keeps no data file.
    const bool checking = options.printersAction == PrintersAction::kCheck;
    CheckDocument checked;
    if (checking) {
        checked = ReadCheckDocument(document);
        if (!checked.problem.empty()) return refuse("the document is refused, no printer was read: " + checked.problem);
    }

    std::vector<ListedPrinter> printers = list.printers;
    if (!options.retryReportPath.empty()) {
        std::string reportText;
        if (HostResult read = ReadRegularFile(options.retryReportPath, kMaxReportBytes, reportText); !read)
            return refuse("the report to retry cannot be read: " + read.Message());
        std::vector<std::string> names;
        std::string why;
        if (!NamesToRetry(reportText, names, why))
            return refuse("the report to retry, " + options.retryReportPath + ", is refused: " + why);
        // Filters the list rather than replacing it, so order and addresses come from the list.
        // With A, B and C listed and a report of A stored and B not stored, only B runs: C is not
        // in the report, and a reported name that is no longer listed is ignored. If nothing is
        // left, the loop below does not run and the exit status is kExitAllStored.
        const std::set<std::string> again(names.begin(), names.end());
        std::erase_if(printers, [&again](const ListedPrinter& p) { return !again.count(p.name); });
    }

    // Without --data, the printers' files go in a "printers" folder beside the utility's own
    // default data file.
    const std::string dataDir =
        Absolute(options.dataDir.empty() ? FolderOf(DefaultDataPath()) + "/printers" : options.dataDir);
    // EnsureParentFolder takes a file's path, so "x.dat" is just a name whose parent is the data
    // folder. A check uses no data files and skips this.
    if (HostResult made = checking ? HostResult::Success() : EnsureParentFolder(dataDir + "/x.dat"); !made)
        return refuse("the data folder cannot be made: " + made.Message());

    // Filled by index as children end, so the results keep the list's order whatever order the
    // printers finish in. An entry must begin as kNotStarted: the pass after the loop finds the
    // printers that were never reached by that outcome.
    std::vector<PrinterResult> results(printers.size());
    for (size_t i = 0; i < printers.size(); ++i) results[i].printer = printers[i];

    // --time-limit shortens a Set's limit; a check keeps the limits of a read.
    const int64_t limitMs = checking ? CheckTimeLimitMs() : PrinterTimeLimitMs(options);
    const auto limit = std::chrono::milliseconds(limitMs);
    // The outcome for a child that could not start or was cut short, in the terms of the action
    // that runs.
    const PrinterOutcome notDone = checking ? PrinterOutcome::kNotRead : PrinterOutcome::kNotStored;
    // Said before the display takes the terminal's last rows.
    const int atOnce = ChildrenAtOnceFor(options.jobs, printers.size(), out);
    const std::unique_ptr<FleetDisplay> display =
        DisplayFor(options.liveDisplay, out, printers.size(), options.printersAction);
    std::deque<size_t> waiting;
    for (size_t i = 0; i < printers.size(); ++i) waiting.push_back(i);
    std::vector<Running> running;
    int failures = 0;
    // Once true this stays true: no further child starts, but those running are still served to
    // their end.
    bool stopping = false;
    bool stoppedByInterrupt = false;
    // Kept apart from `failures`, which goes on rising while the remaining children end. If the
    // third failure stops the run and two more printers then fail, the reason given for the
    // unstarted ones still says 3.
    int failuresAtStop = 0;

    // Turns an ended child into its result. Lines can arrive between the loop's last TakeLines and
    // the moment the child is seen to have ended, so they are taken first, or a final result line
    // could be lost. Any reply they ask for is dropped, as nobody is left to read it.
    auto end = [&](Running& r) {
        const double seconds = std::chrono::duration<double>(Clock::now() - r.started).count();
        for (const std::string& line : r.child->TakeLines()) {
            std::string input;
            bool close = false;
            r.run->TakeLine(line, input, close);
        }
        PrinterResult result =
            r.run->Finish(r.child->ExitStatus(), r.child->Signal(), r.child->ErrorText(), r.timedOut, seconds);
        // A printer whose result was already settled when the kill came keeps it. For the others,
        // what Finish made of the killed child is replaced by the interrupt as the reason, and
        // keys or differences gathered so far are dropped, since they come from an unfinished
        // conversation.
        if (r.cutShort && !Settled(result.outcome)) {
            result.outcome = notDone;
            result.keys.clear();
            result.differences.clear();
            if (checking)
                SetReason(result, Wording::Of(UiText::kWhySecondInterruptRead));
            else
                SetReason(result, Wording::Of(UiText::kWhySecondInterrupt));
        }
        // Must come before the result is moved into `results`, which leaves this copy emptied.
        display->Ended(r.index, result);
        if (Failed(result.outcome)) ++failures;
        results[r.index] = std::move(result);
        if (!stopping && options.stopAfter > 0 && failures >= options.stopAfter) {
            stopping = true;
            failuresAtStop = failures;
            display->Note(Tr(checking ? UiText::kChecksStopping : UiText::kPrintersStopping,
                             {std::to_string(failures), std::to_string(options.stopAfter)}));
        }
    };

    // A Ctrl-C lets the running Sets end (one cut short can leave a printer
    // restarting, or with its old settings); a second one ends them, after
    // saying which printers that leaves so.
    CountInterrupts();
    int interruptsSeen = 0;
    bool cuttingShort = false;

    // Waiting printers keep the loop going only while starting is still allowed; running ones keep
    // it going in any case, so none is left behind when the run stops.
    while (!running.empty() || (!waiting.empty() && !stopping)) {
        if (const int now = Interrupts(); now > interruptsSeen) {
            // If --stop-after had already stopped the run, `stoppedByInterrupt` stays false and
            // the unstarted printers keep the failure count as their reason.
            if (interruptsSeen == 0) {
                stoppedByInterrupt = !stopping;
                stopping = true;
                display->Note(Tr(UiText::kPrintersInterrupted, {std::to_string(running.size())}));
            }
            interruptsSeen = now;
            // Tested separately from the first interrupt, because two Ctrl-C within one turn raise
            // the count from 0 to 2 and both steps must then happen in that turn.
            if (interruptsSeen >= 2 && !cuttingShort && !running.empty()) {
                cuttingShort = true;
                std::string names;
                for (const Running& r : running) names += (names.empty() ? "" : ", ") + printers[r.index].name;
                display->Note(Tr(checking ? UiText::kChecksCutShort : UiText::kPrintersCutShort,
                                 {std::to_string(running.size()), names}));
                // This only marks and kills: the results are still collected by the normal path
                // below when each child is seen to have ended, and `end` then reads the mark.
                for (Running& r : running) {
                    r.cutShort = true;
                    r.child->Kill();
                }
            }
        }
        // A few children at a time, with the ones already running answered in
        // between: hundreds started in one go would each wait for the last
        // one's start before their import is answered, and would all need
        // the processors at the same moment.
        size_t startedNow = 0;
        // The counter comes last in the condition, so it rises only when a start is really
        // attempted: values 0 to 15 pass, which makes 16 starts. A child that fails to start uses
        // up one of them too.
        while (!stopping && !waiting.empty() && running.size() < static_cast<size_t>(atOnce) &&
               startedNow++ < kStartsPerRound) {
            Running r;
            r.index = waiting.front();
            waiting.pop_front();
            const ListedPrinter& p = printers[r.index];
            r.child = std::make_unique<ChildProcess>();
            if (checking)
                r.run = std::make_unique<PrinterCheck>(p, checked.values);
            else
                r.run = std::make_unique<PrinterRun>(p, document, limitMs, options.timeLimitSeconds > 0);
            // Taken before the process is created, so the time of starting it counts in both the
            // reported seconds and the deadline.
            r.started = Clock::now();
            r.deadline = r.started + limit;
            display->Started(r.index, p);
            if (HostResult started = r.child->Start(
                    program, ChildArguments(options, p, checking ? "" : dataDir + "/" + p.name + ".dat"));
                !started) {
                // This printer never enters `running`, so `end` will not see it: its outcome,
                // reason and display event have to be set here.
                results[r.index].outcome = notDone;
                SetReason(results[r.index], Wording::Of(UiText::kWhyNoStart, {Wording::As(started.Message())}));
                display->Ended(r.index, results[r.index]);
                ++failures;
                continue;
            }
            r.child->Write(r.run->FirstInput());
            running.push_back(std::move(r));
        }
        // Rebuilt each turn, since children have been added and erased since the last one.
        std::vector<ChildProcess*> children;
        for (Running& r : running) children.push_back(r.child.get());
        // With room and printers left, a wait of 0 lets the next batch start after the running
        // children are answered. Otherwise the wait is bounded by 100, so that Ctrl-C, deadlines
        // and the display's Tick get their turn even when all children are silent.
        const bool moreToStart = !stopping && !waiting.empty() && running.size() < static_cast<size_t>(atOnce);
        WaitForChildren(children, moreToStart ? 0 : 100);
        const Clock::time_point now = Clock::now();
        for (auto it = running.begin(); it != running.end();) {
            Running& r = *it;
            for (const std::string& line : r.child->TakeLines()) {
                std::string input;
                bool close = false;
                r.run->TakeLine(line, input, close);
                // Replies are written before the input is closed, as one line may ask for both a
                // last command and the close.
                if (!input.empty()) r.child->Write(input);
                if (close) r.child->CloseInput();
                // After each line: a batch of lines can pass a stage whole.
                TellStage(*display, r.index, *r.run, r.words, r.percent);
            }
            // A child that has already ended is left to its own result even when the deadline has
            // passed.
            if (!r.child->Ended() && !r.timedOut && now >= r.deadline) {
                r.timedOut = true;
                r.child->Kill();
            }
            // `end` must run before the erase, which destroys the entry that `r` refers to; erase
            // then returns the next one, so the iterator is not advanced here.
            if (r.child->Ended()) {
                end(r);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        display->Tick();
    }

    // Has to come before the summary and the report, which both show the reasons.
    for (PrinterResult& r : results)
        if (r.outcome == PrinterOutcome::kNotStarted)
            SetReason(r, WhyNotStarted(stoppedByInterrupt, failuresAtStop, options.stopAfter));
    display->Summary(results);
    int status = std::all_of(results.begin(), results.end(), [](const PrinterResult& r) { return Settled(r.outcome); })
                     ? kExitAllStored
                     : kExitSomeFailed;
    // Written after the summary, so the table is shown even if the file fails. A report that
    // cannot be written turns the status into kExitSomeFailed although every printer may be
    // settled, since a program waiting for the file would otherwise take the run as complete.
    if (!options.reportPath.empty()) {
        const std::string report = checking ? CheckReport(document, results) : JsonReport(document, results);
        if (HostResult written = WriteFileAtomically(options.reportPath, report, 0644); !written) {
            Say(err, "larkspur: the report could not be written: " + written.Message());
            status = kExitSomeFailed;
        }
    }
    return status;
}

}  // namespace larkspur
