// The terminal front end as a person meets it, run under tmux: the page at
// 80 x 24 in each shipped language, a terminal that is too small, "Set"
// against a printer-sim process on the real clock (the stages of its progress
// box, keys typed meanwhile), failures said in plain words, and a data file
// that can no longer be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;

bool HaveTmux() { return FileExists(TMUX_PROGRAM); }

// printer-sim on a free loopback port, its requests logged to `log`.
struct Printer {
    Printer(const std::vector<std::string>& settings, const std::string& log) {
        std::vector<std::string> args = {"--port", "0", "--verbose"};
        args.insert(args.end(), settings.begin(), settings.end());
        process = std::make_unique<BackgroundProcess>(PRINTER_SIM_PROGRAM, args, log);
        const std::string prefix = "listening 127.0.0.1:";
        if (process->FirstLine().rfind(prefix, 0) == 0)
            address = "tcp://127.0.0.1:" + process->FirstLine().substr(prefix.size());
    }
    std::unique_ptr<BackgroundProcess> process;
    std::string address;  // empty when it did not start
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// What the page says in one language, for the walk over its controls.
struct Language {
    const char* id;
    const char* disable;  // the radio buttons
    const char* optional;
    std::vector<std::pair<std::string, int>> rows;  // each label and how many controls stand on its row
    const char* title;
    const char* keyHint;
    const char* menuItem;
    const char* setDone;
    const char* played;
    const char* shownEdited;       // the line under the page after an edit
    const char* unwrittenCaption;  // the reminder on quitting with settings the printer never got
};

const Language kLanguages[] = {
    {"0409",
     "Disable Buzzer",
     "Optional Buzzer",
     {{"When an error occurs:", 1},
      {"When the automatic paper cut is driven:", 2},
      {"When drawer 1 is driven:", 2},
      {"When drawer 2 is driven:", 2},
      {"Buzzer Test:", 2}},
     "Larkspur Utility - Buzzer settings",
     "q Quit",
     "Leave the page (its edits are stored here)",
     "Set: the printer took the settings, and they are stored.",
     "Play: the printer sounded Pattern A.",
     "Shown: your edits, not written yet (s writes them).",
     "Settings not written to the printer"},
    {"0411",
     "ブザーを使用しない",
     "オプションブザー",
     {{"エラー発生時：", 1},
      {"オートカッター動作時：", 2},
      {"ドロワー1駆動時：", 2},
      {"ドロワー2駆動時：", 2},
      {"ブザーテスト：", 2}},
     "Larkspur Utility - ブザー設定",
     "q 終了",
     "ページを離れる（編集内容はここに保存）",
     "設定：プリンターが設定を受け付け、保存しました。",
     "テスト：プリンターがパターンAを鳴らしました。",
     "表示中：編集中の設定、未書き込み（s で書き込み）",
     "プリンターに書き込まれていない設定"},
    {"0407",
     "Summer deaktivieren",
     "Optionaler Summer",
     {{"Bei einem Fehler:", 1},
      {"Beim automatischen Papierschnitt:", 2},
      {"Beim Öffnen der Kassenschublade 1:", 2},
      {"Beim Öffnen der Kassenschublade 2:", 2},
      {"Summertest:", 2}},
     "Larkspur Utility - Summereinstellungen",
     "q Ende",
     "Seite verlassen (Änderungen werden hier gespeichert)",
     "Setzen: Der Drucker hat die Einstellungen übernommen",
     "Abspielen: Der Drucker hat Muster A gespielt.",
     "Angezeigt: Ihre Änderungen, noch nicht geschrieben (s schreibt sie).",
     "Einstellungen nicht an den Drucker geschrieben"},
};

class TerminalAt80x24 : public testing::TestWithParam<Language> {};

// At 80 x 24 the whole page is there without scrolling: Tab reaches every
// control in turn, each is drawn whole in reverse video when it has the
// focus, with its label beside it; the utility's own texts are the
// language's: title, keys, the line under the page, the menu, the status.
TEST_P(TerminalAt80x24, EveryControlReachableWithItsLabel) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    const Language& lang = GetParam();
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang " + std::string(lang.id) + " --lang-dir " + kLangDir +
                                         " --data " + dir.File("buzzer.dat")),
                         80, 24)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(std::string("(*) ") + lang.disable, screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor(std::string("(*) ") + lang.optional, screen)) << screen;
    ASSERT_TRUE(tmux.WaitFor(lang.rows.back().first, screen)) << screen;
    EXPECT_NE(screen.find(lang.title), std::string::npos) << screen;
    EXPECT_NE(screen.find(lang.keyHint), std::string::npos) << screen;
    EXPECT_EQ(screen.find("▼"), std::string::npos) << "nothing below the view\n" << screen;
    EXPECT_EQ(screen.find("▶"), std::string::npos) << "nothing right of the view\n" << screen;

    // One focus stop per control: two radio buttons and the rows' controls.
    size_t stops = 2;
    for (const auto& row : lang.rows) stops += static_cast<size_t>(row.second);
    std::map<std::string, int> seenOnRow;
    std::vector<std::string> focused;
    std::string previous;
    for (size_t i = 0; i <= stops; ++i) {
        tmux.Keys({"Tab"});
        std::vector<ReverseRun> runs;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            runs = ReverseRuns(tmux.CaptureStableWithLooks());
            // Two lists may read alike: the row tells them apart.
            if (runs.size() == 1 && std::to_string(runs[0].row) + runs[0].text != previous) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(runs.size(), 1u) << "one focused control after Tab " << i << "\n" << tmux.Capture();
        const ReverseRun& run = runs[0];
        previous = std::to_string(run.row) + run.text;
        focused.push_back(run.text);
        if (i == stops) break;
        const bool radio = run.text.rfind("( ) ", 0) == 0 || run.text.rfind("(*) ", 0) == 0;
        if (radio) {
            EXPECT_TRUE(run.text.find(lang.disable) != std::string::npos ||
                        run.text.find(lang.optional) != std::string::npos)
                << run.text;
            ++seenOnRow["radio"];
            continue;
        }
        // A list or a button, drawn whole, with its row's label on its left.
        EXPECT_EQ(run.text.front(), '[') << run.text;
        EXPECT_EQ(run.text.back(), ']') << run.text;
        bool labelled = false;
        for (const auto& row : lang.rows) {
            const size_t label = run.rowText.find(row.first);
            if (label != std::string::npos && label < run.rowText.find(run.text)) {
                ++seenOnRow[row.first];
                labelled = true;
            }
        }
        EXPECT_TRUE(labelled) << "no label beside " << run.text << " in\n" << run.rowText;
    }
    EXPECT_EQ(seenOnRow["radio"], 2);
    for (const auto& row : lang.rows) EXPECT_EQ(seenOnRow[row.first], row.second) << row.first;
    EXPECT_EQ(focused.back(), focused.front()) << "Tab goes round";

    // Back over the radio buttons to "Play", the last stop: it says what it
    // sounded.
    tmux.Keys({"BTab", "BTab", "BTab", "Enter"});
    ASSERT_TRUE(tmux.WaitFor(lang.played, screen)) << screen;

    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor(lang.menuItem, screen)) << screen;
    tmux.Keys({"Escape"});
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor(lang.setDone, screen)) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminalAt80x24, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                             return std::string("Lang") + info.param.id;
                         });

