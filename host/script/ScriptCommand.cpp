// Parses one line of the scripted mode into a command and its arguments.
#include "host/script/ScriptCommand.h"

#include <vector>

#include "host/session/LarkspurOptions.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

// A fixed ASCII set, independent of the locale. Counting the carriage return as blank lets files
// with CRLF line ends parse like those with plain line feeds.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Returns a view into the caller's characters without copying, so it is valid only as long as they
// are. Text of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        // After trailing blanks i has reached the end and equals start, so no empty word is added.
        // Callers rely on this when they take front() of a word.
        if (i > start) words.emplace_back(s.substr(start, i - start));
    }
    return words;
}

struct VerbInfo {
    const char* name;
    ScriptVerb verb;
    const char* usage;
};

// The table serves both the parser and the help text, which lists the commands in this order. A
// new command needs a row here, a case in ParseScriptCommand if it takes arguments, and an entry
// in the action table of ScriptRunner::Execute.
const VerbInfo kVerbs[] = {
    {"menu", ScriptVerb::Menu, "menu N"},
    {"call", ScriptVerb::Call, "call CODE ARG"},
    {"read-printer-settings", ScriptVerb::ReadPrinterSettings, "read-printer-settings"},
    {"read-printer", ScriptVerb::ReadPrinter, "read-printer"},
    {"click", ScriptVerb::Click, "click ID"},
    {"select", ScriptVerb::Select, "select ID DATA"},
    {"set", ScriptVerb::Set, "set"},
    {"record", ScriptVerb::Record, "record"},
    {"tree", ScriptVerb::Tree, "tree"},
    {"export", ScriptVerb::Export, "export FILE"},
    {"import", ScriptVerb::Import, "import FILE"},
    {"data-file", ScriptVerb::DataFile, "data-file FILE"},
    {"printer", ScriptVerb::Printer, "printer SETTING=VALUE"},
    {"answer", ScriptVerb::Answer, "answer yes|no|ok"},
    {"help", ScriptVerb::Help, "help"},
    {"clock", ScriptVerb::Clock, "clock"},
};

}  // namespace

// Looks the first word up in kVerbs, then checks the number of words before converting any of
// them. For example, "call 0x10 5" gives the verb Call with number 16 and argument 5, while "call
// 3" gives Error with the usage text.
ScriptCommand ParseScriptCommand(std::string_view line) {
    ScriptCommand command;
    std::string_view trimmed = Trim(line);
    command.source = std::string(trimmed);
    if (trimmed.empty() || trimmed.front() == '#') return command;

    // The trimmed line is not empty here, so words[0] exists.
    std::vector<std::string> words = Words(trimmed);
    const VerbInfo* info = nullptr;
    for (const VerbInfo& v : kVerbs)
        if (words[0] == v.name) info = &v;

    // Changes the command itself and also returns a copy. The number helper ignores that copy, and
    // its callers then return the command, which by that time holds the error.
    auto fail = [&command](std::string message) {
        command.verb = ScriptVerb::Error;
        command.error = std::move(message);
        return command;
    };
    if (!info) return fail("unknown command '" + words[0] + "' (help lists the commands)");
    auto usage = [&]() { return fail(std::string("usage: ") + info->usage); };
    // Reads words[index] without a bounds check, so each case compares words.size() first. The
    // target is written only when the conversion succeeds.
    auto number = [&](size_t index, const char* what, int32_t& out) {
        auto n = ParseInt32(words[index]);
        if (!n) {
            fail(std::string(what) + " must be a whole number, not '" + words[index] + "'");
            return false;
        }
        out = *n;
        return true;
    };

    // Set before the arguments are checked; a failing check replaces it with Error.
    command.verb = info->verb;
    switch (info->verb) {
        case ScriptVerb::Menu:
            if (words.size() != 2) return usage();
            if (!number(1, "the menu-state type", command.number)) return command;
            break;
        case ScriptVerb::Call:
            if (words.size() != 3) return usage();
            if (!number(1, "the function code", command.number)) return command;
            if (!number(2, "the argument", command.argument)) return command;
            break;
        case ScriptVerb::Click:
            if (words.size() != 2) return usage();
            if (!number(1, "the control id", command.number)) return command;
            break;
        case ScriptVerb::Select:
            if (words.size() != 3) return usage();
            if (!number(1, "the control id", command.number)) return command;
            if (!number(2, "the item data", command.argument)) return command;
            break;
        case ScriptVerb::Export:
        case ScriptVerb::Import:
        case ScriptVerb::DataFile: {
            // Cuts the verb off the trimmed line instead of using the words, so that blanks inside
            // a file name survive: "export my  file" gives "my  file". Quotes are not removed and
            // would become part of the name.
            std::string_view rest = Trim(trimmed.substr(words[0].size()));
            if (rest.empty()) return usage();
            command.text = std::string(rest);
            break;
        }
        case ScriptVerb::Printer:
            // The simulator reads its own settings ("write=refuse",
            // "restart-ms=500", "reset"), so the whole word is handed over.
            if (words.size() != 2) return usage();
            // Refuses a value without a setting name, such as "=5". A word without any '=' passes,
            // since "reset" and "help" are valid.
            if (words[1].front() == '=') return usage();
            command.text = words[1];
            break;
        case ScriptVerb::Answer:
            if (words.size() != 2) return usage();
            if (words[1] == "yes") {
                // Answers are kept as Win32 button ids, so the runner can compare them directly
                // with the buttons of a box.
                command.number = IDYES;
            } else if (words[1] == "no") {
                command.number = IDNO;
            } else if (words[1] == "ok") {
                command.number = IDOK;
            } else {
                return fail("the answer must be yes, no or ok, not '" + words[1] + "'");
            }
            break;
        // A verb that takes arguments but has no case above would end up here and have them
        // rejected: "set now" gives "set takes no argument".
        default:  // commands without arguments
            if (words.size() != 1) return fail(std::string(info->name) + " takes no argument");
            break;
    }
    return command;
}

// Reads byte by byte from the stream buffer so that the limit applies while the line is being
// read, not after it has been stored.
ScriptLineRead ReadScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* bytes = in.rdbuf();
    if (bytes == nullptr) return ScriptLineRead::kEnd;
    bool any = false;
    bool tooLong = false;
    for (;;) {
        // Kept as an int, because as a char the byte 0xFF could not be told from the end of the
        // input.
        const int c = bytes->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Reading the buffer directly does not update the stream's state, so the end is
            // recorded by hand.
            in.setstate(std::ios::eofbit);
            // Input ending in "abc" without a line feed gives that line now and kEnd on the next
            // call. An empty line has set any through its line feed, so it is a line and not the
            // end.
            if (!any) return ScriptLineRead::kEnd;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (tooLong) continue;
        // Tested before the byte is added: a line of exactly 8192 bytes is accepted, and the next
        // byte makes it too long. From then on bytes are read and dropped up to the line feed, so
        // the following call starts on a fresh line.
        if (line.size() == kMaxScriptLineBytes) {
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    return tooLong ? ScriptLineRead::kTooLong : ScriptLineRead::kLine;
}

std::string ScriptCommandList() {
    std::string list;
    for (const VerbInfo& v : kVerbs) {
        list += v.usage;
        list += '\n';
    }
    return list;
}

}  // namespace larkspur
