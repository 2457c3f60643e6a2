// The many-printers mode's display and words without a process: the child's
// English reasons and stages worded again in the utility's languages, the
// event lines' one line per stage change, and the live block's size against
// the terminal's. The program's own runs are in FleetLiveProgramTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/fleet/FleetDisplay.h"
#include "host/fleet/FleetWords.h"
#include "host/fleet/PrinterRun.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"

namespace {

using namespace larkspur;

UtilityTexts Language(uint32_t id) { return UtilityTexts::Load(platform::Utf8ToUtf16(LARKSPUR_LANG_DIR), id); }

// The process's texts for one test, English again after it.
class InLanguage {
public:
    explicit InLanguage(uint32_t id) { UtilityTexts::SetCurrent(Language(id)); }
    ~InLanguage() { UtilityTexts::SetCurrent(UtilityTexts()); }
};

// What a display writes, read back as text.
class Captured {
public:
    Captured() : file(open_memstream(&buffer, &size)) {}
    ~Captured() {
        if (file) std::fclose(file);
        std::free(buffer);
    }
    std::FILE* File() const { return file; }
    std::string Text() {
        std::fflush(file);
        return std::string(buffer, size);
    }

private:
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* file;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// --- the child's words in the utility's languages ---------------------------

TEST(FleetWords, TheChildsReasonsAreWordedInEachLanguageAndKeepTheirEnglish) {
    const UtilityTexts english;
    struct Case {
        std::string child;   // what the scripted mode wrote after "set: not stored: "
        UiText text;         // the reason it is
        std::string value;   // {1} of that reason, if any
        std::string detail;  // the port's sentence after it, if any
    };
    const std::vector<Case> cases = {
        {english.Get(UiText::kWhyRefused), UiText::kWhyRefused, "", ""},
        {english.Get(UiText::kWhyDidNotComeBack), UiText::kWhyDidNotComeBack, "", ""},
        // Its own words hold a colon: it is not "did not come back" and a detail.
        {english.Get(UiText::kWhyCannotProbe), UiText::kWhyCannotProbe, "", ""},
        {english.Format(UiText::kWhyNotReady, {"7"}), UiText::kWhyNotReady, "7", ""},
        {english.Format(UiText::kWhyCode, {"-3"}), UiText::kWhyCode, "-3", ""},
        {english.Get(UiText::kWhyConnectionLost) + ": the printer at 127.0.0.1:9 closed it: reset",
         UiText::kWhyConnectionLost, "", "the printer at 127.0.0.1:9 closed it: reset"},
        {english.Get(UiText::kWhyUnreachable), UiText::kWhyUnreachable, "", ""},
    };
    for (uint32_t id : {0x0407u, 0x0411u}) {
        const UtilityTexts texts = Language(id);
        for (const Case& c : cases) {
            const Wording w = WordingOfSetReason(c.child);
            EXPECT_EQ(w.English(), c.child) << "the report keeps the child's words";
            std::string expected = texts.Format(c.text, {c.value});
            ASSERT_NE(expected, english.Format(c.text, {c.value})) << "no translation of " << c.child;
            if (!c.detail.empty()) expected = texts.Format(UiText::kWhyDetail, {expected, c.detail});
            EXPECT_EQ(w.In(texts), expected) << c.child;
        }
    }
    // Words no text makes stay as they are, in every language.
    const Wording other = WordingOfSetReason("the settings could not be saved in /x.dat: disk full");
    EXPECT_EQ(other.In(Language(0x0407)), "the settings could not be saved in /x.dat: disk full");
}

TEST(FleetWords, TheChildsStageLinesNameTheStagesOfASet) {
    const UtilityTexts english;
    EXPECT_EQ(StageOfWords(english.Get(UiText::kStageReconnectingReadBack)), UiText::kStageReconnectingReadBack);
    EXPECT_EQ(StageOfWords(english.Get(UiText::kStageFinishing)), UiText::kStageFinishing);
    EXPECT_FALSE(StageOfWords("Reticulating splines..."));
}

TEST(FleetWords, APrintersRunTakesItsStageFromTheValuesAndTheStageLines) {
    PrinterRun run({1, "a", "sim"}, "/d/doc.json");
    std::string input;
    bool close = false;
    EXPECT_EQ(run.Words(), UiText::kPrinterImporting);
    run.TakeLine("import /d/doc.json: 1", input, close);
    ASSERT_TRUE(run.Setting());
    struct Step {
        std::string line;
        UiText words;
    };
    const UtilityTexts english;
    const std::vector<Step> steps = {
        {"progress: 10", UiText::kStageWriting},
        {"progress: 40", UiText::kStageRestarting},
        {"progress: 55", UiText::kStagePolling},
        {"progress: 80", UiText::kStageReadingBack},
        {"stage: " + english.Get(UiText::kStageReconnectingReadBack), UiText::kStageReconnectingReadBack},
        {"stage: no stage at all", UiText::kStageReconnectingReadBack},
        {"progress: 100", UiText::kStageFinishing},
    };
    for (const Step& s : steps) {
        run.TakeLine(s.line, input, close);
        EXPECT_EQ(run.Words(), s.words) << s.line;
    }
    EXPECT_EQ(run.Percent(), 100);
}

// --- the mode's own reasons -------------------------------------------------

TEST(FleetWords, TheModesOwnReasonsAreInTheLanguageAndTheReportInEnglish) {
    InLanguage german(0x0407);
    const UtilityTexts de = Language(0x0407);
    const UtilityTexts en;
    // Past its time limit in the Set: stopped, and the printer may be restarting.
    PrinterRun limited({1, "a", "sim"}, "/d/doc.json", 4000, true);
    std::string input;
    bool close = false;
    limited.TakeLine("import /d/doc.json: 1", input, close);
    PrinterResult late = limited.Finish(-1, 9, "", true, 4.0);
    EXPECT_EQ(late.reason, en.Format(UiText::kWhyMayBeRestarting, {en.Format(UiText::kWhyTimeLimitGiven, {"4"})}));
    EXPECT_EQ(LocalReason(late),
              de.Format(UiText::kWhyMayBeRestarting, {de.Format(UiText::kWhyTimeLimitGiven, {"4"})}));
    // Ended by a signal before the import, with its last line on standard error.
    PrinterRun killed({2, "b", "sim"}, "/d/doc.json");
    PrinterResult dead = killed.Finish(-1, 11, "larkspur: something broke\n", false, 0.5);
    EXPECT_EQ(dead.reason, "its process was ended by SIGSEGV before the import: something broke");
    EXPECT_EQ(LocalReason(dead),
              de.Format(UiText::kWhyDetail,
                        {de.Format(UiText::kWhyBeforeImport, {de.Format(UiText::kWhyEndedBySignal, {"SIGSEGV"})}),
                         "something broke"}));
    // The page's own limit, before the Set.
    PrinterRun slow({3, "c", "sim"}, "/d/doc.json");
    PrinterResult stopped = slow.Finish(-1, 9, "", true, 175);
    EXPECT_EQ(stopped.reason, "no answer within " + std::to_string(PrinterTimeLimitMs() / 1000) +
                                  " seconds, the page's own time limits of a Set; its process was stopped");
    EXPECT_NE(LocalReason(stopped), stopped.reason);
}

// --- the event lines --------------------------------------------------------

TEST(FleetDisplay, EventLinesSayAStageOnceWhenItChangesNotPerValue) {
    Captured out;
    auto display = EventLinesDisplay(out.File(), 2);
    const ListedPrinter a{1, "a", "tcp://127.0.0.1:9"};
    display->Started(0, a);
    display->Stage(0, UiText::kPrinterImporting, 0);
    display->Stage(0, UiText::kStageWriting, 10);
    display->Stage(0, UiText::kStageWriting, 20);
    display->Stage(0, UiText::kStageRestarting, 40);
    display->Stage(0, UiText::kStageRestarting, 45);
    display->Stage(0, UiText::kStageReadingBack, 80);
    PrinterResult r;
    r.printer = a;
    r.outcome = PrinterOutcome::kStored;
    r.seconds = 6;
    display->Ended(0, r);
    const UtilityTexts en;
    const std::string prefix = "a (tcp://127.0.0.1:9): ";
    EXPECT_EQ(Lines(out.Text()), (std::vector<std::string>{
                                     prefix + "started",
                                     prefix + en.Get(UiText::kStageWriting),
                                     prefix + en.Get(UiText::kStageRestarting),
                                     prefix + en.Get(UiText::kStageReadingBack),
                                     prefix + "stored after 6.0 s",
                                 }));
}

// --- the live block ---------------------------------------------------------

TerminalArea g_area;
TerminalArea AreaNow(std::FILE*) { return g_area; }

// A terminal of a size, as far as the live display drives one: text that
// wraps at the last column, line feeds that scroll the top row into the
// history, carriage return, cursor up (never above the screen's top row)
// and down, and erase line. Anything else the display wrote would show as
// text on the screen.
class Terminal {
public:
    Terminal(int columns, int rows) : columns(columns), rows(rows) {}

