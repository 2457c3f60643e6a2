// What the terminal utility says about which settings are where, as a new
// user meets it under tmux: the line under the page counts only the controls
// the page stores; quitting with settings that were stored here but never
// written reminds of them first; a refused import says why in words, and what
// is shown and stored after it.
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

// The key of a menu item: the digit before its label.
std::string MenuKeyOf(const std::string& screen, const std::string& label) {
    const size_t at = screen.find(label);
    return at == std::string::npos || at < 2 ? std::string() : screen.substr(at - 2, 1);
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

// A document the page cannot take whole (only Select of its keys): the
// status says so in words, in the page's language, and that the stored
// settings are shown and unchanged; the line under the page no longer claims
// the edits the import replaced, and the data file holds what it held.
struct RefusedImportCase {
    const char* lang;
    const char* menuItem;
    const char* prompt;
    const char* why;    // the reason, in words
    const char* after;  // what is shown and stored now
    const char* shown;  // the line under the page
};

class RefusedImport : public testing::TestWithParam<RefusedImportCase> {};

TEST_P(RefusedImport, SaysWhyAndWhatIsShownAndStored) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    const RefusedImportCase& c = GetParam();
    TempFolder dir;
    const std::string json = dir.File("partial.json");
    WriteFileText(json, "{\"Setting\": {\"Buzzer\": {\"Select\": \"Valid\"}}}\n");
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang " + std::string(c.lang) + " --lang-dir " + kLangDir +
                                             " --data " + dir.File("b.dat"),
                                         dir.File("status")),
                         220, 30)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(c.shown, screen)) << screen;
    const std::string stored = ReadFileText(dir.File("b.dat"));
    ASSERT_FALSE(stored.empty());
    tmux.Keys({"Down"});  // an edit, which the import's reload of the page drops
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor(c.menuItem, screen)) << screen;
    const std::string key = MenuKeyOf(screen, c.menuItem);
    ASSERT_FALSE(key.empty()) << screen;
    tmux.Keys({key});
    ASSERT_TRUE(tmux.WaitFor(c.prompt, screen)) << screen;
    tmux.Keys({"C-u"});
    tmux.Type(json);
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(c.why, screen)) << screen;
    EXPECT_NE(screen.find(c.after), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("-5002"), std::string::npos) << "no result number\n" << screen;
    EXPECT_EQ(ReadFileText(dir.File("b.dat")), stored);
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(dir.File("status")), "0\n");
}

const RefusedImportCase kRefusedImports[] = {
    {"0409", "Import the settings from a JSON file...", "Import from:", ": it does not hold every buzzer setting.",
     "The page shows the stored settings, which are unchanged.",
     "Shown: the stored settings; the printer may hold others."},
    {"0407", "Einstellungen aus einer JSON-Datei importieren...",
     "Importieren aus:", ": sie enthält nicht alle Summereinstellungen.",
     "Die Seite zeigt die gespeicherten Einstellungen, sie sind unverändert.",
     "Angezeigt: gespeicherte Einstellungen; der Drucker hat evtl. andere."},
    {"0411", "設定を JSON ファイルから読み込む...", "読み込み元：", "：ブザー設定がすべて含まれていません。",
     "ページには保存済みの設定が表示されています（変更されていません）。",
     "表示中：保存済みの設定（プリンターの設定とは異なる場合があります）"},
};

INSTANTIATE_TEST_SUITE_P(Languages, RefusedImport, testing::ValuesIn(kRefusedImports),
                         [](const testing::TestParamInfo<RefusedImportCase>& info) {
                             return std::string("Lang") + info.param.lang;
                         });

