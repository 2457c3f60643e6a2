// The many-printers mode's display and words through the built program: the
// live block in a real terminal (tmux), redrawn in place while printers run
// on the real clock; the stage lines without a terminal; and the table, the
// event lines and the report's reasons in German and Japanese for a printer
// that refuses, one that never comes back, one that cannot be reached, one
// past the time limit and the printers a stopped rollout never started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/fleet/PrinterRun.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "tests/fleet/FleetFixture.h"
#include "tests/utility/TmuxSession.h"

namespace {

using larkspur::UiText;
using larkspur::UtilityTexts;

UtilityTexts Language(uint32_t id) { return UtilityTexts::Load(platform::Utf8ToUtf16(LARKSPUR_LANG_DIR), id); }

int Cells(const std::string& line) { return larkspur::CellWidth(larkspur::Utf8ToCodePoints(line)); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool TmuxAvailable() { return ::access(TMUX_PROGRAM, X_OK) == 0; }

class FleetLive : public ManyPrintersProgram {
protected:
    // The mode in a tmux terminal of `columns` x `rows`; the pane stays after
    // it ends, so that its last screen can be read, and its exit status goes
    // to a file.
    void StartInTerminal(TmuxSession& tmux, const std::string& environment, const std::string& arguments, int columns,
                         int rows) {
        std::string command = "env LANG=C.UTF-8 TERM=xterm-256color " + environment + " " +
                              std::string(LARKSPUR_PROGRAM) + " --printers " + list + " --document " + document +
                              " --data-dir " + dataDir + " --report " + report + " --lang-dir " + LARKSPUR_LANG_DIR +
                              " " + arguments;
        command = "sh -c '" + command + "; echo $? > " + status + "; sleep 60'";
        ASSERT_EQ(tmux.Start(command, columns, rows).exitStatus, 0);
    }
    // The screen with wrapped lines joined, so that a line the program wrote
    // wider than the terminal shows as one line longer than it.
    static std::string Screen(TmuxSession& tmux) { return tmux.Run({"capture-pane", "-p", "-J", "-t", "lark"}).out; }
    bool Ended() const { return FileExists(status) && !ReadFileText(status).empty(); }
    // The screens seen until the mode ended (real time; at most `seconds`).
    std::vector<std::string> Watch(TmuxSession& tmux, int seconds) {
        std::vector<std::string> screens;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!Ended() && std::chrono::steady_clock::now() < end) {
            screens.push_back(Screen(tmux));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The program wrote its last lines before its status.
        screens.push_back(Screen(tmux));
        return screens;
    }

    std::string status = folder.File("status");
};

TEST_F(FleetLive, ATerminalShowsEachRunningPrinterWithItsStageTheCountAndTheBarRedrawnInPlace) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // The children run on the real clock: each Set waits the page's five
    // seconds for the restart, long enough to be seen in its stages. Three
    // run at once in a terminal of four rows, which has room for one of
    // them, the line for the others and the count.
    Simulator a(folder, "a", {});
    Simulator b(folder, "b", {});
    Simulator c(folder, "c", {});
    Simulator refusing(folder, "r", {"write=refuse"});
    WriteFileText(
        list, "a " + a.Address() + "\nb " + b.Address() + "\nc " + c.Address() + "\nr " + refusing.Address() + "\n");
    constexpr int kColumns = 64, kRows = 4;
    TmuxSession tmux;
    StartInTerminal(tmux, "", "--jobs 3", kColumns, kRows);
    const std::vector<std::string> screens = Watch(tmux, 40);
    ASSERT_TRUE(Ended()) << screens.back();
    EXPECT_EQ(ReadFileText(status), "1\n") << screens.back();

    const UtilityTexts en;
    const std::regex live(R"(^([abcr]) \(\d+ s\): (.*)$)");
    const std::regex more(R"(^\.\.\. and (\d) more running$)");
    const std::regex count(R"(^(\d)/4 done: (\d) stored, (\d) failed(  \[([#.]+)\])?$)");
    bool sawRestarting = false, sawMore = false, sawBarAhead = false;
    std::map<std::string, int> livePrinters;  // how many screens showed each
    for (const std::string& screen : screens) {
        int counts = 0, blockLines = 0;
        for (const std::string& row : SplitLines(screen)) {
            std::smatch m;
            if (std::regex_match(row, m, live)) {
                ++blockLines;
                ++livePrinters[m[1]];
                EXPECT_LT(Cells(row), kColumns) << "a live line wider than the terminal:\n" << screen;
                // The stage in words, cut to the terminal's columns.
                if (en.Get(UiText::kStageRestarting).rfind(m[2].str(), 0) == 0 && m[2].length() > 20)
                    sawRestarting = true;
            } else if (std::regex_match(row, m, more)) {
                ++blockLines;
                sawMore = sawMore || m[1] == "2";
            } else if (std::regex_match(row, m, count)) {
                ++blockLines;
                ++counts;
                EXPECT_LT(Cells(row), kColumns) << screen;
                ASSERT_TRUE(m[4].matched) << "the count has its bar: " << row;
                // Before any printer ended, the bar shows how far their Sets are.
                if (m[1] == "0" && m[5].str().find('#') != std::string::npos) sawBarAhead = true;
            }
        }
        // Redrawn in place: one block, never a second one under the first,
        // and a row left for the cursor.
        EXPECT_LE(counts, 1) << screen;
        EXPECT_LE(blockLines, kRows - 1) << screen;
    }
    EXPECT_TRUE(sawRestarting) << screens[screens.size() / 2];
    EXPECT_TRUE(sawMore) << screens[screens.size() / 2];
    EXPECT_TRUE(sawBarAhead) << screens[screens.size() / 2];
    EXPECT_GT(livePrinters["a"], 0);

    // At the end the block is gone: the ended printers' lines scrolled above
    // the table, and no block ever scrolled off the top.
    const std::string all = tmux.Run({"capture-pane", "-p", "-J", "-S", "-", "-t", "lark"}).out;
    EXPECT_EQ(all.find("/4 done:"), std::string::npos) << all;
    EXPECT_EQ(all.find("more running"), std::string::npos) << all;
    const size_t refused = all.find("r (" + refusing.Address() + "): not stored after ");
    const size_t stored = all.find("a (" + a.Address() + "): stored after ");
    const size_t table = all.find("Printer  Address");
    ASSERT_NE(refused, std::string::npos) << all;
    ASSERT_NE(stored, std::string::npos) << all;
    ASSERT_NE(table, std::string::npos) << all;
    EXPECT_LT(refused, table) << all;
    EXPECT_LT(stored, table) << all;
    EXPECT_NE(all.find("4 printers: 3 stored, 1 failed, 0 not started."), std::string::npos) << all;
    EXPECT_EQ(all.find("): started"), std::string::npos) << "a terminal shows no start lines:\n" << all;
    EXPECT_EQ(a.Writes(), 1u);
    EXPECT_EQ(b.Writes(), 1u);
    EXPECT_EQ(c.Writes(), 1u);
}

TEST_F(FleetLive, ADumbTerminalOrDisplayLinesGetsTheEventLines) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    Simulator refusing(folder, "r", {"write=refuse"});
    WriteFileText(list, "r " + refusing.Address() + "\n");
    struct Case {
        std::string environment, arguments;
    };
    for (const Case& c : {Case{"TERM=dumb", "--clock virtual"}, Case{"", "--clock virtual --display lines"}}) {
        std::remove(status.c_str());
        TmuxSession tmux;
        StartInTerminal(tmux, c.environment, c.arguments, 100, 20);
        const std::string last = Watch(tmux, 20).back();
        ASSERT_TRUE(Ended()) << last;
        EXPECT_NE(last.find("r (" + refusing.Address() + "): started"), std::string::npos) << c.arguments << last;
        EXPECT_EQ(last.find("/1 done:"), std::string::npos) << c.arguments << last;
    }
}