    void Feed(const std::string& text) {
        const std::u32string in = Utf8ToCodePoints(text);
        for (size_t i = 0; i < in.size(); ++i) {
            const char32_t c = in[i];
            if (c == U'\x1b' && i + 1 < in.size() && in[i + 1] == U'[') {
                size_t end = i + 2;
                int n = 0;
                bool given = false;
                for (; end < in.size() && in[end] >= U'0' && in[end] <= U'9'; ++end, given = true)
                    n = n * 10 + static_cast<int>(in[end] - U'0');
                if (!given) n = 1;
                if (end >= in.size()) break;
                const char32_t final = in[end];
                if (final == U'A') {
                    row = std::max(Top(), row - std::min(row, static_cast<size_t>(n)));
                } else if (final == U'B') {
                    row = std::min(lines.size() - 1, row + static_cast<size_t>(n));
                } else if (final == U'K' && n == 2) {
                    lines[row] = Line{};
                } else {
                    Put(U'?');  // a sequence this terminal does not know shows
                }
                i = end;
            } else if (c == U'\r') {
                column = 0;
            } else if (c == U'\n') {
                // A terminal's line discipline adds the carriage return.
                NextRow(false);
            } else {
                Put(c);
            }
        }
    }
    // Every row since the start, the history first, without the empty row
    // under the block where the cursor waits.
    struct Row {
        std::string text;
        bool wrapped;  // continues the row above, which was full
    };
    std::vector<Row> All() const {
        std::vector<Row> all;
        for (const Line& l : lines) {
            std::u32string text;
            for (char32_t c : l.cells)
                if (c != 0) text += c;
            all.push_back({platform::CodePointsToUtf8(text), l.wrapped});
        }
        while (!all.empty() && all.back().text.empty()) all.pop_back();
        return all;
    }
    // How many rows the screen has above the history's end.
    size_t Top() const { return lines.size() > static_cast<size_t>(rows) ? lines.size() - rows : 0; }

private:
    struct Line {
        std::u32string cells;  // a wide character's second cell is 0
        bool wrapped = false;
    };
    void NextRow(bool wrapped) {
        column = 0;
        if (++row == lines.size()) lines.push_back(Line{});
        if (wrapped) lines[row].wrapped = true;
    }
    void Put(char32_t c) {
        const int width = CellWidth(c);
        if (width == 0) return;
        if (column + width > columns) NextRow(true);
        std::u32string& cells = lines[row].cells;
        if (cells.size() < static_cast<size_t>(column + width)) cells.resize(column + width, U' ');
        cells[column] = c;
        if (width == 2) cells[column + 1] = 0;
        column += width;
    }