// An export writes the stored settings. With edits on the page that are not
// stored, the box says so first: "Export what is stored" leaves them out,
// "Set first" writes them and then exports them as stored.
TEST(LarkspurUnwritten, ExportWithEditsNotStoredAsksFirst) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_TRUE(StartUtility(tmux, dir));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Keys({"Down"});  // "Optional Buzzer", not stored
    ASSERT_TRUE(tmux.WaitFor(kEdited, screen)) << screen;

    auto exportTo = [&](const std::string& file, const std::string& button) {
        tmux.Keys({"m"});
        ASSERT_TRUE(tmux.WaitFor("Export the settings to a JSON file...", screen)) << screen;
        tmux.Keys({MenuKeyOf(screen, "Export the settings to a JSON file...")});
        ASSERT_TRUE(tmux.WaitFor("Edits not stored", screen)) << screen;
        EXPECT_NE(screen.find("The page shows edits that are not stored."), std::string::npos) << screen;
        EXPECT_TRUE(ShowsButton(screen, "Set first")) << screen;
        EXPECT_TRUE(ShowsButton(screen, "Export what is stored")) << screen;
        tmux.Keys({button, "Enter"});
        ASSERT_TRUE(tmux.WaitFor("Export to:", screen)) << screen;
        tmux.Keys({"C-u"});
        tmux.Type(file);
        tmux.Keys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Exported the settings to " + file + ".", screen)) << screen;
    };
    const std::string stored = dir.File("stored.json");
    exportTo(stored, "e");
    EXPECT_NE(ReadFileText(stored).find("\"Select\": \"Invalid\""), std::string::npos) << ReadFileText(stored);
    EXPECT_NE(screen.find(kEdited), std::string::npos) << "the edits stay on the page\n" << screen;

    const std::string written = dir.File("written.json");
    exportTo(written, "s");
    EXPECT_NE(ReadFileText(written).find("\"Select\": \"Valid\""), std::string::npos) << ReadFileText(written);
    EXPECT_NE(screen.find(kWritten), std::string::npos) << screen;

    // Nothing left to store: the next export asks nothing.
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("Export the settings to a JSON file...", screen)) << screen;
    tmux.Keys({MenuKeyOf(screen, "Export the settings to a JSON file...")});
    ASSERT_TRUE(tmux.WaitFor("Export to:", screen)) << screen;
    EXPECT_EQ(screen.find("Edits not stored"), std::string::npos) << screen;
    tmux.Keys({"Escape", "q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

// A script is told in a warning line before the export's result; once the
// edits are stored (call 50 0), none.
TEST(LarkspurUnwritten, ScriptedExportWithEditsNotStoredWarnsFirst) {
    TempFolder dir;
    const std::string first = dir.File("first.json"), second = dir.File("second.json");
    ProcessResult r = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dir.File("b.dat")},
        "click 1002\nexport " + first + "\ncall 50 0\nexport " + second + "\n");
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    const std::string warning = "warning: export " + first +
                                ": the page holds edits that are not stored; the stored settings are exported, "
                                "without them\nexport " +
                                first + ": 1\n";
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning: export " + second), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("export " + second + ": 1\n"), std::string::npos) << r.out;
}

// A language without a file: after the plug-in's own notice, the status line
// names the language and the file looked for; a script gets the same sentence
// as a warning before its result lines.
TEST(LarkspurMissingLanguage, TheLanguageAndTheFileAreNamed) {
    TempFolder dir;
    const std::string file = std::string(kLangDir) + "/0410.DAT";
    const std::string sentence = "There is no language file for 0410: " + file + "; the page is shown in English.";
    ProcessResult r = RunProcess(
        LARKSPUR_PROGRAM,
        {"--script", "--clock", "virtual", "--lang", "0410", "--lang-dir", kLangDir, "--data", dir.File("s.dat")},
        "record\n");
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("message: ", 0), 0u) << r.out;
    EXPECT_EQ(lines[1], "warning: " + sentence) << r.out;
    EXPECT_EQ(lines[2].rfind("record: ", 0), 0u) << r.out;

    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand(
                             "--clock virtual --lang 0410 --lang-dir " + kLangDir + " --data " + dir.File("b.dat"),
                             dir.File("status")),
                         220, 30)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("Could not find the required files.", screen)) << screen;
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(sentence, screen)) << screen;
    EXPECT_NE(screen.find("(*) Disable Buzzer"), std::string::npos) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(dir.File("status")), "0\n");
}