// Japanese at 77 columns, where the drawer rows used to lose their labels to
// a view scrolled right: both labels whole.
TEST(LarkspurTerminal, JapaneseAt77ColumnsKeepsTheLabels) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang 0411 --lang-dir " + kLangDir + " --data " +
                                         dir.File("buzzer.dat")),
                         77, 24)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) ブザーを使用しない", screen)) << screen;
    tmux.Keys({"Down"});
    tmux.Keys({"Tab"});
    tmux.Keys({"Tab"});
    ASSERT_TRUE(tmux.WaitFor("ドロワー2駆動時：", screen)) << screen;
    EXPECT_NE(screen.find("ドロワー1駆動時："), std::string::npos) << screen;
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor("プリンターに書き込まれていない設定", screen)) << screen;  // the edits were never written
    tmux.Keys({"Right", "Enter"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

// At 60 x 16, the smallest usable size, in each language: the labels give
// up their middles instead of the page scrolling sideways, so every row
// keeps enough of its label to tell it from the others, no marker stands
// over a control, Tab reaches every control drawn whole with its brackets;
// the key line keeps the quit key, and the line under the page wraps rather
// than lose its instruction.
class TerminalAt60x16 : public testing::TestWithParam<Language> {};

// Whether `shown` is `label`, or its start, an ellipsis and its end.
bool ShowsLabel(const std::string& shown, const std::string& label) {
    if (shown == label) return true;
    const std::string ellipsis = "…";
    const size_t cut = shown.find(ellipsis);
    if (cut == std::string::npos) return false;
    const std::string head = shown.substr(0, cut), tail = shown.substr(cut + ellipsis.size());
    return head.size() + tail.size() < label.size() && label.rfind(head, 0) == 0 &&
           label.compare(label.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_P(TerminalAt60x16, EveryRowKeepsWhatTellsItApart) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    const Language& lang = GetParam();
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang " + std::string(lang.id) + " --lang-dir " + kLangDir +
                                         " --data " + dir.File("b.dat")),
                         60, 16)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(std::string("(*) ") + lang.disable, screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor(std::string("(*) ") + lang.optional, screen)) << screen;
    ASSERT_TRUE(tmux.WaitFor("[", screen)) << screen;
    for (const char* marker : {"◀", "▶", "▲", "▼"}) EXPECT_EQ(screen.find(marker), std::string::npos) << screen;

    // Each row of the frame: the label before its first control, shown as
    // one label of the language, and no two rows alike.
    std::vector<std::string> lines;
    {
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::vector<std::string> rowLabels;
    for (const std::string& line : lines) {
        const size_t open = line.find("│ "), bracket = line.find('[');
        if (open == std::string::npos || bracket == std::string::npos) continue;
        std::string label = line.substr(open + std::string("│ ").size(), bracket - open - std::string("│ ").size());
        while (!label.empty() && label.back() == ' ') label.pop_back();
        rowLabels.push_back(label);
    }
    ASSERT_EQ(rowLabels.size(), lang.rows.size()) << screen;
    for (size_t i = 0; i < rowLabels.size(); ++i) {
        EXPECT_TRUE(ShowsLabel(rowLabels[i], lang.rows[i].first)) << rowLabels[i] << " for " << lang.rows[i].first;
        for (size_t k = 0; k < i; ++k) EXPECT_NE(rowLabels[i], rowLabels[k]) << "two rows read alike\n" << screen;
    }
    EXPECT_NE(lines.back().find(lang.keyHint), std::string::npos) << "the key line keeps the quit key\n" << screen;
    // The line about what is shown, whole (wrapped when it must be).
    std::string joined;
    for (const std::string& line : lines) {
        std::string trimmed = line;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        const size_t start = trimmed.find_first_not_of(' ');
        joined += (start == std::string::npos ? "" : trimmed.substr(start)) + " ";
    }
    EXPECT_NE(joined.find(lang.shownEdited), std::string::npos) << screen;

    // Every control in turn, drawn whole, under no marker.
    size_t stops = 2;
    for (const auto& row : lang.rows) stops += static_cast<size_t>(row.second);
    for (size_t i = 0; i < stops; ++i) {
        tmux.Keys({"Tab"});
        std::vector<ReverseRun> runs = ReverseRuns(tmux.CaptureStableWithLooks());
        ASSERT_EQ(runs.size(), 1u) << tmux.Capture();
        const std::string& text = runs[0].text;
        const bool radio = text.rfind("( ) ", 0) == 0 || text.rfind("(*) ", 0) == 0;
        if (!radio) {
            EXPECT_EQ(text.front(), '[') << text << " in " << runs[0].rowText;
            EXPECT_EQ(text.back(), ']') << text << " in " << runs[0].rowText;
        }
        const std::string now = tmux.Capture();
        for (const char* marker : {"◀", "▶"}) EXPECT_EQ(now.find(marker), std::string::npos) << now;
    }
    // The edits were never written: quitting reminds of them first.
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor(lang.unwrittenCaption, screen)) << screen;
    tmux.Keys({"Right", "Enter"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminalAt60x16, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                             return std::string("Lang") + info.param.id;
                         });

// The line under the page says whether what it shows was written to the
// printer, as the user edits, leaves the page and sets; "Read printer
// settings" says where it would take them from.
TEST(LarkspurTerminal, TheScreenSaysWhetherTheSettingsWereWritten) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_EQ(
        tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat")), 100, 30)
            .exitStatus,
        0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("Shown: the stored settings; the printer may hold others.", screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor("Shown: your edits, not written yet (s writes them).", screen)) << screen;
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("Leave the page (its edits are stored here)", screen)) << screen;
    tmux.Keys({"1"});
    ASSERT_TRUE(tmux.WaitFor("Left the page; the edits are stored here, not written to the printer.", screen))
        << screen;
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("2 Export the settings to a JSON file...", screen)) << screen;
    EXPECT_EQ(screen.find("code 49"), std::string::npos) << "menu items in words\n" << screen;
    EXPECT_EQ(screen.find("menu state"), std::string::npos) << screen;
    tmux.Keys({"1"});  // show the page again
    ASSERT_TRUE(tmux.WaitFor("Shown: stored here, not written to the printer (s writes it).", screen)) << screen;
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("4 Read printer settings: take them from the imported file", screen)) << screen;
    tmux.Keys({"4"});
    ASSERT_TRUE(tmux.WaitFor("There is no imported file to take the settings from", screen)) << screen;
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor("Shown: what was last written to the printer.", screen)) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

