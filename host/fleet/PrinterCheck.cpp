// The many-printers check: the document judged once, one child's read and its
// comparison, and the check's summary and report (PrinterCheck.h).
#include "host/fleet/PrinterCheck.h"

#include <nlohmann/json.hpp>

#include "batchsave/BatchSaveKeys.h"
#include "engine/EngineResult.h"
#include "host/fleet/ManyPrinters.h"
#include "host/hostkit/BatchSaveJsonStore.h"
#include "host/hostkit/BatchSaveReport.h"
#include "host/hostkit/BatchSaveResult.h"
#include "host/hostkit/LineEscape.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "host/script/ScriptRunner.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

namespace {

// Starting the child and loading the plug-in, as for a Set (PrinterRun.cpp).
constexpr int64_t kCheckChildMarginMs = 30000;

// TakeLine tells the child's lines apart by these exact texts, so they must stay as the scripted
// read prints them; a line that matches none is passed over.
const std::string kPrinterLine = "printer: ";
// TakeLine splits at the first of these, so a value may hold " = " itself but a key may not.
const std::string kValueSeparator = " = ";
const std::string kReadShown = "read-printer: shown, not stored";
const std::string kReadFailed = "read-printer: failed: ";
const std::string kErrorLine = "error: ";
const std::string kClosedLine = "closed: ";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first: without it the unsigned subtraction would wrap for a text shorter
    // than `end`, and compare would throw on the position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const SettingValue* Find(const std::vector<SettingValue>& values, const std::string& key) {
    for (const SettingValue& value : values)
        if (value.key == key) return &value;
    return nullptr;
}

// Reads `keyPath` through the store as the page reads a key: its size
// first, then its text, so that the store's journal holds what it holds
// after the page's own import.
void ReadAsThePageDoes(BatchSaveJsonStore& store, const std::string& keyPath) {
    BatchSaveData* data = nullptr;
    if (store.OpenData(0, &data) != BatchSaveResult::kOk || data == nullptr) return;
    const auto length = static_cast<uint32_t>(keyPath.size());
    uint32_t required = 0;
    if (data->GetValue(keyPath.data(), length, nullptr, 0, &required) != BatchSaveResult::kBufferTooSmall ||
        required == 0)
        return;
    // The result of the second call is dropped because the text is not used here:
    // ReadCheckDocument takes the values from the store's journal.
    std::string buffer(required, '\0');
    (void)data->GetValue(keyPath.data(), length, buffer.data(), required, &required);
}

}  // namespace

// Loads the file, reads the page's keys while the store keeps its journal, then has ReportImport
// judge them. A caller has to look at `problem` before it compares: the empty `values` of a
// refused document would make every printer look the same.
CheckDocument ReadCheckDocument(const std::string& path) {
    CheckDocument document;
    BatchSaveJsonStore store;
    if (HostResult loaded = store.Document().LoadFile(path); !loaded) {
        document.problem = loaded.Message();
        return document;
    }
    // The journal has to be started before the keys are read, since the values are taken from it
    // below.
    store.BeginJournal();
    for (const BatchSaveKey& key : BuzzerBatchKeys::kAll) ReadAsThePageDoes(store, BuzzerBatchKeys::KeyPath(key));
    const BatchSaveReport report = ReportImport(store, BuzzerBatchKeys::kAll);
    std::vector<std::string> problems = report.failures;
    problems.insert(problems.end(), report.warnings.begin(), report.warnings.end());
    for (const std::string& problem : problems) document.problem += (document.problem.empty() ? "" : "; ") + problem;
    if (!document.problem.empty()) return document;
    // Every value read is one of its key's names now: the report warns of
    // any other, or of a zero byte in it.
    for (const BatchSaveJsonStore::KeyOutcome& outcome : store.Journal())
        if (outcome.read) document.values.push_back({outcome.keyPath, outcome.readValue});
    return document;
}

// Looks up each document key by a linear search. With OnlyOnce wanted for
// Setting/Buzzer/ErrorCount and ContinueSounds held, the result is that key with both values; keys
// that only the printer has are passed over.
std::vector<SettingDifference> CompareSettings(const std::vector<SettingValue>& document,
                                               const std::vector<SettingValue>& printer) {
    std::vector<SettingDifference> differences;
    for (const SettingValue& wanted : document) {
        const SettingValue* held = Find(printer, wanted.key);
        if (held == nullptr || held->value != wanted.value)
            differences.push_back({wanted.key, wanted.value, held ? held->value : std::string()});
    }
    return differences;
}

// The factors are widened to 64 bits before the product and the sum. If the read ever makes more
// connections, the 3 has to grow with it, or a slow printer is reported as out of time.
int64_t CheckTimeLimitMs() {
    return kCheckChildMarginMs + 3 * static_cast<int64_t>(TcpPrinterPort::kConnectTimeoutMs) +
           static_cast<int64_t>(kEngineReplyTimeoutMs);
}

PrinterCheck::PrinterCheck(ListedPrinter listed, std::vector<SettingValue> documentValues)
    : printer(std::move(listed)), document(std::move(documentValues)) {}

std::string PrinterCheck::FirstInput() const { return "read-printer\n"; }

// Ends the conversation: with `known` set, TakeLine ignores later lines, and Finish gives this
// reason whatever the exit status, unless the child ran out of time.
void PrinterCheck::NotRead(Wording why) {
    known = true;
    outcome = PrinterOutcome::kNotRead;
    reason = std::move(why);
}