    int columns, rows;
    std::vector<Line> lines{Line{}};
    size_t row = 0;
    int column = 0;
};

TEST(FleetDisplay, TheLiveBlockIsRedrawnInPlaceFitsTheTerminalAndCountsWhatEnded) {
    InLanguage japanese(0x0411);
    const UtilityTexts ja = Language(0x0411);
    struct Case {
        int columns, rows;
    };
    for (const Case c : {Case{80, 24}, Case{30, 6}, Case{20, 3}, Case{12, 2}}) {
        g_area = {c.columns, c.rows};
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        Captured out;
        auto display = LiveDisplay(out.File(), 10, &AreaNow);
        std::vector<ListedPrinter> printers;
        for (size_t i = 0; i < 8; ++i) {
            printers.push_back({i + 1, "till-" + std::to_string(i), "tcp://127.0.0.1:" + std::to_string(9300 + i)});
            display->Started(i, printers.back());
            display->Stage(i, UiText::kStageRestarting, 45);
        }
        // Two printers end: each redraws the block under its event line.
        for (size_t i = 0; i < 2; ++i) {
            PrinterResult r;
            r.printer = printers[i];
            r.outcome = PrinterOutcome::kNotStored;
            SetReason(r, Wording::Of(UiText::kWhyRefused));
            display->Ended(i, r);
        }
        Terminal terminal(c.columns, c.rows);
        terminal.Feed(out.Text());
        // The rows as the lines written: a row that wrapped joins the one above.
        struct Written {
            std::string text;
            size_t rows;
            size_t first;  // its first row
        };
        std::vector<Written> all;
        const std::vector<Terminal::Row> rows = terminal.All();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].wrapped && !all.empty()) {
                all.back().text += rows[i].text;
                ++all.back().rows;
            } else {
                all.push_back({rows[i].text, 1, i});
            }
        }