// A terminal that cannot move the cursor would show nothing: the program
// says why and ends, before it touches the data.
TEST(LarkspurTerminal, ATerminalThatCannotMoveTheCursorIsRefused) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    const std::string command = "sh -c 'env LANG=C.UTF-8 TERM=dumb " + std::string(LARKSPUR_PROGRAM) +
                                " --clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat") + " 2>" +
                                dir.File("err") + "; echo $? > " + dir.File("status") + "'";
    ASSERT_EQ(tmux.Start(command, 80, 24).exitStatus, 0);
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(dir.File("status")), "1\n");
    EXPECT_NE(ReadFileText(dir.File("err")).find("cannot move the cursor"), std::string::npos)
        << ReadFileText(dir.File("err"));
    EXPECT_FALSE(FileExists(dir.File("b.dat")));
}

// Below the smallest usable size the screen says so (and q still quits);
// grown again, the page is back.
TEST(LarkspurTerminal, TooSmallSaysSo) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    TmuxSession tmux;
    ASSERT_EQ(
        tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat")), 50, 12)
            .exitStatus,
        0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("The terminal is too small (50 x 12)", screen)) << screen;
    EXPECT_NE(screen.find("60 x 16"), std::string::npos) << screen;
    tmux.Run({"resize-window", "-t", "lark", "-x", "80", "-y", "24"});
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Run({"resize-window", "-t", "lark", "-x", "40", "-y", "10"});
    ASSERT_TRUE(tmux.WaitFor("The terminal is too small", screen)) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

