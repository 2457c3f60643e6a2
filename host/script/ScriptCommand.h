// ScriptCommand: one line of the scripted mode, parsed.
//
// ParseScriptCommand reads a line into a command with checked arguments, or
// into an error sentence that the runner prints as "error: ..." before going
// on with the next line. Blank lines and lines whose first non-blank
// character is '#' are Skip: they print nothing.
//
// Grammar: words separated by blanks; the file of `export`, `import` and
// `data-file` is the rest of the line (so it may hold blanks), trimmed. Numbers as
// ParseInt32 reads them (decimal, or hexadecimal with 0x).
//
// No state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace larkspur {

enum class ScriptVerb {
    Skip,
    Error,
    Menu,  // number = menu-state type
    Call,  // number = code, argument
    ReadPrinterSettings,
    ReadPrinter,
    Click,   // number = control id
    Select,  // number = control id, argument = item data
    Set,
    Record,
    Tree,
    Export,    // text = file
    Import,    // text = file
    DataFile,  // text = the file that keeps the data from now on
    Printer,   // text = the setting as the simulator reads it ("help" lists them)
    Answer,    // number = IDYES, IDNO or IDOK
    Help,
    Clock,
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::Skip;
    int32_t number = 0;
    int32_t argument = 0;
    std::string text;
    std::string error;   // for ScriptVerb::Error
    std::string source;  // the line, trimmed, for result lines
};

ScriptCommand ParseScriptCommand(std::string_view line);

// The longest script line read, in bytes, without its line feed: room for
// any path and a command around it. A longer line is not kept in memory; its
// bytes up to the next line feed are skipped, so input without line feeds
// cannot make the program hold all of it.
inline constexpr size_t kMaxScriptLineBytes = 8192;

enum class ScriptLineRead { kLine, kTooLong, kEnd };

// Reads the next line of `in` into `line` (without its line feed): kLine,
// kTooLong (the line was longer than kMaxScriptLineBytes and is skipped up to
// its end; `line` is empty), or kEnd (nothing left to read). A last line
// without a line feed counts as a line.
ScriptLineRead ReadScriptLine(std::istream& in, std::string& line);

// The text "help" prints: one line per command.
std::string ScriptCommandList();

}  // namespace larkspur