// Without a terminal: a line per event, and one when a printer's stage
// changes, never two in a row with the same words.
TEST_F(ManyPrintersProgram, WithoutATerminalEachStageChangeIsOneLine) {
    Simulator good(folder, "good", {});
    Simulator refusing(folder, "refusing", {"write=refuse"});
    WriteFileText(list, "good " + good.Address() + "\nrefusing " + refusing.Address() + "\n");
    const ProcessResult result = Run();
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "no terminal, no escapes";

    const UtilityTexts en;
    std::vector<UiText> stages = {UiText::kPrinterImporting, UiText::kStageWriting,
                                  UiText::kStageRestarting,  UiText::kStagePolling,
                                  UiText::kStageReadingBack, UiText::kStageReconnectingReadBack,
                                  UiText::kStageFinishing};
    std::map<std::string, std::vector<std::string>> seen;  // printer: its stage lines' words
    for (const std::string& line : result.OutLines()) {
        for (const Simulator* s : {&good, &refusing}) {
            const std::string name = s == &good ? "good" : "refusing";
            const std::string prefix = name + " (" + s->Address() + "): ";
            if (line.rfind(prefix, 0) != 0) continue;
            const std::string words = line.substr(prefix.size());
            for (UiText stage : stages)
                if (words == en.Get(stage)) seen[name].push_back(words);
        }
    }
    for (const auto& [name, words] : seen)
        for (size_t i = 1; i < words.size(); ++i) EXPECT_NE(words[i], words[i - 1]) << name << "\n" << result.out;
    // The stored printer went through the restart and the read-back.
    const auto& good_ = seen["good"];
    EXPECT_NE(std::find(good_.begin(), good_.end(), en.Get(UiText::kStageRestarting)), good_.end()) << result.out;
    EXPECT_NE(std::find(good_.begin(), good_.end(), en.Get(UiText::kStageReadingBack)), good_.end()) << result.out;
    EXPECT_EQ(result.out.find("progress"), std::string::npos) << result.out;
}