// "Set" against a printer that takes its time, on the real clock: the
// progress box says what is happening, stage by stage; the status line is
// cleared when it starts; keys typed during it are thrown away (no second
// write, no menu afterwards).
TEST(LarkspurTerminal, SetStagesAndKeysTypedMeanwhile) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    // Still restarting at the first probe (5 s), back at the second; the
    // first two reads fail.
    Printer printer({"restart-ms=6500", "ready-ms=200", "read-fail=2"}, dir.File("printer.log"));
    ASSERT_FALSE(printer.address.empty());
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--lang-dir " + kLangDir + " --data " + dir.File("b.dat") + " --printer " +
                                         printer.address),
                         80, 24)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor("Chose \"Optional Buzzer\".", screen)) << screen;
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor("The printer took the settings and restarts; waiting for it...", screen, 30000)) << screen;
    EXPECT_EQ(screen.find("Chose \"Optional Buzzer\"."), std::string::npos) << "the status line is cleared\n" << screen;
    tmux.Keys({"s"});
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("Asking the printer whether it is back...", screen, 30000)) << screen;
    ASSERT_TRUE(tmux.WaitFor("Reading the settings back from the printer...", screen, 30000)) << screen;
    ASSERT_TRUE(tmux.WaitFor("Set: the printer took the settings, and they are stored.", screen, 30000)) << screen;
    EXPECT_NE(screen.find("Shown: what was last written to the printer."), std::string::npos) << screen;
    // Had the keys been kept, a second Set or the menu would show by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screen = tmux.Capture();
    EXPECT_EQ(screen.find("─ Menu ─"), std::string::npos) << "no menu\n" << screen;
    EXPECT_EQ(screen.find("Writing the settings"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Set: the printer took the settings, and they are stored."), std::string::npos) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(Count(ReadFileText(dir.File("printer.log")), "write settings"), 1u)
        << ReadFileText(dir.File("printer.log"));
}

// A refused write and a printer that is not ready: the page's own box
// appears over the page, with no progress bar under it, and once it is
// answered the status line says why in plain words.
TEST(LarkspurTerminal, FailedSetSaysWhy) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    static const struct {
        const char* setting;
        const char* why;
    } cases[] = {
        {"write=refuse", "Set failed: the printer refused the settings. Nothing was stored."},
        {"status=16", "Set failed: the printer is not ready (it reports state 16). Nothing was stored."},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        Printer printer({c.setting}, dir.File("printer.log"));
        ASSERT_FALSE(printer.address.empty());
        // Wide enough for the reason on one line.
        TmuxSession tmux;
        ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat") +
                                             " --printer " + printer.address),
                             100, 30)
                      .exitStatus,
                  0);
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
        tmux.Keys({"s"});
        ASSERT_TRUE(tmux.WaitFor("Failed to change settings.", screen)) << screen;
        EXPECT_EQ(screen.find('%'), std::string::npos) << c.setting << ": no bar under the box\n" << screen;
        tmux.Keys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor(c.why, screen)) << c.setting << "\n" << screen;
        tmux.Keys({"q"});
        EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    }
}

