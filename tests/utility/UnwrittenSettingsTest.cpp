// What the terminal utility says about settings the printer has not got, as
// a new user meets it under tmux: the line under the page counts only the
// controls the page stores, and quitting with settings that were stored here
// but never written reminds of them first.
#include <gtest/gtest.h>

#include <string>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;
const std::string kWritten = "Shown: what was last written to the printer.";
const std::string kEdited = "Shown: your edits, not written yet (s writes them).";
const std::string kStoredOnly = "Shown: stored here, not written to the printer (s writes it).";
const std::string kReminder = "Settings not written to the printer";

bool HaveTmux() { return FileExists(TMUX_PROGRAM); }

bool StartUtility(TmuxSession& tmux, TempFolder& dir) {
    return tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat"),
                                      dir.File("status")),
                      100, 30)
               .exitStatus == 0;
}

// Chooses the next item of the focused list.
void ChooseNextItem(TmuxSession& tmux) { tmux.Keys({"Enter", "Down", "Enter"}); }

}  // namespace

// The Buzzer Test's pattern is what "Play" sounds, not a stored setting:
// choosing it leaves the page as written; a stored row's choice is an edit,
// and choosing its old item back undoes it.
TEST(LarkspurUnwritten, OnlyStoredControlsMakeThePageEdited) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_TRUE(StartUtility(tmux, dir));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor(kEdited, screen)) << screen;
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor(kWritten, screen)) << screen;

    // Backwards from the chosen radio button: the other one, "Play", then
    // the test's pattern.
    tmux.Keys({"BTab", "BTab", "BTab"});
    ChooseNextItem(tmux);
    ASSERT_TRUE(tmux.WaitFor("Chose \"Pattern B\".", screen)) << screen;
    EXPECT_NE(screen.find(kWritten), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kEdited), std::string::npos) << screen;

    // The control before it is drawer 2's pattern, which the page stores.
    tmux.Keys({"BTab"});
    ChooseNextItem(tmux);
    ASSERT_TRUE(tmux.WaitFor("Chose \"Pattern C\".", screen)) << screen;
    EXPECT_NE(screen.find(kEdited), std::string::npos) << screen;
    tmux.Keys({"Enter", "Up", "Enter"});
    ASSERT_TRUE(tmux.WaitFor(kWritten, screen)) << screen;

    // Nothing the printer lacks: q quits without a reminder.
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(dir.File("status")), "0\n");
}

// Edits left on the page are stored when quitting, but the printer never got
// them: the box says so; going back shows the page again, and quitting
// anyway takes two keys.
TEST(LarkspurUnwritten, QuittingWithSettingsThePrinterNeverGotReminds) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_TRUE(StartUtility(tmux, dir));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor(kEdited, screen)) << screen;
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor(kReminder, screen)) << screen;
    EXPECT_NE(screen.find("(Set writes them)."), std::string::npos) << screen;
    tmux.Keys({"Enter"});  // the first button: back to the page
    ASSERT_TRUE(tmux.WaitFor(kStoredOnly, screen)) << screen;
    EXPECT_NE(screen.find("(*) Optional Buzzer"), std::string::npos) << screen;

    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor(kReminder, screen)) << screen;
    tmux.Keys({"Right", "Enter"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(dir.File("status")), "0\n");
}
