/*
 * Runs the utility from a script: Run reads commands line by line, Execute passes each to the
 * session and Emit writes the outcome as lines of text. Install must be called before the
 * commands, so that message boxes and progress reports raised by the session come back to this
 * object. Answers given by the script wait in a queue that Execute fills and AnswerBox empties,
 * one for each box. Two separate mutexes guard the output and that queue.
 */
#include "host/larkspur/ScriptRunner.h"

#include "host/larkspur/MessageBoxButtons.h"
#include "host/larkspur/TextCells.h"

namespace larkspur {

namespace {

// Gives the answer in the script's lower-case words for Yes, No and OK; other ids fall back to the
// button's name.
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
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The high half of the byte comes first: 0x4F gives "4" and then "F".
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0F]);
    }
    return hex;
}

}  // namespace

ScriptRunner::ScriptRunner(LarkspurSession& scriptSession, std::FILE* output) : session(scriptSession), out(output) {}

// Both callbacks capture this object, so it must live as long as the session may call them.
void ScriptRunner::Install() {
    session.SetMessageBoxHandler([this](const MessageBoxRecorder::Box& box) { return AnswerBox(box); });
    session.SetProgressListener([this](int32_t percent) { Emit("progress: " + std::to_string(percent)); });
}

// The lock covers the text, the line end and the flush, so that lines from different threads do
// not mix and a reader sees each line as soon as it is written.
void ScriptRunner::Emit(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Answers a box without asking anybody: the oldest queued answer if it fits the buttons, else the
// box's default button.
int ScriptRunner::AnswerBox(const MessageBoxRecorder::Box& box) {
    int answer = DefaultButtonOf(box.type);
    bool asked = false;
    int requested = 0;
    {
        // The lock is held just for the queue and released before Emit takes the output lock, so
        // the two are not held together here.
        std::lock_guard<std::mutex> lock(answersMutex);
        if (!answers.empty()) {
            asked = true;
            requested = answers.front();
            answers.pop_front();
        }
    }
    Emit("message: " + EscapeForLine(box.caption) + ": " + EscapeForLine(box.text));
    if (asked) {
        // An answer that does not fit has already left the queue; it is reported and not kept for
        // a later box.
        if (HasButton(box.type, requested)) {
            answer = requested;
        } else {
            Emit("error: the answer " + AnswerWord(requested) + " does not fit a box with the buttons " +
                 ButtonList(box.type) + "; answered " + ButtonName(answer));
        }
    }
    return answer;
}

// Runs one command. A command that breaks out of the switch goes on to Persist at the end; an
// empty or faulty line returns early, as it changed nothing.
void ScriptRunner::Execute(const ScriptCommand& command) {
    std::string error;
    switch (command.verb) {
        case ScriptVerb::Skip:
            return;
        case ScriptVerb::Error:
            Emit("error: " + command.error);
            return;
        case ScriptVerb::Menu:
            // The session call runs while the argument is built, before Emit takes its lock. Boxes
            // and progress raised by the call can therefore write their own lines, which come out
            // ahead of this result.
            Emit("menu " + std::to_string(command.number) + ": " +
                 std::to_string(session.ChangeMenuState(command.number)));
            break;
        case ScriptVerb::Call:
            Emit("call " + std::to_string(command.number) + " " + std::to_string(command.argument) + ": " +
                 std::to_string(session.CallFunction(command.number, command.argument)));
            break;
        case ScriptVerb::ReadPrinterSettings:
            Emit("read-printer-settings: " + std::to_string(session.ReadPrinterSettings()));
            break;
        case ScriptVerb::Click:
            if (session.Click(command.number, error)) {
                Emit("click " + std::to_string(command.number) + ": done");
            } else {
                Emit("error: " + error);
            }
            break;
        case ScriptVerb::Select: {
            int index = -1;
            std::u16string text;
            if (session.Select(command.number, command.argument, index, text, error)) {
                Emit("select " + std::to_string(command.number) + " " + std::to_string(command.argument) + ": item " +
                     std::to_string(index) + " " + QuoteForLine(text));
            } else {
                Emit("error: " + error);
            }
            break;
        }
        case ScriptVerb::Set: {
            // The error tells that the command could not be sent; a command that was sent may
            // still end without storing, which is a result and not an error.
            bool stored = false;
            if (session.SendSetCommand(error, stored)) {
                Emit(stored ? "set: stored" : "set: not stored");
            } else {
                Emit("error: " + error);
            }
            break;
        }
        case ScriptVerb::Record: {
            std::vector<uint8_t> record = session.Record();
            Emit(record.empty() ? "record: none" : "record: " + RecordHex(record));
            break;
        }
        case ScriptVerb::Tree: {
            std::vector<WindowInfo> windows = session.Tree();
            for (const WindowInfo& w : windows) Emit("window: " + FormatTreeLine(w));
            Emit("tree: " + std::to_string(windows.size()) + " windows");
            break;
        }
        case ScriptVerb::Export:
        case ScriptVerb::Import: {
            int32_t result = 0;
            bool ok = command.verb == ScriptVerb::Export ? session.Export(command.text, result, error)
                                                         : session.Import(command.text, result, error);
            if (ok) {
                Emit(std::string(command.verb == ScriptVerb::Export ? "export " : "import ") + command.text + ": " +
                     std::to_string(result));
            } else {
                Emit("error: " + error);
            }
            break;
        }
        case ScriptVerb::Printer:
            if (command.text == "help") {
                std::string help = LarkspurSession::PrinterSettingsHelp();
                size_t start = 0, count = 0;
                // Splits the help at line ends and skips empty lines: "a", an empty line and "b"
                // give two printed lines and a count of 2.
                while (start < help.size()) {
                    size_t end = help.find('\n', start);
                    if (end == std::string::npos) end = help.size();
                    if (end > start) {
                        Emit("printer: " + help.substr(start, end - start));
                        ++count;
                    }
                    start = end + 1;
                }
                Emit("printer help: " + std::to_string(count) + " lines");
            } else if (session.ConfigurePrinter(command.text, error)) {
                Emit("printer " + command.text + ": done");
            } else {
                Emit("error: printer " + command.text + ": " + error);
            }
            break;
        case ScriptVerb::Answer: {
            {
                // Answers queue up in script order, so two answer commands in a row serve the next
                // two boxes. The lock is needed because AnswerBox takes from the same queue.
                std::lock_guard<std::mutex> lock(answersMutex);
                answers.push_back(command.number);
            }
            Emit("answer " + AnswerWord(command.number) + ": for the next message box");
            break;
        }
        case ScriptVerb::Help: {
            std::string list = ScriptCommandList();
            std::string line = "help:";
            size_t start = 0;
            while (start < list.size()) {
                size_t end = list.find('\n', start);
                if (end == std::string::npos) end = list.size();
                // "help:" has 5 characters, so the first command follows a blank and later ones
                // follow a bar: "a" and "b" become "help: a | b".
                line += (line.size() > 5 ? " | " : " ") + list.substr(start, end - start);
                start = end + 1;
            }
            Emit(line);
            break;
        }
    }
    // Saving after each command means that a later failure or an early end of the script does not
    // lose what was done so far; a failed save adds an error line to the result already written.
    if (!session.Persist(error)) Emit("error: " + error);
}

// Answers 0 at the end of the input and 1 when the plug-in asked to close, in which case the rest
// of the script is not read.
int ScriptRunner::Run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        Execute(ParseScriptCommand(line));
        if (session.CloseRequested()) {
            Emit("closed: the plug-in asked the utility to close");
            return 1;
        }
    }
    return 0;
}

}  // namespace larkspur