// The folder of the data file goes away while the utility runs: the status
// line names the file and says that the printer did take the settings; q asks
// what to do; retrying fails again, another file keeps the settings, and the
// program then ends normally. Quitting anyway ends with status 3.
TEST(LarkspurTerminal, UnwritableDataFileAsksOnQuit) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    for (bool otherFile : {true, false}) {
        TempFolder dir;
        const std::string folder = dir.File("gone");
        std::filesystem::create_directories(folder);
        const std::string data = folder + "/buzzer.dat";
        const std::string other = dir.File("other.dat");
        const std::string status = dir.File("status");
        TmuxSession tmux;
        ASSERT_EQ(
            tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + data, status), 100, 30)
                .exitStatus,
            0);
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
        std::filesystem::remove_all(folder);
        tmux.Keys({"Down"});
        tmux.Keys({"s"});
        ASSERT_TRUE(tmux.WaitFor("The printer took the settings, but they could not be saved in", screen)) << screen;
        EXPECT_NE(screen.find(data), std::string::npos) << "the message names the data file\n" << screen;
        EXPECT_NE(screen.find("Not saved in the data file!"), std::string::npos) << screen;
        tmux.Keys({"q"});
        ASSERT_TRUE(tmux.WaitFor("Settings not saved", screen)) << screen;
        EXPECT_NE(screen.find("[ Retry ]"), std::string::npos) << screen;
        EXPECT_NE(screen.find("[ Another file... ]"), std::string::npos) << screen;
        EXPECT_NE(screen.find("[ Quit anyway ]"), std::string::npos) << screen;
        tmux.Keys({"r", "Enter"});  // the folder is still gone: asked again
        ASSERT_TRUE(tmux.WaitFor("Settings not saved", screen)) << screen;
        if (otherFile) {
            tmux.Keys({"a", "Enter"});
            ASSERT_TRUE(tmux.WaitFor("Save the settings in:", screen)) << screen;
            tmux.Keys({"C-u"});
            tmux.Type(other);
            tmux.Keys({"Enter"});
            ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
            EXPECT_EQ(ReadFileText(status), "0\n");
            EXPECT_TRUE(FileExists(other));
            ProcessResult check =
                RunProcess(LARKSPUR_PROGRAM,
                           {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", other}, "tree\n");
            EXPECT_NE(check.out.find("1002 Button \"Optional Buzzer\" shown enabled checked"), std::string::npos)
                << check.out;
        } else {
            tmux.Keys({"q", "Enter"});
            ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
            EXPECT_EQ(ReadFileText(status), "3\n");
        }
    }
}

}  // namespace

