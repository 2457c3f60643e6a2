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

#include <cstdint>
#include <string>
#include <string_view>

namespace larkspur {

enum class ScriptVerb {
    Skip,
    Error,
    Menu,  // number = menu-state type
    Call,  // number = code, argument
    ReadPrinterSettings,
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

// The text "help" prints: one line per command.
std::string ScriptCommandList();

}  // namespace larkspur
