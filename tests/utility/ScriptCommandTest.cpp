// The scripted mode's command lines: each command with good and bad
// arguments, and the lines that print nothing.
#include "host/script/ScriptCommand.h"

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace larkspur {
namespace {

// Feeds single script lines to ParseScriptCommand and compares the ScriptCommand that comes back
// with tables of expected results. Good lines must yield their verb and operands, blank and
// comment lines the verb Skip, and bad lines the verb Error with an explanation in the error
// field. The last test looks in the text of ScriptCommandList for the usage forms of the commands.
// Each line is parsed by a call of its own, so the rows don't depend on their order.
TEST(ScriptCommand, GoodLines) {
    static const struct {
        const char* line;
        ScriptVerb verb;
        // The first numeric operand, or 0 for a command without one. An answer puts its button
        // here: "answer yes" gives IDYES.
        int32_t number;
        // The second numeric operand, else 0. Both operands may be hexadecimal, and this one
        // negative: "call 0x20 -1" gives number 32 (2 * 16 + 0) and argument -1.
        int32_t argument;
        // The rest of the line as text: spaces around it are dropped, those inside it stay, as in
        // "/tmp/a b.json".
        const char* text;
    } cases[] = {
        {"menu 2", ScriptVerb::Menu, 2, 0, ""},
        {"  menu   1  ", ScriptVerb::Menu, 1, 0, ""},
        {"call 49 0", ScriptVerb::Call, 49, 0, ""},
        {"call 0x20 -1", ScriptVerb::Call, 32, -1, ""},
        {"read-printer-settings", ScriptVerb::ReadPrinterSettings, 0, 0, ""},
        {"click 1002", ScriptVerb::Click, 1002, 0, ""},
        {"select 1014 65535", ScriptVerb::Select, 1014, 65535, ""},
        {"select 1018 0x3", ScriptVerb::Select, 1018, 3, ""},
        {"set", ScriptVerb::Set, 0, 0, ""},
        {"record", ScriptVerb::Record, 0, 0, ""},
        {"tree", ScriptVerb::Tree, 0, 0, ""},
        {"export /tmp/a b.json", ScriptVerb::Export, 0, 0, "/tmp/a b.json"},
        {"import   settings.json  ", ScriptVerb::Import, 0, 0, "settings.json"},
        {"printer write=refuse", ScriptVerb::Printer, 0, 0, "write=refuse"},
        {"printer read-failures=3", ScriptVerb::Printer, 0, 0, "read-failures=3"},
        {"printer reset", ScriptVerb::Printer, 0, 0, "reset"},
        {"printer help", ScriptVerb::Printer, 0, 0, "help"},
        {"answer yes", ScriptVerb::Answer, IDYES, 0, ""},
        {"answer no", ScriptVerb::Answer, IDNO, 0, ""},
        {"answer ok", ScriptVerb::Answer, IDOK, 0, ""},
        {"help", ScriptVerb::Help, 0, 0, ""},
    };
    for (const auto& c : cases) {
        ScriptCommand cmd = ParseScriptCommand(c.line);
        // A mismatch prints the parser's own error, which tells why a good line was refused.
        EXPECT_EQ(cmd.verb, c.verb) << c.line << ": " << cmd.error;
        EXPECT_EQ(cmd.number, c.number) << c.line;
        EXPECT_EQ(cmd.argument, c.argument) << c.line;
        // An empty text in a row means that cmd.text is not compared, not that it must be empty.
        if (c.text[0]) {
            EXPECT_EQ(cmd.text, c.text) << c.line;
        }
    }
}

TEST(ScriptCommand, SkippedLines) {
    // A lone "\r" is what an empty line with a CR LF ending leaves once the line feed is cut off.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        ScriptCommand cmd = ParseScriptCommand(line);
        EXPECT_EQ(cmd.verb, ScriptVerb::Skip) << "'" << line << "'";
    }
}

TEST(ScriptCommand, BadLinesAreExplained) {
    static const struct {
        const char* line;
        // A part of the expected error; the words around it may change without failing the row.
        const char* mentions;
    } cases[] = {
        {"frobnicate", "unknown command 'frobnicate'"},
        {"MENU 2", "unknown command 'MENU'"},
        {"menu", "usage: menu N"},
        {"menu two", "must be a whole number, not 'two'"},
        {"menu 1 2", "usage: menu N"},
        {"call 49", "usage: call CODE ARG"},
        {"call x 0", "the function code must be a whole number"},
        {"call 49 y", "the argument must be a whole number"},
        {"click", "usage: click ID"},
        {"click abc", "the control id must be a whole number"},
        {"select 1014", "usage: select ID DATA"},
        {"select 1014 lots", "the item data must be a whole number"},
        {"set now", "set takes no argument"},
        {"record 1", "record takes no argument"},
        {"export", "usage: export FILE"},
        {"import   ", "usage: import FILE"},
        {"printer", "usage: printer SETTING=VALUE"},
        {"printer =3", "usage: printer SETTING=VALUE"},
        {"printer a=1 b=2", "usage: printer SETTING=VALUE"},
        {"answer maybe", "yes, no or ok"},
        {"answer", "usage: answer yes|no|ok"},
    };
    for (const auto& c : cases) {
        ScriptCommand cmd = ParseScriptCommand(c.line);
        EXPECT_EQ(cmd.verb, ScriptVerb::Error) << c.line;
        EXPECT_NE(cmd.error.find(c.mentions), std::string::npos) << c.line << " -> " << cmd.error;
    }
}

TEST(ScriptCommand, ListNamesEveryCommand) {
    std::string list = ScriptCommandList();
    // Each form is searched for in the whole list, so its order and layout are free.
    for (const char* word :
         {"menu N", "call CODE ARG", "read-printer-settings", "click ID", "select ID DATA", "set", "record", "tree",
          "export FILE", "import FILE", "printer SETTING=VALUE", "answer yes|no|ok"})
        EXPECT_NE(list.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace larkspur