namespace {

// The digit the menu shows before `label`, for the key that chooses it.
std::string MenuKeyOf(const std::string& screen, const std::string& label) {
    const size_t at = screen.find(label);
    return at == std::string::npos || at < 2 ? std::string() : screen.substr(at - 2, 1);
}

}  // namespace

// A data folder that cannot take a file: the utility starts with the stored
// settings, says in its box that they cannot be saved there and offers
// another file; a file there that is not a data file (an export) is refused
// in words and left alone, and a new file keeps the settings, so the program
// ends normally. In English and German.
TEST(LarkspurTerminal, AFolderThatTakesNoFileOffersAnotherFileAtStart) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    static const struct {
        const char* lang;
        const char* caption;
        const char* otherFile;
        const char* goOn;
        const char* prompt;
        const char* refused;
        const char* savedIn;
        const char* menuItem;
    } cases[] = {
        {"0409", "Settings cannot be saved here", "[ Another file... ]", "[ Continue ]",
         "Save the settings in:", "is not a data file of this utility, so it was not replaced.",
         "The settings are saved in", "Save the settings in another data file..."},
        {"0407", "Einstellungen können hier nicht gespeichert werden", "[ Andere Datei... ]", "[ Weiter ]",
         "Speichern in:", "ist keine Datendatei dieses Programms und wurde daher nicht ersetzt.",
         "Die Einstellungen sind in", "Einstellungen in einer anderen Datendatei speichern..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        TempFolder dir;
        const std::string data = "/proc/larkspur-no-such-folder/buzzer.dat";
        const std::string json = dir.File("export.json");
        WriteFileText(json, "{\"Setting\": {}}\n");
        const std::string other = dir.File("kept.dat");
        const std::string status = dir.File("status");
        TmuxSession tmux;
        ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang " + std::string(c.lang) + " --lang-dir " +
                                                 kLangDir + " --data " + data,
                                             status),
                             120, 36)
                      .exitStatus,
                  0);
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor(c.caption, screen)) << screen;
        EXPECT_NE(screen.find(data), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.otherFile), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.goOn), std::string::npos) << screen;
        tmux.Keys({"a", "Enter"});  // the key chooses the button, Enter presses it
        ASSERT_TRUE(tmux.WaitFor(c.prompt, screen)) << screen;
        tmux.Keys({"C-u"});
        tmux.Type(json);
        tmux.Keys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor(c.refused, screen)) << screen;
        EXPECT_EQ(ReadFileText(json), "{\"Setting\": {}}\n");
        tmux.Keys({"m"});
        ASSERT_TRUE(tmux.WaitFor(c.menuItem, screen)) << screen;
        const std::string key = MenuKeyOf(screen, c.menuItem);
        ASSERT_FALSE(key.empty()) << screen;
        tmux.Keys({key});
        ASSERT_TRUE(tmux.WaitFor(c.prompt, screen)) << screen;
        tmux.Keys({"C-u"});
        tmux.Type(other);
        tmux.Keys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor(c.savedIn, screen)) << screen;
        tmux.Keys({"q"});
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(ReadFileText(status), "0\n");
        EXPECT_TRUE(FileExists(other));
    }
}

namespace {

// Without a data file the status line says where the settings are kept
// (nowhere but in memory) instead of naming a file, and nothing is made on
// disk, also when the person quits.
TEST(LarkspurTerminal, WithoutADataFileTheStartSaysSoAndLeavesNothing) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    const std::string status = dir.File("status");
    TmuxSession tmux;
    // The per-user folders are the test's, so that a data file made by
    // default would be seen.
    const std::string environment = "env HOME=" + dir.File("home") + " XDG_DATA_HOME=" + dir.File("xdg") + " ";
    ASSERT_EQ(tmux.Start(environment + LarkspurCommand("--clock virtual --no-data-file --lang-dir " + kLangDir, status),
                         120, 30)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("No data file (--no-data-file): the plug-in's default settings are shown", screen))
        << screen;
    EXPECT_EQ(screen.find("First run"), std::string::npos) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(status), "0\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "only the status file";
}

}  // namespace