// Gathers the `printer:` lines into `read` until one line settles the read: shown, failed or
// closed. The second parameter is unnamed because the check has nothing more to send after
// FirstInput.
void PrinterCheck::TakeLine(const std::string& line, std::string&, bool& closeInput) {
    if (known) return;
    if (StartsWith(line, kPrinterLine)) {
        const std::string setting = line.substr(kPrinterLine.size());
        const size_t separator = setting.find(kValueSeparator);
        if (separator != std::string::npos)
            read.push_back({setting.substr(0, separator), setting.substr(separator + kValueSeparator.size())});
        return;
    }
    if (line == kReadShown) {
        closeInput = true;
        // CompareSettings would count a missing key as a difference with an empty value, so a gap
        // in the read is caught first and told as not read.
        for (const SettingValue& wanted : document) {
            if (Find(read, wanted.key) == nullptr)
                return NotRead(Wording::Of(UiText::kWhyReadNoValue, {Wording::As(wanted.key)}));
        }
        known = true;
        differences = CompareSettings(document, read);
        outcome = differences.empty() ? PrinterOutcome::kSame : PrinterOutcome::kDiffers;
        return;
    }
    if (StartsWith(line, kReadFailed)) {
        closeInput = true;
        return NotRead(unreachable.empty() ? Wording::Of(UiText::kWhyReadFailed)
                                           : Wording::Of(UiText::kWhyReadUnreachable, {Wording::As(unreachable)}));
    }
    if (StartsWith(line, kErrorLine)) {
        // The child names a printer that is off once, at its start; the read
        // that follows fails for that reason.
        const std::string why = line.substr(kErrorLine.size());
        // The first such line is kept. The tail is cut off, since the text for an unreachable
        // printer is built around the bare reason. Other error lines change nothing here.
        if (unreachable.empty() && EndsWith(why, kUnreachableAtStartTail))
            unreachable = why.substr(0, why.size() - std::string(kUnreachableAtStartTail).size());
        return;
    }
    if (StartsWith(line, kClosedLine)) {
        closeInput = true;
        NotRead(WordingOfSetReason(line.substr(kClosedLine.size())));
    }
}

PrinterResult PrinterCheck::Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                                   double seconds) {
    PrinterResult result;
    result.printer = printer;
    result.seconds = seconds;
    // Checked before `known`, so even a printer whose read was answered counts as not read when
    // its child ran out of time.
    if (timedOut) {
        result.outcome = PrinterOutcome::kNotRead;
        SetReason(result,
                  Wording::Of(UiText::kWhyReadTimeLimit, {Wording::As(std::to_string(CheckTimeLimitMs() / 1000))}));
        return result;
    }
    // An answer counts once the child ended as it should; a read it could
    // not finish is the reason of its end, whatever it printed before.
    const bool endedWell = exitStatus == 0 && signal == 0;
    // A same or differs answer followed by exit status 3 falls through to the reason below, while
    // a not-read answer keeps its own, more exact reason.
    if (known && (endedWell || outcome == PrinterOutcome::kNotRead)) {
        result.outcome = outcome;
        SetReason(result, reason);
        result.differences = differences;
        for (const SettingDifference& difference : differences) result.keys.push_back(difference.key);
        return result;
    }
    result.outcome = PrinterOutcome::kNotRead;
    // The reason is built from the inside out: how the process ended, wrapped as "before the read
    // ended" when no answer came, wrapped again with the last error line when there is one.
    Wording how = ProcessEndingWords(exitStatus, signal);
    if (!known) how = Wording::Of(UiText::kWhyBeforeReadEnded, {how});
    if (const std::string last = LastErrorLine(errorText); !last.empty())
        how = Wording::Of(UiText::kWhyDetail, {how, Wording::As(last)});
    SetReason(result, std::move(how));
    return result;
}

std::string DifferencesText(const std::vector<SettingDifference>& differences) {
    std::string text;
    for (const SettingDifference& d : differences)
        text += (text.empty() ? "" : "; ") +
                Tr(UiText::kCheckDifference, {d.key, EscapeControls(d.document), EscapeControls(d.printer)});
    return text;
}

namespace {

struct CheckCounts {
    size_t same = 0, differs = 0, notRead = 0, notStarted = 0;
};

// Each comparison adds 0 or 1. A result with one of a Set's outcomes adds to none of the four, so
// the counts sum to the number of results just for a check's own outcomes.
CheckCounts Count(const std::vector<PrinterResult>& results) {
    CheckCounts counts;
    for (const PrinterResult& r : results) {
        counts.same += r.outcome == PrinterOutcome::kSame;
        counts.differs += r.outcome == PrinterOutcome::kDiffers;
        counts.notRead += r.outcome == PrinterOutcome::kNotRead;
        counts.notStarted += r.outcome == PrinterOutcome::kNotStarted;
    }
    return counts;
}

}  // namespace

std::string CheckSummary(const std::vector<PrinterResult>& results) {
    const CheckCounts counts = Count(results);
    return Tr(UiText::kChecksSummary,
              {std::to_string(results.size()), std::to_string(counts.same), std::to_string(counts.differs),
               std::to_string(counts.notRead), std::to_string(counts.notStarted)});
}

std::string CheckReport(const std::string& documentPath, const std::vector<PrinterResult>& results) {
    const CheckCounts counts = Count(results);
    // ordered_json writes the fields in the order they are set here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json report;
    report["document"] = documentPath;
    report["action"] = "check";
    report["same"] = counts.same;
    report["differs"] = counts.differs;
    report["not_read"] = counts.notRead;
    report["not_started"] = counts.notStarted;
    nlohmann::ordered_json printers = nlohmann::ordered_json::array();
    for (const PrinterResult& r : results) printers.push_back(ReportEntry(r, PrintersAction::kCheck));
    report["printers"] = std::move(printers);
    // Whatever a reason quotes, the report stays valid UTF-8 JSON.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace larkspur
