// The scripted mode: reads bounded lines, carries each command out through the session and writes one escaped result
// record a line.
#include "host/script/ScriptRunner.h"

#include "host/hostkit/LineEscape.h"
#include "host/session/MessageBoxButtons.h"
#include "host/session/TextCells.h"
#include "platform/win32.h"
#include "plugin/PluginExports.h"

namespace larkspur {

namespace {

// Gives back the word the script used for the three answers it can request; other ids go by their
// button name.
std::string AnswerWord(int id) {
    switch (id) {
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        case IDOK:
            return "ok";
        default:
            return ButtonName(id);
    }
}

std::string ButtonList(UINT type) {
    std::string list;
    for (int id : ButtonsOf(type)) {
        if (!list.empty()) list += ", ";
        list += ButtonName(id);
    }
    return list;
}

// The record as upper-case hexadecimal digits, two per byte.
std::string RecordHex(const std::vector<uint8_t>& bytes) {
    // The high half of the byte comes first: 0x3A becomes "3A".
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0F]);
    }
    return hex;
}

// The non-empty lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed runs to the end of the text. Two line feeds in a row
        // make end equal to start, and the empty line is dropped.
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// The commands object works on the same session as the runner, so both see the same page and
// store. The output stream is borrowed and is not closed here.
ScriptRunner::ScriptRunner(LarkspurSession& scriptSession, std::FILE* output)
    : session(scriptSession), commands(scriptSession), out(output) {}

// The three callbacks capture this, so the runner must stay alive for as long as the session may
// call them.
void ScriptRunner::Install() {
    session.SetMessageBoxHandler([this](const MessageBoxRecorder::Box& box) { return AnswerBox(box); });
    session.SetProgressListener([this](int32_t percent) { Emit("progress: " + std::to_string(percent)); });
    // Only what a value does not say has a line of its own: the page
    // reconnecting during the read-back, and the end of it.
    session.SetStageListener([this](UiText words) { Emit("stage: " + Tr(words)); });
}

