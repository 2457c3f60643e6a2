// The many-printers mode's display and words without a process: the child's
// English reasons and stages worded again in the utility's languages, the
// event lines' one line per stage change, and the live block's size against
// the terminal's. The program's own runs are in FleetLiveProgramTest.cpp.
#include <gtest/gtest.h>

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

// The block as the terminal shows it after the last redraw: what follows the
// last "erase to the end of the screen", each of its lines after an "erase
// line" (the event lines that scroll above it come first, without one).
std::vector<std::string> LastBlock(const std::string& text) {
    const size_t at = text.rfind("\x1b[J");
    std::vector<std::string> block;
    for (const std::string& line : Lines(at == std::string::npos ? text : text.substr(at + 3)))
        if (line.rfind("\x1b[2K", 0) == 0) block.push_back(line.substr(4));
    return block;
}

TEST(FleetDisplay, TheLiveBlockFitsTheTerminalAndCountsWhatEnded) {
    InLanguage japanese(0x0411);
    struct Case {
        int columns, rows;
    };
    for (const Case c : {Case{80, 24}, Case{30, 6}, Case{20, 3}, Case{12, 2}}) {
        g_area = {c.columns, c.rows};
        Captured out;
        auto display = LiveDisplay(out.File(), 10, &AreaNow);
        std::vector<ListedPrinter> printers;
        for (size_t i = 0; i < 8; ++i) {
            printers.push_back({i + 1, "till-" + std::to_string(i), "tcp://127.0.0.1:" + std::to_string(9300 + i)});
            display->Started(i, printers.back());
            display->Stage(i, UiText::kStageRestarting, 45);
        }
        PrinterResult r;
        r.printer = printers[0];
        r.outcome = PrinterOutcome::kNotStored;
        SetReason(r, Wording::Of(UiText::kWhyRefused));
        display->Ended(0, r);
        const std::vector<std::string> block = LastBlock(out.Text());
        const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        ASSERT_FALSE(block.empty()) << where;
        EXPECT_LE(block.size(), static_cast<size_t>(c.rows - 1)) << where;
        for (const std::string& line : block)
            EXPECT_LT(CellWidth(Utf8ToCodePoints(line)), c.columns) << where << ": " << line;
        const UtilityTexts ja = Language(0x0411);
        // The count comes last, cut as the terminal needs.
        const std::string count = ja.Format(UiText::kPrintersLiveCount, {"1", "10", "0", "1"});
        EXPECT_EQ(block.back().substr(0, std::min(block.back().size(), count.size())), CutToCells(count, c.columns - 1))
            << where;
        if (c.rows >= 24) {
            // Room for all seven running, each with its stage, and the bar.
            EXPECT_EQ(block.size(), 8u);
            EXPECT_EQ(block[0], ja.Format(UiText::kPrinterLive, {"till-1", "0", ja.Get(UiText::kStageRestarting)}));
            EXPECT_NE(block.back().find("  [###"), std::string::npos) << block.back();
            EXPECT_NE(block.back().find(".]"), std::string::npos) << block.back();
        } else if (c.rows == 6) {
            // Four rows for seven printers: three and the rest in one line.
            EXPECT_EQ(block.size(), 5u);
            EXPECT_EQ(block[3], CutToCells(ja.Format(UiText::kPrintersLiveMore, {"4"}), c.columns - 1));
        }
        // The event of the printer that ended scrolled above the block.
        EXPECT_NE(out.Text().find("till-0 (tcp://127.0.0.1:9300): " + ja.Get(UiText::kPrinterNotStored)),
                  std::string::npos);
    }
}

TEST(FleetDisplay, CutToCellsCountsWideCharactersAsTwo) {
    EXPECT_EQ(CutToCells("abcdef", 4), "abcd");
    EXPECT_EQ(CutToCells("プリンター", 5), "プリ");
    EXPECT_EQ(CutToCells("aプ", 2), "a");
    EXPECT_EQ(CutToCells("", 3), "");
}

}  // namespace
