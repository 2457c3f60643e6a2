// The many-printers mode's pieces that need no process: the list of
// printers, its options, and what one child's result lines mean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fleet/ManyPrinters.h"
#include "host/fleet/PrinterList.h"
#include "host/fleet/PrinterRun.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"

using namespace larkspur;

namespace {

// One list and what becomes of it. badLine chooses how mentions is read, so a case cannot expect
// both a printer and an error.
struct ListCase {
    const char* text;
    size_t badLine;        // 0: taken
    const char* mentions;  // part of the error, or of the first printer's "name address"
};

class PrinterListLines : public testing::TestWithParam<ListCase> {};

TEST_P(PrinterListLines, TakenOrRefusedWithItsLine) {
    const ListCase& c = GetParam();
    const PrinterListResult r = ParsePrinterList(c.text);
    if (c.badLine == 0) {
        ASSERT_TRUE(r.ok) << r.error;
        // Asserted because the next line takes the first printer, which an empty list would not
        // have.
        ASSERT_FALSE(r.printers.empty());
        EXPECT_EQ(r.printers[0].name + " " + r.printers[0].address, c.mentions);
    } else {
        ASSERT_FALSE(r.ok);
        EXPECT_TRUE(r.printers.empty());
        EXPECT_EQ(r.badLine, c.badLine) << r.error;
        // The error has to begin with the line number, so the user can go straight to it; rfind at
        // position 0 tests just the start.
        EXPECT_EQ(r.error.rfind("line " + std::to_string(c.badLine) + ": ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrinterListLines,
    testing::Values(ListCase{"till-1 tcp://127.0.0.1:9100\n", 0, "till-1 tcp://127.0.0.1:9100"},
                    ListCase{"\xEF\xBB\xBF# shop 12\r\n\r\n  front\tsim   # the demo\r\n", 0, "front sim"},
                    ListCase{"a.b_C-9 tcp://[::1]:9100", 0, "a.b_C-9 tcp://[::1]:9100"},
                    ListCase{"a sim\nb tcp://host\n", 2, "port is missing"},
                    ListCase{"a sim\n\n# c\nb tcp://h:0\n", 4, "1 to 65535"},
                    ListCase{"a usb://x\n", 1, "needs 'sim' or 'tcp://HOST:PORT'"},
                    ListCase{"a sim\nb sim\nA sim\n", 3, "used on line 1"},
                    ListCase{"a sim\na tcp://h:1\n", 2, "used on line 1"}, ListCase{"../up sim\n", 1, "only letters"},
                    ListCase{"a/b sim\n", 1, "only letters"}, ListCase{"a\\b sim\n", 1, "only letters"},
                    ListCase{".hidden sim\n", 1, "start with '.'"}, ListCase{"dot. sim\n", 1, "end with '.'"},
                    ListCase{"ok sim\nCON sim\n", 2, "device name"}, ListCase{"com7.dat sim\n", 1, "device name"},
                    ListCase{"Ümlaut sim\n", 1, "only letters"}, ListCase{"lonely\n", 1, "has no address"},
                    ListCase{"a sim extra\n", 1, "3 words"}, ListCase{"a sim\nb\x01 sim\n", 2, "control character"},
                    ListCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa sim\n", 1,
                             "longer than 64"}));

TEST(PrinterList, KeepsEveryPrinterInOrderWithItsLine) {
    // The names are out of alphabetical order on purpose, to show that the list is not sorted.
    // Lines count from 1 and include the comment and the blank one: b is on 2, c on 4 and a on 5.
    // The last line has no line end and is taken all the same.
    const PrinterListResult r = ParsePrinterList("# list\nb sim\n\nc tcp://127.0.0.1:9\na sim");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.printers.size(), 3u);
    EXPECT_EQ(r.printers[0].name, "b");
    EXPECT_EQ(r.printers[0].line, 2u);
    EXPECT_EQ(r.printers[1].address, "tcp://127.0.0.1:9");
    EXPECT_EQ(r.printers[1].line, 4u);
    EXPECT_EQ(r.printers[2].name, "a");
    EXPECT_EQ(r.printers[2].line, 5u);
}

TEST(PrinterList, AListWithoutPrintersIsRefused) {
    // Nothing is wrong with a single line in these texts, so the refusal has to come from the list
    // as a whole and names no line.
    for (const char* text : {"", "\n\n", "# only a comment\n"}) {
        const PrinterListResult r = ParsePrinterList(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find("names no printer"), std::string::npos) << r.error;
    }
}

// --- the options ------------------------------------------------------------

struct OptionCase {
    std::vector<std::string> arguments;
    const char* error;  // nullptr: runs
};

// Shares its name with the plain DefaultsAndValues test; the Table prefix of the instantiated
// cases keeps the two suites apart.
class PrintersOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(PrintersOptions, CheckedTogether) {
    const OptionCase& c = GetParam();
    const OptionsResult r = ParseOptions(c.arguments);
    if (!c.error) {
        ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
        // A command line that is accepted must also land in the right mode, since the options
        // would be of no use in another one.
        EXPECT_EQ(r.options.mode, RunMode::Printers);
    } else {
        ASSERT_EQ(r.outcome, OptionsResult::Outcome::Error);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// 0 and 257 are the values just outside the range for --jobs. --document and --jobs are refused
// without --printers, while --script, --printer and --data are refused beside it: the parent gives
// those to each child itself, as ChildArguments shows. In the last case "--document" stands where
// the list's name belongs and is not taken for it.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintersOptions,
    testing::Values(OptionCase{{"--printers", "l", "--document", "d"}, nullptr},
                    OptionCase{{"--printers=l", "--document=d", "--jobs=1", "--stop-after", "3", "--report", "r"},
                               nullptr},
                    OptionCase{{"--printers", "l"}, "needs --document FILE"},
                    OptionCase{{"--document", "d"}, "--document belongs to --printers"},
                    OptionCase{{"--jobs", "4"}, "--jobs belongs to --printers"},
                    OptionCase{{"--printers", "l", "--document", "d", "--jobs", "0"}, "from 1 to 256"},
                    OptionCase{{"--printers", "l", "--document", "d", "--jobs", "257"}, "from 1 to 256"},
                    OptionCase{{"--printers", "l", "--document", "d", "--stop-after", "0"}, "--stop-after needs"},
                    OptionCase{{"--printers", "l", "--document", "d", "--script"}, "--script does not go with"},
                    OptionCase{{"--printers", "l", "--document", "d", "--printer", "sim"}, "--printer does not go"},
                    OptionCase{{"--printers", "l", "--document", "d", "--data", "x.dat"}, "--data does not go"},
                    OptionCase{{"--printers", "--document", "d"}, "is an option"}));

TEST(PrintersOptions, DefaultsAndValues) {
    OptionsResult r = ParseOptions({"--printers", "l", "--document", "d"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.jobs, 8);
    // 0 means that no limit was given. It cannot be typed, because the table above refuses
    // "--stop-after 0", so the two cannot be confused.
    EXPECT_EQ(r.options.stopAfter, 0);
    EXPECT_TRUE(r.options.dataDir.empty());
    // Each option gets a value different from its default and from the others, so a value stored
    // in the wrong member shows up.
    r = ParseOptions({"--printers", "l", "--document", "d", "--data-dir", "dd", "--jobs", "3", "--stop-after", "2",
                      "--report", "r.json", "--retry", "old.json"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.printerListPath, "l");
    EXPECT_EQ(r.options.documentPath, "d");
    EXPECT_EQ(r.options.dataDir, "dd");
    EXPECT_EQ(r.options.jobs, 3);
    EXPECT_EQ(r.options.stopAfter, 2);
    EXPECT_EQ(r.options.reportPath, "r.json");
    EXPECT_EQ(r.options.retryReportPath, "old.json");
    EXPECT_NE(HelpText().find("--printers LIST"), std::string::npos);
}

// --- one child's lines ------------------------------------------------------

struct ChildCase {
    std::vector<std::string> lines;  // after the import line was sent
    int exitStatus;
    // 0 when the child ended by itself. The cases with a signal pass -1 as the exit status, since
    // such a child has none.
    int signal;
    PrinterOutcome outcome;
    const char* reason;  // part of the reason
    std::vector<std::string> keys;
    bool setSent;  // whether the rest of the script was sent
};

class ChildLines : public testing::TestWithParam<ChildCase> {};

TEST_P(ChildLines, GiveThePrintersOutcome) {
    const ChildCase& c = GetParam();
    // PrinterRun works without a process: the test plays the child, hands over its lines one at a
    // time and collects what would be sent back.
    PrinterRun run({1, "p", "sim"}, "/d/doc.json");
    EXPECT_EQ(run.FirstInput(), "import /d/doc.json\n");
    std::string sent;
    bool closed = false;
    for (const std::string& line : c.lines) {
        std::string input;
        run.TakeLine(line, input, closed);
        // Gathered over all lines, because the test asks only whether "set" was sent, not after
        // which answer.
        sent += input;
    }
    // This guards the printer: a document that was refused must never lead to a Set, so "set" may
    // go out only after a clean import.
    EXPECT_EQ(sent.find("set\n") != std::string::npos, c.setSent) << sent;
    // The input is closed in each case, even where the child crashes before giving a result. So
    // closing does not wait for the line that reports the Set.
    EXPECT_TRUE(closed);
    // Each case gets the same last words, but they show up only where the child's lines gave no
    // better reason, as in the SIGSEGV case.
    const PrinterResult r = run.Finish(c.exitStatus, c.signal, "larkspur: the last words\n", false, 1.5);
    EXPECT_EQ(OutcomeWord(r.outcome), std::string(OutcomeWord(c.outcome))) << r.reason;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(r.keys, c.keys);
    EXPECT_EQ(r.seconds, 1.5);
}

// The 1 at the end is the answer that lets the script go on; the case ending in 0 is refused.
const std::string kImported = "import /d/doc.json: 1";
// A Set that is under way but not finished: none of these lines is a result, so used alone they
// stand for a child that died in the middle.
const std::vector<std::string> kSetLines = {kImported, "read-printer-settings: 1", "call 49 0: 1", "progress: 40"};

// Takes lines by value and appends to that copy, so kSetLines stays the same for the other cases.
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// "set: stored" is not the last word: a later error about saving, or an end by signal 6, still
// makes the outcome not stored. Warnings refuse the document even though the import answered 1,
// and their keys come out with Select first although AutoCutCount was warned about first. Refused
// is kept for faults of the document; a data file that cannot be written is not stored, with no
// keys, even before the import.
INSTANTIATE_TEST_SUITE_P(
    Table, ChildLines,
    testing::Values(
        ChildCase{With(kSetLines, {"set: stored"}), 0, 0, PrinterOutcome::kStored, "", {}, true},
        ChildCase{With(kSetLines, {"set: not stored: the printer refused the settings"}),
                  0,
                  0,
                  PrinterOutcome::kNotStored,
                  "the printer refused the settings",
                  {},
                  true},
        ChildCase{With(kSetLines, {"error: the page is not shown"}),
                  0,
                  0,
                  PrinterOutcome::kNotStored,
                  "the page is not shown",
                  {},
                  true},
        // Stored, but the data file could not keep it: not stored.
        ChildCase{With(kSetLines, {"set: stored", "error: the settings could not be saved in /x: full"}),
                  3,
                  0,
                  PrinterOutcome::kNotStored,
                  "could not be saved",
                  {},
                  true},
        ChildCase{{"error: /d/doc.json: nothing was imported: Setting/Buzzer/ErrorCount: holds number, not text"},
                  0,
                  0,
                  PrinterOutcome::kRefused,
                  "holds number",
                  {"Setting/Buzzer/ErrorCount"},
                  false},
        ChildCase{{"warning: import /d/doc.json: Setting/Buzzer/AutoCutCount: \"X\" is not one of its values",
                   "warning: import /d/doc.json: Setting/Buzzer/Select: \"Y\" is not one of its values", kImported},
                  0,
                  0,
                  PrinterOutcome::kRefused,
                  "is not one of its values",
                  {"Setting/Buzzer/Select", "Setting/Buzzer/AutoCutCount"},
                  false},
        ChildCase{{"import /d/doc.json: 0"}, 0, 0, PrinterOutcome::kRefused, "answered 0", {}, false},
        ChildCase{{"error: the settings cannot be saved in /ro/p.dat: read-only"},
                  0,
                  0,
                  PrinterOutcome::kNotStored,
                  "cannot be saved",
                  {},
                  false},
        // Crashes: what the child left behind says which.
        ChildCase{kSetLines,
                  -1,
                  11,
                  PrinterOutcome::kNotStored,
                  "ended by SIGSEGV before the Set ended: the last words",
                  {},
                  true},
        ChildCase{With(kSetLines, {"set: stored"}), -1, 6, PrinterOutcome::kNotStored, "SIGABRT", {}, true},
        ChildCase{{"closed: the plug-in asked the utility to close"},
                  1,
                  0,
                  PrinterOutcome::kNotStored,
                  "asked the utility to close",
                  {},
                  false}));

TEST(ChildLines, AChildThatStartsNoImportFailsWithItsLastWords) {
    PrinterRun run({1, "p", "sim"}, "/d/doc.json");
    // Finish is called without a single line taken, as when the child gives up at its start. The
    // reason names the stage that was not reached and then quotes the error output without
    // "larkspur: " and without its line end.
    const PrinterResult r = run.Finish(1, 0, "larkspur: the data file /d/p.dat is in use\n", false, 0.2);
    EXPECT_EQ(r.outcome, PrinterOutcome::kNotStored);
    EXPECT_EQ(r.reason, "its process ended with status 1 before the import: the data file /d/p.dat is in use");
}

TEST(ChildLines, AChildPastTheLimitIsReportedSoAndNotWaitedFor) {
    PrinterRun run({1, "p", "sim"}, "/d/doc.json");
    std::string input;
    bool closed = false;
    run.TakeLine(kImported, input, closed);
    // The timeout wins over the signal: the child ended by signal 9, but the reason must speak of
    // the limit.
    const PrinterResult r = run.Finish(-1, 9, "", true, 160);
    EXPECT_EQ(r.outcome, PrinterOutcome::kNotStored);
    // The number is worked out from the limit itself, not from the 160 seconds passed to Finish,
    // so changing the limit does not break this test.
    EXPECT_NE(r.reason.find(std::to_string(PrinterTimeLimitMs() / 1000) + " seconds"), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find("may be restarting"), std::string::npos) << r.reason;
}

TEST(ChildArguments, NameThePrinterAndItsOwnDataFile) {
    LarkspurOptions options;
    // A path that begins with dashes would look like an option if it were passed as a separate
    // argument, and the parser refuses such values. It has to survive the way through the child's
    // parser unchanged.
    options.modulePath = "--odd/module.so";
    const std::vector<std::string> args = ChildArguments(options, {3, "till", "tcp://10.0.0.1:9100"}, "/d/till.dat");
    EXPECT_EQ(args[0], "--script");
    EXPECT_EQ(args[1], "--printer=tcp://10.0.0.1:9100");
    EXPECT_EQ(args[2], "--data=/d/till.dat");
    // The child takes the arguments it is given as the parent meant them.
    const OptionsResult parsed = ParseOptions(args);
    ASSERT_EQ(parsed.outcome, OptionsResult::Outcome::Run) << parsed.error;
    EXPECT_EQ(parsed.options.mode, RunMode::Script);
    EXPECT_EQ(parsed.options.modulePath, "--odd/module.so");
    EXPECT_EQ(parsed.options.dataPath, "/d/till.dat");
    // The port comes out of the address in --printer, which shows that the child understood the
    // address and did not just store it.
    EXPECT_EQ(parsed.options.tcpPort, 9100);
}

// --- the report -------------------------------------------------------------

TEST(Report, RetryTakesEveryPrinterThatDidNotStore) {
    // One result for each outcome of a Set. Only a is stored, so b, c and d are to be tried again,
    // including d, which never had its turn.
    std::vector<PrinterResult> results = {
        {{1, "a", "sim"}, PrinterOutcome::kStored, "", {}, 6},
        {{2, "b", "sim"}, PrinterOutcome::kNotStored, "the printer refused the settings", {}, 6},
        {{3, "c", "sim"}, PrinterOutcome::kRefused, "bad", {"Setting/Buzzer/Select"}, 0.1},
        {{4, "d", "sim"}, PrinterOutcome::kNotStarted, "", {}, 0},
    };
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(NamesToRetry(JsonReport("/d/doc.json", results), names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
    // Valid JSON is not enough: an array is not a report.
    EXPECT_FALSE(NamesToRetry("[1,2]", names, error));
    // An outcome word that is not known refuses the report. Skipping the printer would leave it
    // out of the retry without telling the user. The error counts the printers from 1.
    EXPECT_FALSE(NamesToRetry("{\"printers\": [{\"name\": \"a\", \"outcome\": \"maybe\"}]}", names, error));
    EXPECT_NE(error.find("printer 1"), std::string::npos) << error;
}

TEST(Report, TableAlignsByTerminalCellsInTheProcesssLanguage) {
    // Japanese shows the difference between characters and cells: each of these letters takes two
    // cells in a terminal. The first heading has 5 letters and so 10 cells; with a gap of 2 the
    // next column starts at cell 12, which is why "a" is followed by 11 spaces and "bb" by 10.
    UtilityTexts::SetCurrent(UtilityTexts::Load(platform::Utf8ToUtf16(LARKSPUR_LANG_DIR), 0x0411));
    // 6.04 seconds are shown as 6.0, and a printer that was not started gets a dash instead of a
    // time.
    const std::string table = ResultTable({{{1, "a", "sim"}, PrinterOutcome::kStored, "", {}, 6.04},
                                           {{2, "bb", "tcp://127.0.0.1:9"}, PrinterOutcome::kNotStarted, "", {}, 0}});
    // Reset before the comparison, so that the Japanese texts do not stay on for later tests,
    // whatever the comparison says.
    UtilityTexts::SetCurrent(UtilityTexts());
    EXPECT_EQ(table,
              "プリンター  アドレス           結果      秒   理由\n"
              "a           sim                保存済み  6.0\n"
              "bb          tcp://127.0.0.1:9  未開始    -\n");
}

}  // namespace