void ScriptRunner::Emit(const std::string& line) {
    // Whatever a line quotes (a script line, a document's value, a file name,
    // a box's text), it stays one record: the controls it could hold are
    // escaped here, the last place before the output.
    const std::string record = EscapeControls(line);
    // One lock covers the text, its line feed and the flush, so a message box reported from the
    // presenter thread cannot split a line of the session's thread. The flush lets a program
    // reading the output see each record at once.
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(record.data(), 1, record.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Starts from the box's default button and replaces it with the oldest queued answer if the box
// has that button. The answer is used up either way: a queued "yes" that meets a box with only an
// OK button gives an error line, the box gets its default, and the next box does not see that
// "yes".
int ScriptRunner::AnswerBox(const MessageBoxRecorder::Box& box) {
    int answer = DefaultButtonOf(box.type);
    bool asked = false;
    int requested = 0;
    {
        // Held only while the queue is touched and released before Emit takes the output lock, so
        // the two locks are never held together and cannot deadlock.
        std::lock_guard<std::mutex> lock(answersMutex);
        if (!answers.empty()) {
            asked = true;
            requested = answers.front();
            answers.pop_front();
        }
    }
    Emit("message: " + EscapeForLine(box.caption) + ": " + EscapeForLine(box.text));
    if (asked) {
        if (HasButton(box.type, requested)) {
            answer = requested;
        } else {
            Emit("error: the answer " + AnswerWord(requested) + " does not fit a box with the buttons " +
                 ButtonList(box.type) + "; answered " + ButtonName(answer));
        }
    }
    return answer;
}

// Finds the verb in a table of member functions and runs its action, then saves. Blank lines,
// comments and lines that failed to parse return before the save.
void ScriptRunner::Execute(const ScriptCommand& command) {
    using Action = void (ScriptRunner::*)(const ScriptCommand&);
    static const struct {
        ScriptVerb verb;
        Action action;
    } kActions[] = {
        {ScriptVerb::Menu, &ScriptRunner::RunMenu},
        {ScriptVerb::Call, &ScriptRunner::RunCall},
        {ScriptVerb::ReadPrinterSettings, &ScriptRunner::RunReadPrinterSettings},
        {ScriptVerb::ReadPrinter, &ScriptRunner::RunReadPrinter},
        {ScriptVerb::Click, &ScriptRunner::RunClick},
        {ScriptVerb::Select, &ScriptRunner::RunSelect},
        {ScriptVerb::Set, &ScriptRunner::RunSet},
        {ScriptVerb::Record, &ScriptRunner::RunRecord},
        {ScriptVerb::Tree, &ScriptRunner::RunTree},
        {ScriptVerb::Export, &ScriptRunner::RunExport},
        {ScriptVerb::Import, &ScriptRunner::RunImport},
        {ScriptVerb::DataFile, &ScriptRunner::RunDataFile},
        {ScriptVerb::Printer, &ScriptRunner::RunPrinter},
        {ScriptVerb::Answer, &ScriptRunner::RunAnswer},
        {ScriptVerb::Help, &ScriptRunner::RunHelp},
        {ScriptVerb::Clock, &ScriptRunner::RunClock},
    };
    if (command.verb == ScriptVerb::Skip) return;
    if (command.verb == ScriptVerb::Error) {
        Emit("error: " + command.error);
        return;
    }
    // A verb without an entry would do nothing and print nothing, so each verb the parser can
    // produce, apart from Skip and Error, needs one.
    for (const auto& entry : kActions) {
        if (entry.verb == command.verb) (this->*entry.action)(command);
    }
    // Runs after commands that only read or that failed as well, because an action may have
    // changed data before it failed. The error line therefore follows the command's own result
    // lines.
    if (HostResult saved = session.Persist(); !saved)
        Emit("error: the settings could not be saved in " + session.DataPath() + ": " +
             session.SaveFailureReason(saved));
}

void ScriptRunner::EmitFailure(const HostResult& failure) { Emit("error: " + failure.Message()); }

void ScriptRunner::RunMenu(const ScriptCommand& c) {
    const int32_t result = session.ChangeMenuState(c.number);
    // Showing the page makes it agree with the store again. The commands object has to be told,
    // because RunExport asks it about unstored edits before writing its warning.
    if (c.number == MenuState::kShow) commands.NotePageMatchesStore();
    Emit("menu " + std::to_string(c.number) + ": " + std::to_string(result));
}

void ScriptRunner::RunCall(const ScriptCommand& c) {
    const int32_t result = session.CallFunction(c.number, c.argument);
    // Reloading shows the store, committing stores the page.
    if (c.number == FunctionCode::kReload || c.number == FunctionCode::kBatchCommit) commands.NotePageMatchesStore();
    Emit("call " + std::to_string(c.number) + " " + std::to_string(c.argument) + ": " + std::to_string(result));
}

void ScriptRunner::RunReadPrinterSettings(const ScriptCommand&) {
    Emit("read-printer-settings: " + std::to_string(session.ReadPrinterSettings()));
}

// One line per setting in the document's key names, so that a program can
// compare what the printer holds with a batch-save document; then whether
// it was shown. Nothing is stored.
void ScriptRunner::RunReadPrinter(const ScriptCommand&) {
    const Outcome outcome = commands.ReadFromPrinter();
    // Any outcome other than a shown page counts as a failure, and no setting lines are written
    // for it.
    if (outcome.what != Happened::kPrinterShown) {
        Emit("read-printer: failed: the printer's settings could not be read; the page is as it was");
        return;
    }
    // The setting lines come first, so the closing line tells a reader that the list is complete.
    for (const SettingValue& setting : outcome.settings) Emit("printer: " + setting.key + " = " + setting.value);
    Emit("read-printer: shown, not stored");
}

void ScriptRunner::RunClick(const ScriptCommand& c) {
    // On failure the error line takes the place of the "done" line; the run goes on with the next
    // command.
    if (HostResult clicked = session.Click(c.number); !clicked) return EmitFailure(clicked);
    Emit("click " + std::to_string(c.number) + ": done");
}

void ScriptRunner::RunSelect(const ScriptCommand& c) {
    // Select fills in the position and text of the chosen item, so the result line shows which
    // entry the item data stood for.
    int index = -1;
    std::u16string text;
    if (HostResult chosen = session.Select(c.number, c.argument, index, text); !chosen) return EmitFailure(chosen);
    Emit("select " + std::to_string(c.number) + " " + std::to_string(c.argument) + ": item " + std::to_string(index) +
         " " + QuoteForLine(text));
}

// Separates a set that never started, an unreachable printer and a failed set. Any other outcome
// is reported as stored, so a new kind of failure needs its own branch here.
void ScriptRunner::RunSet(const ScriptCommand&) {
    const Outcome outcome = commands.SendSet();
    if (outcome.what == Happened::kSetNotStarted) return Emit("error: " + outcome.reason);
    if (outcome.what == Happened::kSetUnreachable) return Emit("set: not stored: " + Tr(UiText::kWhyUnreachable));
    Emit(outcome.what == Happened::kSetFailed ? "set: not stored: " + Describe(outcome.failure) : "set: stored");
}

void ScriptRunner::RunRecord(const ScriptCommand&) {
    std::vector<uint8_t> record = session.Record();
    Emit(record.empty() ? "record: none" : "record: " + RecordHex(record));
}

void ScriptRunner::RunTree(const ScriptCommand&) {
    std::vector<WindowInfo> windows = session.Tree();
    for (const WindowInfo& w : windows) Emit("window: " + FormatTreeLine(w));
    // The count follows the windows, so a reader can check that it received all of them.
    Emit("tree: " + std::to_string(windows.size()) + " windows");
}

void ScriptRunner::RunExport(const ScriptCommand& c) {
    // Asked before the export, so the warning comes ahead of the result and is written even when
    // the export then fails.
    if (commands.UnstoredEdits()) Emit("warning: export " + c.text + ": " + Tr(UiText::kExportEditsWarning));
    int32_t result = 0;
    HostResult exported = session.Export(c.text, result);
    // Written before the failure check, so the warnings of an export that failed are not lost.
    for (const std::string& warning : session.BatchWarnings()) Emit("warning: export " + c.text + ": " + warning);
    if (!exported) return EmitFailure(exported);
    Emit("export " + c.text + ": " + std::to_string(result));
}

void ScriptRunner::RunImport(const ScriptCommand& c) {
    int32_t result = 0;
    HostResult imported = session.Import(c.text, result);
    // As with export, the warnings come before either the error or the result.
    for (const std::string& warning : session.BatchWarnings()) Emit("warning: import " + c.text + ": " + warning);
    if (!imported) return EmitFailure(imported);
    Emit("import " + c.text + ": " + std::to_string(result));
}

void ScriptRunner::RunDataFile(const ScriptCommand& c) {
    if (HostResult changed = session.ChangeDataFile(c.text); !changed) return EmitFailure(changed);
    Emit("data-file " + c.text + ": saved");
}

void ScriptRunner::RunPrinter(const ScriptCommand& c) {
    // The word "help" is handled here and never reaches the session as a setting.
    if (c.text != "help") {
        HostResult configured = session.ConfigurePrinter(c.text);
        Emit(configured ? "printer " + c.text + ": done" : "error: printer " + c.text + ": " + configured.Message());
        return;
    }
    size_t count = 0;
    for (const std::string& line : Lines(LarkspurSession::PrinterSettingsHelp())) {
        Emit("printer: " + line);
        ++count;
    }
    Emit("printer help: " + std::to_string(count) + " lines");
}

// Answers queue up: "answer yes" followed by "answer no" serves the next two boxes in that order.
// An unused answer stays queued across later commands until a box takes it.
void ScriptRunner::RunAnswer(const ScriptCommand& c) {
    {
        // AnswerBox takes answers from this queue on the presenter thread, hence the lock.
        std::lock_guard<std::mutex> lock(answersMutex);
        answers.push_back(c.number);
    }
    Emit("answer " + AnswerWord(c.number) + ": for the next message box");
}

void ScriptRunner::RunHelp(const ScriptCommand&) {
    std::string line = "help:";
    // "help:" is five characters long, so the first command follows a single space and later ones
    // follow " | ", which keeps the whole list in one record.
    for (const std::string& command : Lines(ScriptCommandList())) line += (line.size() > 5 ? " | " : " ") + command;
    Emit(line);
}

void ScriptRunner::RunClock(const ScriptCommand&) {
    // The tick count the plug-in's waits run on: under --clock virtual it
    // moves only by what they slept, so two readings around a command tell
    // how long its waits were.
    Emit("clock: " + std::to_string(GetTickCount()) + " ms");
}

// Reports the start-up problems first, then runs the lines one after another. None of those
// problems ends the run: each gives an error or warning line and the script still starts.
int ScriptRunner::Run(std::istream& in) {
    // The address once, here; set and Play try the printer again.
    if (const Outcome unreachable = commands.PrinterUnreachable(); unreachable.what != Happened::kNothing)
        Emit("error: " + unreachable.reason + kUnreachableAtStartTail);
    // The page the session started with shows the store: edits are told from it.
    (void)commands.Started();
    if (const Outcome language = commands.LanguageMissing(); language.what != Happened::kNothing)
        Emit("warning: " + Describe(language));
    if (const HostResult& why = session.CannotSaveHere(); !why)
        Emit("error: the settings cannot be saved in " + session.DataPath() + ": " +
             ReasonAfterPath(why.Message(), session.DataPath()) + "; keep them in another file with data-file FILE");
    std::string line;
    size_t number = 0;
    for (ScriptLineRead read; (read = ReadScriptLine(in, line)) != ScriptLineRead::kEnd;) {
        // Counts blank, comment and overlong lines too, so the number in the error matches the
        // line's position in the script.
        ++number;
        if (read == ScriptLineRead::kTooLong) {
            Emit("error: line " + std::to_string(number) + " is longer than " + std::to_string(kMaxScriptLineBytes) +
                 " bytes; it is skipped");
            continue;
        }
        Execute(ParseScriptCommand(line));
        // Checked after each executed line; once the plug-in has asked to close, the remaining
        // lines are not read.
        if (session.CloseRequested()) {
            Emit("closed: " + Tr(UiText::kWhyPluginClosed));
            return 1;
        }
    }
    // Reaching the end gives 0 even if commands wrote error lines, so a caller that cares about
    // those has to read the output.
    return 0;
}

}  // namespace larkspur