// The table, the event lines and the summary in the utility's language; the
// report's reasons in English.
TEST_F(ManyPrintersProgram, TheReasonsAreInTheLanguageAndTheReportKeepsTheEnglish) {
    const UtilityTexts en;
    for (const auto& [tag, id] : std::vector<std::pair<std::string, uint32_t>>{{"de", 0x0407}, {"ja", 0x0411}}) {
        // Printers of their own for each language: one that never came back
        // stays away.
        Simulator refusing(folder, tag + "-refusing", {"write=refuse"});
        Simulator gone(folder, tag + "-gone", {"restart=never"});
        Simulator later(folder, tag + "-later", {});
        const ClosedPort closed;
        ASSERT_FALSE(closed.port.empty());
        const std::string unreachable = closed.Address();
        // Past its limit in the restart wait: a real-clock Set waits five seconds.
        Simulator slow(folder, tag + "-slow", {});
        const UtilityTexts texts = Language(id);
        auto Row = [](const ProcessResult& r, const std::string& name) { return ManyPrintersProgram::Row(r, name); };
        WriteFileText(list, "unreachable " + unreachable + "\nrefusing " + refusing.Address() + "\ngone " +
                                gone.Address() + "\nlater " + later.Address() + "\n");
        const ProcessResult result = Run({"--lang", tag, "--jobs", "1", "--stop-after", "3"});
        EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
        struct Expected {
            std::string name;
            UiText outcome;
            std::string local, english;
        };
        const std::vector<Expected> expected = {
            {"unreachable", UiText::kPrinterNotStored, texts.Get(UiText::kWhyUnreachable),
             en.Get(UiText::kWhyUnreachable)},
            {"refusing", UiText::kPrinterNotStored, texts.Get(UiText::kWhyRefused), en.Get(UiText::kWhyRefused)},
            {"gone", UiText::kPrinterNotStored, texts.Get(UiText::kWhyDidNotComeBack),
             en.Get(UiText::kWhyDidNotComeBack)},
            {"later", UiText::kPrinterNotStarted, texts.Format(UiText::kWhyStoppedAfter, {"3", "3"}),
             en.Format(UiText::kWhyStoppedAfter, {"3", "3"})},
        };
        const nlohmann::json r = Report();
        for (const Expected& e : expected) {
            ASSERT_NE(e.local, e.english) << tag << ": no translation for " << e.name;
            const std::string row = Row(result, e.name);
            EXPECT_NE(row.find(texts.Get(e.outcome)), std::string::npos) << tag << "\n" << result.out;
            EXPECT_NE(row.find(e.local), std::string::npos) << tag << "\n" << result.out;
            EXPECT_EQ(Entry(r, e.name)["reason"], e.english) << tag;
        }
        // The event line of a printer that ended says it in the language too.
        EXPECT_NE(result.out.find("refusing (" + refusing.Address() + "): " + texts.Get(UiText::kPrinterNotStored)),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(texts.Format(UiText::kPrintersSummary, {"4", "0", "3", "1"})), std::string::npos)
            << result.out;
        EXPECT_EQ(later.Count("open"), 0u) << later.Log();

        WriteFileText(list, "slow " + slow.Address() + "\n");
        const ProcessResult limited = Run({"--lang", tag, "--clock", "real", "--time-limit", "1"});
        // Stopped in its restart wait: the read-back never came.
        EXPECT_EQ(slow.Writes(), 1u) << slow.Log();
        EXPECT_EQ(slow.Count("read settings"), 0u) << slow.Log();
        EXPECT_EQ(limited.exitStatus, 1) << limited.out << limited.err;
        const std::string local =
            texts.Format(UiText::kWhyMayBeRestarting, {texts.Format(UiText::kWhyTimeLimitGiven, {"1"})});
        EXPECT_NE(Row(limited, "slow").find(local), std::string::npos) << limited.out;
        EXPECT_EQ(Entry(Report(), "slow")["reason"],
                  "no answer within 1 seconds (--time-limit); its process was stopped (the printer may be restarting)");
    }
}

