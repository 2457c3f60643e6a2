// One printer's child in the many-printers mode: its arguments, its script
// and what its result lines mean (PrinterRun.h).
#include "host/fleet/PrinterRun.h"

#include <algorithm>
#include <cctype>

#include "batchsave/BatchSaveKeys.h"
#include "formview/CommStages.h"
#include "formview/CommTiming.h"
#include "host/hostkit/LineEscape.h"
#include "host/script/ScriptRunner.h"
#include "host/session/SetStage.h"

namespace larkspur {

namespace {

// Holds one printer's side of a conversation with a scripted child process: the arguments it
// starts with, how long it may take, the commands it is given and the result its lines add up to.
// PrinterRun starts by sending the import; TakeLine moves from importing to setting once the
// import is accepted, and to ended on a refusal or failure. Finish then joins what was learned
// with the way the process ended. The free functions put outcomes and reasons into words;
// PrinterCheck.cpp uses several of them too, so a change to them reaches both.
constexpr int64_t Span(const CommTiming& timing, int32_t initialWait) {
    return static_cast<int64_t>(initialWait) + static_cast<int64_t>(timing.attempts) * timing.interval;
}

// Starting the child, loading the plug-in, importing and the write itself
// are not bounded by the page's timings; a child on a healthy machine does
// them in well under a second.
constexpr int64_t kChildMarginMs = 30000;

const std::string kErrorPrefix = "error: ";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The key paths of the buzzer page that `text` names, in the page's order.
std::vector<std::string> KeysNamedIn(const std::string& text) {
    std::vector<std::string> keys;
    for (const BatchSaveKey& key : BuzzerBatchKeys::kAll) {
        const std::string path = BuzzerBatchKeys::KeyPath(key);
        // A hit inside a longer path is passed over and the search goes on one character later; a
        // path is listed once however often the text names it.
        for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
            const size_t after = at + path.size();
            // "Setting/Buzzer/Select" must not be found in a longer key path.
            if (after < text.size() && (std::isalnum(static_cast<unsigned char>(text[after])) != 0)) continue;
            keys.push_back(path);
            break;
        }
    }
    return keys;
}

// The numbers are those of Linux; any other is told by its number, as in "signal 13".
std::string SignalName(int signal) {
    switch (signal) {
        case 6:
            return "SIGABRT";
        case 9:
            return "SIGKILL";
        case 11:
            return "SIGSEGV";
        case 15:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace

// Works back from the end: "larkspur: a\nlarkspur: b\r\n" loses its line end, the search finds the
// newline after "a", and the result is "b" without the program's prefix.
std::string LastErrorLine(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = EscapeControls(text.substr(start, end - start));
    const std::string program = "larkspur: ";
    if (StartsWith(line, program)) line = line.substr(program.size());
    return line;
}

Wording ProcessEndingWords(int exitStatus, int signal) {
    return signal != 0 ? Wording::Of(UiText::kWhyEndedBySignal, {Wording::As(SignalName(signal))})
                       : Wording::Of(UiText::kWhyEndedWithStatus, {Wording::As(std::to_string(exitStatus))});
}

// Not started is neither settled nor failed, so a caller that counts outcomes has three groups,
// not two.
bool Failed(PrinterOutcome outcome) { return !Settled(outcome) && outcome != PrinterOutcome::kNotStarted; }

const char* OutcomeWord(PrinterOutcome outcome) {
    switch (outcome) {
        case PrinterOutcome::kStored:
            return "stored";
        case PrinterOutcome::kNotStored:
            return "not-stored";
        case PrinterOutcome::kRefused:
            return "document-refused";
        case PrinterOutcome::kSame:
            return "same";
        case PrinterOutcome::kDiffers:
            return "differs";
        case PrinterOutcome::kNotRead:
            return "not-read";
        case PrinterOutcome::kNotStarted:
            break;
    }
    return "not-started";
}

bool Settled(PrinterOutcome outcome) { return outcome == PrinterOutcome::kStored || outcome == PrinterOutcome::kSame; }

bool OutcomeOfWord(const std::string& word, PrinterOutcome& outcome) {
    // An outcome missing from this list would not be recognised again from its own word. `outcome`
    // stays untouched when no word fits.
    for (PrinterOutcome o :
         {PrinterOutcome::kStored, PrinterOutcome::kNotStored, PrinterOutcome::kRefused, PrinterOutcome::kNotStarted,
          PrinterOutcome::kSame, PrinterOutcome::kDiffers, PrinterOutcome::kNotRead}) {
        if (word == OutcomeWord(o)) {
            outcome = o;
            return true;
        }
    }
    return false;
}

void SetReason(PrinterResult& result, Wording why) {
    // The English text has to be taken before the move, which gives the content of `why` away.
    result.reason = why.English();
    result.why = std::move(why);
}

std::string LocalReason(const PrinterResult& result) { return result.why.Empty() ? result.reason : result.why.Local(); }

int64_t PrinterTimeLimitMs(const LarkspurOptions& options) {
    // A limit given in seconds wins, so 90 gives 90000 ms; 0 or less means the worked-out one.
    return options.timeLimitSeconds > 0 ? static_cast<int64_t>(options.timeLimitSeconds) * 1000 : PrinterTimeLimitMs();
}

int64_t PrinterTimeLimitMs() {
    // The longer of the two first waits is counted, and each phase gets its full number of
    // attempts, so that the limit covers a slow printer that still succeeds. A timing raised where
    // it is defined raises the limit with it.
    const int32_t firstWait = std::max(kDefaultRestartTiming.initialWait, kLongWaitInitialWait);
    const int32_t verifyWait = std::max(kDefaultVerifyTiming.initialWait, kLongWaitInitialWait);
    const int64_t restart = Span(kDefaultRestartTiming, firstWait);
    const int64_t reconnect = static_cast<int64_t>(kReconnectOpenAttempts) * kReconnectPauseMs;
    const int64_t readBack = Span(kDefaultVerifyTiming, verifyWait);
    return restart + reconnect + kReadyCeilingMs + readBack + kChildMarginMs;
}

std::vector<std::string> ChildArguments(const LarkspurOptions& options, const ListedPrinter& printer,
                                        const std::string& dataFile) {
    std::vector<std::string> args = {"--script", "--printer=" + printer.address,
                                     dataFile.empty() ? std::string("--no-data-file") : "--data=" + dataFile};
    // "=" keeps a value that starts with "--" a value.
    if (!options.modulePath.empty()) args.push_back("--module=" + options.modulePath);
    if (!options.languageDir.empty()) args.push_back("--lang-dir=" + options.languageDir);
    // From here on the options are passed whether or not they differ from the defaults, so the
    // child does not fall back on its own.
    args.push_back("--clock=" + std::string(options.clock == ClockKind::Virtual ? "virtual" : "real"));
    args.push_back("--interface-kind=" + std::to_string(options.interfaceKind));
    args.push_back("--interface-name=" + options.interfaceName);
    args.push_back("--mode-word=" + std::to_string(options.modeWord));
    args.push_back("--port-flags=" + std::to_string(options.portFlagA) + "," + std::to_string(options.portFlagB));
    return args;
}

PrinterRun::PrinterRun(ListedPrinter listed, std::string documentPath, int64_t limitMs, bool given)
    : printer(std::move(listed)), document(std::move(documentPath)), timeLimitMs(limitMs), limitGiven(given) {}

std::string PrinterRun::FirstInput() const { return "import " + document + "\n"; }

// The keys are found by searching the refusal's text, so a refusal that names no key path leaves
// `keys` empty.
void PrinterRun::Refuse(const std::string& why) {
    stage = Stage::kEnded;
    known = true;
    outcome = PrinterOutcome::kRefused;
    reason = Wording::As(why);
    keys = KeysNamedIn(why);
}

void PrinterRun::NotStored(Wording why) {
    stage = Stage::kEnded;
    known = true;
    outcome = PrinterOutcome::kNotStored;
    reason = std::move(why);
}

// `stage` gives the same line a different meaning: an "error: " line can refuse the document while
// importing, but means not stored while setting. Progress, stage and message lines feed the
// display and the fallback reason, and settle nothing.
void PrinterRun::TakeLine(const std::string& line, std::string& input, bool& closeInput) {
    if (StartsWith(line, "progress: ")) {
        // The stage a value belongs to is the page's (CommStages.h), as the
        // terminal's box and the Windows dialog show it.
        if (std::optional<int32_t> value = ParseInt32(line.substr(10)); value && stage == Stage::kSetting) {
            percent = std::clamp<int32_t>(*value, 0, kProgressDone);
            words = StageText(StageOfProgress(percent));
        }
        return;
    }
    if (StartsWith(line, "stage: ")) {
        if (std::optional<UiText> named = StageOfWords(line.substr(7)); named && stage == Stage::kSetting)
            words = *named;
        return;
    }
    if (StartsWith(line, "message: ")) {
        lastMessage = line.substr(9);
        return;
    }
    // Once refused or not stored, the first reason stands. A stored answer does not end the stage,
    // so a later error line can still turn it into not stored.
    if (stage == Stage::kEnded) return;
    if (StartsWith(line, "closed: ")) {
        NotStored(WordingOfSetReason(line.substr(8)));
        closeInput = true;
        return;
    }
    if (stage == Stage::kImporting) {
        // The child is expected to print the path with its control characters escaped, so the
        // prefixes are built from the escaped path, though FirstInput sends it as it is.
        const std::string warning = "warning: import " + EscapeControls(document) + ": ";
        const std::string answer = "import " + EscapeControls(document) + ": ";
        if (StartsWith(line, warning)) {
            warnings.push_back(line.substr(warning.size()));
        } else if (StartsWith(line, kErrorPrefix) && line.ends_with(kUnreachableAtStartTail)) {
            // The start found the printer unreachable; the import goes on and
            // the Set tries the printer again, which says whether it stored.
            lastMessage = line.substr(kErrorPrefix.size());
        } else if (StartsWith(line, kErrorPrefix)) {
            const std::string why = line.substr(kErrorPrefix.size());
            // The data file that cannot be written is this printer's fault,
            // not the document's: nothing that the printer took would be kept.
            if (StartsWith(why, "the settings cannot be saved in ")) {
                NotStored(Wording::As(why));
            } else {
                Refuse(why);
            }
            closeInput = true;
        } else if (StartsWith(line, answer)) {
            if (line.substr(answer.size()) != "1") {
                Refuse("");
                reason = Wording::Of(UiText::kWhyImportAnswer, {Wording::As(line.substr(answer.size()))});
                closeInput = true;
                return;
            }
            // The import itself answered 1, but a document accepted with warnings is refused here,
            // before `set` is sent, so no Set starts with it.
            if (!warnings.empty()) {
                std::string why;
                for (const std::string& w : warnings) why += (why.empty() ? "" : "; ") + w;
                Refuse(why);
                closeInput = true;
                return;
            }
            stage = Stage::kSetting;
            // The three commands go in one piece and the input is closed behind them: `set` is the
            // last thing the child is asked.
            input = "read-printer-settings\ncall 49 0\nset\n";
            closeInput = true;
        }
        return;
    }
    // Setting.
    if (line == "set: stored") {
        known = true;
        outcome = PrinterOutcome::kStored;
        reason = {};
    } else if (StartsWith(line, "set: not stored: ")) {
        NotStored(WordingOfSetReason(line.substr(17)));
    } else if (StartsWith(line, kErrorPrefix)) {
        // A Set that could not start, or settings the printer took that
        // could not be kept in the data file: not stored either way.
        NotStored(Wording::As(line.substr(kErrorPrefix.size())));
    }
}

PrinterResult PrinterRun::Finish(int exitStatus, int signal, const std::string& errorText, bool timedOut,
                                 double seconds) {
    PrinterResult result;
    result.printer = printer;
    result.seconds = seconds;
    // Running out of time overrides even a stored answer. While the stage is setting, the reason
    // adds that the printer may be restarting, since the Set had already been asked for.
    if (timedOut) {
        result.outcome = PrinterOutcome::kNotStored;
        Wording why = Wording::Of(limitGiven ? UiText::kWhyTimeLimitGiven : UiText::kWhyTimeLimit,
                                  {Wording::As(std::to_string(timeLimitMs / 1000))});
        if (stage == Stage::kSetting) why = Wording::Of(UiText::kWhyMayBeRestarting, {why});
        SetReason(result, std::move(why));
        return result;
    }
    // "Stored" needs exit status 0 and no signal: with status 1 it falls through and is told as
    // not stored. Refusals and failures keep their reason whatever the status.
    if (known && !(outcome == PrinterOutcome::kStored && (exitStatus != 0 || signal != 0))) {
        result.outcome = outcome;
        SetReason(result, reason);
        result.keys = keys;
        return result;
    }
    result.outcome = PrinterOutcome::kNotStored;
    Wording how = ProcessEndingWords(exitStatus, signal);
    if (stage == Stage::kImporting)
        how = Wording::Of(UiText::kWhyBeforeImport, {how});
    else if (!known)
        how = Wording::Of(UiText::kWhyBeforeSetEnded, {how});
    std::string last = LastErrorLine(errorText);
    // `lastMessage` holds the child's last message or the unreachable printer noted during the
    // import, and fills in when the error text gives no line.
    if (last.empty()) last = lastMessage;
    if (!last.empty()) how = Wording::Of(UiText::kWhyDetail, {how, Wording::As(last)});
    SetReason(result, std::move(how));
    return result;
}

}  // namespace larkspur