        // The event lines scrolled above, wrapped as long lines do.
        std::vector<size_t> events;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].text.find(" (tcp://127.0.0.1:") != std::string::npos) events.push_back(i);
        ASSERT_EQ(events.size(), 2u) << where << "\n" << out.Text();
        EXPECT_EQ(all[events[0]].text.rfind("till-0 (tcp://127.0.0.1:9300): ", 0), 0u) << where;
        EXPECT_EQ(all[events[1]].text.rfind("till-1 (tcp://127.0.0.1:9301): ", 0), 0u) << where;
        const std::vector<Written> block(all.begin() + static_cast<long>(events.back() + 1), all.end());

        // Drawn once where it stands: no copy of an earlier block is left
        // anywhere, on the screen or in the history.
        const std::string count =
            CutToCells(ja.Format(UiText::kPrintersLiveCount, {"2", "10", "0", "2"}), c.columns - 1);
        size_t counts = 0;
        for (const Written& line : all) counts += line.text.rfind(count.substr(0, 4), 0) == 0;
        EXPECT_EQ(counts, 1u) << where << "\n" << out.Text();
        ASSERT_FALSE(block.empty()) << where;
        EXPECT_LE(block.size(), static_cast<size_t>(c.rows - 1)) << where;
        EXPECT_GE(block.front().first, terminal.Top()) << where << ": the block is on the screen";
        for (const Written& line : block) {
            EXPECT_EQ(line.rows, 1u) << where << ": " << line.text;
            EXPECT_LT(CellWidth(Utf8ToCodePoints(line.text)), c.columns) << where << ": " << line.text;
        }
        // The count comes last, cut as the terminal needs.
        EXPECT_EQ(block.back().text.substr(0, count.size()), count) << where;
        if (c.rows >= 24) {
            // Room for all six running, each with its stage, and the bar.
            ASSERT_EQ(block.size(), 7u) << where;
            EXPECT_EQ(block[0].text,
                      CutToCells(ja.Format(UiText::kPrinterLive, {"till-2", "0", ja.Get(UiText::kStageRestarting)}),
                                 c.columns - 1));
            EXPECT_NE(block.back().text.find("  [###"), std::string::npos) << block.back().text;
            EXPECT_NE(block.back().text.find(".]"), std::string::npos) << block.back().text;
        } else if (c.rows == 6) {
            // Four rows for six printers: three and the rest in one line.
            ASSERT_EQ(block.size(), 5u) << where;
            EXPECT_EQ(block[3].text, CutToCells(ja.Format(UiText::kPrintersLiveMore, {"3"}), c.columns - 1));
        }
    }
}

TEST(FleetDisplay, CutToCellsCountsWideCharactersAsTwo) {
    EXPECT_EQ(CutToCells("abcdef", 4), "abcd");
    EXPECT_EQ(CutToCells("プリンター", 5), "プリ");
    EXPECT_EQ(CutToCells("aプ", 2), "a");
    EXPECT_EQ(CutToCells("", 3), "");
}

}  // namespace

namespace {

using namespace larkspur;

// A check's printers read their settings, and its count tells the same from
// those that differ or were not read.
TEST(FleetDisplay, ACheckShowsItsPrintersReadingAndItsOwnCount) {
    g_area = {100, 10};
    Captured out;
    auto display = LiveDisplay(out.File(), 3, &AreaNow, PrintersAction::kCheck);
    const ListedPrinter a{1, "a", "sim"}, b{2, "b", "sim"};
    display->Started(0, a);
    display->Started(1, b);
    PrinterResult same;
    same.printer = a;
    same.outcome = PrinterOutcome::kSame;
    display->Ended(0, same);
    Terminal terminal(100, 10);
    terminal.Feed(out.Text());
    std::vector<std::string> rows;
    for (const Terminal::Row& row : terminal.All()) rows.push_back(row.text);
    const UtilityTexts en;
    ASSERT_EQ(rows.size(), 3u) << out.Text();
    EXPECT_EQ(rows[1], en.Format(UiText::kPrinterLive, {"b", "0", en.Get(UiText::kPrinterReading)}));
    EXPECT_EQ(rows[2].rfind(en.Format(UiText::kChecksLiveCount, {"1", "3", "1", "0"}), 0), 0u) << rows[2];
}

}  // namespace
