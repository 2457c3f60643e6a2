// The Windows host's --help: the terminal utility's options and scripted
// commands, with the window's controls and the system's data folder in place
// of the terminal's keys and the XDG folders.
#include <gtest/gtest.h>

#include <string>

#include "host/session/LarkspurOptions.h"

namespace {

using larkspur::HelpText;
using larkspur::UtilityProgram;

// Every option and every scripted command, in both programs' help.
TEST(WindowsHelp, ListsWhatTheTerminalHelpLists) {
    const std::string windows = HelpText(UtilityProgram::kWindows);
    const std::string terminal = HelpText(UtilityProgram::kTerminal);
    for (const char* word : {"--module",
                             "--lang-dir",
                             "--lang LANGUAGE",
                             "--data",
                             "--printer",
                             "--interface-kind",
                             "--interface-name",
                             "--mode-word",
                             "--port-flags",
                             "--clock",
                             "--script",
                             "--help",
                             "--version",
                             "menu N",
                             "call CODE ARG",
                             "read-printer-settings",
                             "click ID",
                             "select ID DATA",
                             "record",
                             "tree",
                             "export FILE",
                             "import FILE",
                             "printer SETTING=VALUE",
                             "answer yes|no|ok",
                             "message: CAPTION: TEXT",
                             "progress: N",
                             "Exit status"}) {
        EXPECT_NE(terminal.find(word), std::string::npos) << word;
        EXPECT_NE(windows.find(word), std::string::npos) << word;
    }
}

// What differs: the window's menu instead of the keys, and where the data
// file is kept.
TEST(WindowsHelp, NamesTheWindowAndTheSystemsDataFolder) {
    const std::string windows = HelpText(UtilityProgram::kWindows);
    struct Case {
        const char* text;
        bool inWindows;
    };
    for (const Case& c :
         {Case{"in a window", true}, Case{"Export settings...", true}, Case{"Set (F5)", true}, Case{"Alt+F4", true},
          Case{"%APPDATA%\\larkspur\\buzzer.dat", true}, Case{"Keys of the terminal front end", false},
          Case{"XDG_DATA_HOME", false}, Case{"in the terminal", false}}) {
        EXPECT_EQ(windows.find(c.text) != std::string::npos, c.inWindows) << c.text;
    }
    EXPECT_NE(HelpText(UtilityProgram::kTerminal).find("Keys of the terminal front end"), std::string::npos);
    EXPECT_EQ(HelpText(), HelpText(UtilityProgram::kTerminal));
}

}  // namespace