TEST_F(ManyPrintersProgram, ATimeLimitBeyondThePagesOwnIsRefusedBeforeAnythingStarts) {
    Simulator a(folder, "a", {});
    WriteFileText(list, "a " + a.Address() + "\n");
    const int64_t most = larkspur::PrinterTimeLimitMs() / 1000;
    const ProcessResult beyond = Run({"--time-limit", std::to_string(most + 1)});
    EXPECT_EQ(beyond.exitStatus, 2) << beyond.out << beyond.err;
    EXPECT_NE(beyond.err.find("--time-limit needs at most " + std::to_string(most) + " seconds"), std::string::npos)
        << beyond.err;
    EXPECT_EQ(a.Count("open"), 0u) << a.Log();
    EXPECT_FALSE(FileExists(dataDir));
}

}  // namespace

namespace {

// A check's reasons too: a printer that cannot be reached is not read, said
// in the language in the table, in English in the report.
TEST_F(ManyPrintersProgram, ACheckSaysWhyAPrinterWasNotReadInTheLanguage) {
    const ClosedPort closed;
    ASSERT_FALSE(closed.port.empty());
    WriteFileText(list, "off " + closed.Address() + "\n");
    const UtilityTexts en;
    for (const auto& [tag, id] : std::vector<std::pair<std::string, uint32_t>>{{"de", 0x0407}, {"ja", 0x0411}}) {
        const UtilityTexts texts = Language(id);
        const ProcessResult result =
            RunProcess(LARKSPUR_PROGRAM,
                       {"--printers", list, "--document", document, "--check", "--report", report, "--clock", "virtual",
                        "--lang-dir", LARKSPUR_LANG_DIR, "--lang", tag},
                       "", 60000);
        EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
        const std::string row = Row(result, "off");
        // The port's own sentence after the words stays as the port said it.
        const std::string local = texts.Format(UiText::kWhyReadUnreachable, {""});
        ASSERT_NE(local, en.Format(UiText::kWhyReadUnreachable, {""})) << tag;
        EXPECT_NE(row.find(texts.Get(UiText::kPrinterNotRead)), std::string::npos) << tag << "\n" << result.out;
        EXPECT_NE(row.find(local), std::string::npos) << tag << "\n" << result.out;
        const std::string reason = Entry(Report(), "off")["reason"];
        EXPECT_EQ(reason.rfind(en.Format(UiText::kWhyReadUnreachable, {""}), 0), 0u) << reason;
    }
}

}  // namespace
