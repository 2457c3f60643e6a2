// The many-printers check without a process: its options, the document
// judged as the import judges it, the comparison, one child's lines and the
// check's table and report.
#include "host/fleet/PrinterCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "host/fleet/ManyPrinters.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "tests/support/TempFolder.h"

namespace larkspur {
namespace {

// --- the options ------------------------------------------------------------

struct CheckOptionCase {
    std::vector<std::string> arguments;
    // Holds a part of the message rather than the whole, because the test looks it up with find.
    // The wording around that part can change without touching the table.
    const char* error;  // nullptr: runs
    // googletest finds this by argument-dependent lookup and uses it to show the parameter.
    // Without it a failing case would be shown as the raw bytes of the struct instead of its
    // command line.
    friend void PrintTo(const CheckOptionCase& c, std::ostream* os) {
        for (const std::string& a : c.arguments) *os << a << ' ';
    }
};

// The plain TEST cases below share this suite name. That works because the instantiated cases run
// as Table/CheckOptions; googletest does not accept two different fixture classes under one suite
// name, so the Table prefix is needed.
class CheckOptions : public testing::TestWithParam<CheckOptionCase> {};

TEST_P(CheckOptions, TakenOrRefused) {
    const CheckOptionCase& c = GetParam();
    const OptionsResult r = ParseOptions(c.arguments);
    if (c.error) {
        ASSERT_EQ(r.outcome, OptionsResult::Outcome::Error);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    } else {
        EXPECT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    }
}

// The cases pair what runs with what is refused. Values may be joined with '=' or follow as the
// next argument, and --check may stand before --printers. A value that itself looks like an option
// is refused, so "--document --check" does not take "--check" as a file name. --no-data-file runs
// with --script alone, but neither beside --data nor in the parent of a many-printers run.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckOptions,
    testing::Values(CheckOptionCase{{"--printers", "l", "--document", "d", "--check"}, nullptr},
                    CheckOptionCase{{"--check", "--printers=l", "--document=d", "--jobs", "2", "--stop-after", "1"},
                                    nullptr},
                    CheckOptionCase{{"--check"}, "--check belongs to --printers"},
                    CheckOptionCase{{"--printers", "l", "--document", "d", "--check=yes"}, "--check takes no value"},
                    CheckOptionCase{{"--printers", "l", "--document", "d", "--check", "--data-dir", "dd"},
                                    "--data-dir does not go with --check"},
                    CheckOptionCase{{"--printers", "l", "--document", "--check"}, "is an option"},
                    CheckOptionCase{{"--script", "--no-data-file"}, nullptr},
                    CheckOptionCase{{"--no-data-file", "--data", "x.dat"}, "--data does not go with --no-data-file"},
                    CheckOptionCase{{"--printers", "l", "--document", "d", "--no-data-file"},
                                    "--no-data-file does not go with --printers"}));

TEST(CheckOptions, SetTheActionAndTheDataKeeping) {
    // Without --check the action is a Set that keeps a data file. These defaults matter because
    // the two modes differ only by that one argument, and a check must never turn into a Set.
    OptionsResult r = ParseOptions({"--printers", "l", "--document", "d"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.printersAction, PrintersAction::kSet);
    EXPECT_EQ(r.options.dataKeeping, DataKeeping::kDataFile);
    r = ParseOptions({"--printers", "l", "--document", "d", "--check"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.printersAction, PrintersAction::kCheck);
    r = ParseOptions({"--script", "--no-data-file"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    EXPECT_EQ(r.options.dataKeeping, DataKeeping::kMemoryOnly);
    EXPECT_NE(HelpText().find("--check"), std::string::npos);
    EXPECT_NE(HelpText().find("--no-data-file"), std::string::npos);
}

// A check's child keeps no data file.
TEST(CheckOptions, AChildWithoutADataFileIsToldSo) {
    // Goes the whole way round: the parent's options give the child's arguments, and the same
    // parser then reads them as the child would. An argument list that merely looks right but that
    // the child would refuse fails here.
    const OptionsResult r = ParseOptions({"--printers", "l", "--document", "d", "--check"});
    ASSERT_EQ(r.outcome, OptionsResult::Outcome::Run) << r.error;
    const std::vector<std::string> args = ChildArguments(r.options, {1, "a", "tcp://127.0.0.1:9"}, "");
    EXPECT_NE(std::find(args.begin(), args.end(), "--no-data-file"), args.end());
    // rfind with position 0 can match only at the start, so this is a starts-with test. --data and
    // --no-data-file exclude each other, and a child given both would end with an option error.
    for (const std::string& arg : args) EXPECT_NE(arg.rfind("--data=", 0), 0u) << arg;
    const OptionsResult child = ParseOptions(args);
    ASSERT_EQ(child.outcome, OptionsResult::Outcome::Run) << child.error;
    EXPECT_EQ(child.options.mode, RunMode::Script);
    EXPECT_EQ(child.options.dataKeeping, DataKeeping::kMemoryOnly);
}

// --- the document -----------------------------------------------------------

const char* const kFullDocument = R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
    "AutoCutPattern": "PatternC", "AutoCutCount": "NotSound", "PulseCommand1Pattern": "PatternA",
    "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternE", "PulseCommand2Count": "OnlyOnce"}}})";

class CheckDocumentTest : public testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the folder is not shared between
    // tests.
    testsupport::TempFolder folder{"checkdoc"};
    // The fixed name matters: the case that is not JSON expects to find doc.json in the problem
    // text.
    std::string Write(const std::string& text) { return folder.Write("doc.json", text).string(); }
};

TEST_F(CheckDocumentTest, AFullDocumentGivesEveryKeyInThePagesOrder) {
    // The keys are the names on the path joined with '/', so Select inside Buzzer inside Setting
    // becomes Setting/Buzzer/Select. The comparison goes by position: a plain nlohmann::json
    // object sorts its names and would put AutoCutCount first, which this test would notice.
    const CheckDocument d = ReadCheckDocument(Write(kFullDocument));
    ASSERT_EQ(d.problem, "");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Setting/Buzzer/Select", "Valid"},
        {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
        {"Setting/Buzzer/AutoCutPattern", "PatternC"},
        {"Setting/Buzzer/AutoCutCount", "NotSound"},
        {"Setting/Buzzer/PulseCommand1Pattern", "PatternA"},
        {"Setting/Buzzer/PulseCommand1Count", "OnlyOnce"},
        {"Setting/Buzzer/PulseCommand2Pattern", "PatternE"},
        {"Setting/Buzzer/PulseCommand2Count", "OnlyOnce"},
    };
    // Asserted before the loop, because the loop indexes d.values with the positions of the
    // expected list and would read past the end of a shorter one.
    ASSERT_EQ(d.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.values[i].key, expected[i].first);
        EXPECT_EQ(d.values[i].value, expected[i].second);
    }
}

// With no buzzer the document needs no other key, and only Select is compared.
TEST_F(CheckDocumentTest, SelectInvalidStandsAlone) {
    const CheckDocument d = ReadCheckDocument(Write(R"({"Setting": {"Buzzer": {"Select": "Invalid"}}})"));
    ASSERT_EQ(d.problem, "");
    ASSERT_EQ(d.values.size(), 1u);
    EXPECT_EQ(d.values[0].key, "Setting/Buzzer/Select");
    EXPECT_EQ(d.values[0].value, "Invalid");
}

// One broken document. Each string in says must appear somewhere in the problem, which lets a case
// ask for both the key and the reason without fixing the sentence between them.
struct RefusedCase {
    const char* name;
    std::string text;
    std::vector<std::string> says;
};

TEST_F(CheckDocumentTest, WhatTheImportRefusesIsRefusedWithTheKeysAndWhy) {
    const std::string full = kFullDocument;
    // Changes the first place where from occurs in a copy of the full document, so each case
    // differs from a good document in one spot. If from no longer occurs, find gives npos and
    // std::string::replace throws, so a stale case fails instead of testing the unchanged
    // document.
    auto replaced = [&full](const std::string& from, const std::string& to) {
        std::string text = full;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The line break in the first pattern picks the key: OnlyOnce stands three times in the
    // document, but only after ErrorCount is it followed by a comma and a line end, so that value
    // becomes the number 5. The zero byte is written as a JSON escape and appears only once the
    // text is parsed; a comparison that stopped at the zero would see a plain PatternE and accept
    // it.
    const std::vector<RefusedCase> cases = {
        {"a number", replaced("\"OnlyOnce\",\n", "5,\n"), {"Setting/Buzzer/ErrorCount", "holds number"}},
        {"an unknown value",
         replaced("\"PatternC\"", "\"PatternZ\""),
         {"Setting/Buzzer/AutoCutPattern", "is not one of its values"}},
        {"a zero byte", replaced("\"PatternE\"", "\"PatternE\\u0000x\""), {"Setting/Buzzer/PulseCommand2Pattern"}},
        {"a key missing",
         replaced("\"AutoCutCount\": \"NotSound\", ", ""),
         {"Setting/Buzzer/AutoCutCount", "not in the document"}},
        {"none of the keys", R"({"Setting": {"Other": {"Select": "Valid"}}})", {"none of the page's settings"}},
        {"not JSON", "{\"Setting\": ", {"doc.json"}},
    };
    for (const RefusedCase& c : cases) {
        const CheckDocument d = ReadCheckDocument(Write(c.text));
        // A refusal gives no values at all, not even those of the keys that were good, so a caller
        // cannot compare against half a document.
        EXPECT_TRUE(d.values.empty()) << c.name;
        for (const std::string& part : c.says)
            EXPECT_NE(d.problem.find(part), std::string::npos) << c.name << ": " << d.problem;
    }
    // A file that was never written takes the same way out as a bad one: a problem that names the
    // path.
    const CheckDocument missing = ReadCheckDocument((folder.Path() / "nothing.json").string());
    EXPECT_NE(missing.problem.find("nothing.json"), std::string::npos) << missing.problem;
}

// --- the comparison ---------------------------------------------------------

TEST(CompareSettings, NamesExactlyTheKeysThatDiffer) {
    // The order here is the order in which differences are expected, whatever order the printer
    // answers in.
    const std::vector<SettingValue> document = {{"Setting/Buzzer/Select", "Valid"},
                                                {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
                                                {"Setting/Buzzer/AutoCutCount", "NotSound"}};
    struct Case {
        std::vector<SettingValue> printer;
        std::vector<std::string> differing;
    };
    // In the third case Select and AutoCutCount differ while ErrorCount between them agrees, so
    // exactly two keys come back, in the document's order. The value 7 is none of the document's
    // words and still counts as an ordinary difference. In the last case the printer gives only
    // Select, and the two keys it lacks are reported as differing.
    const std::vector<Case> cases = {
        {document, {}},
        // The printer's other keys do not matter; its order neither.
        {{{"Setting/Buzzer/AutoCutCount", "NotSound"},
          {"Setting/Buzzer/PulseCommand1Pattern", "PatternD"},
          {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
          {"Setting/Buzzer/Select", "Valid"}},
         {}},
        {{{"Setting/Buzzer/Select", "Invalid"},
          {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
          {"Setting/Buzzer/AutoCutCount", "7"}},
         {"Setting/Buzzer/Select", "Setting/Buzzer/AutoCutCount"}},
        {{{"Setting/Buzzer/Select", "Valid"}}, {"Setting/Buzzer/ErrorCount", "Setting/Buzzer/AutoCutCount"}},
    };
    // Only the keys are compared here; the two values that a difference carries are looked at
    // once, after the loop.
    for (const Case& c : cases) {
        const std::vector<SettingDifference> differences = CompareSettings(document, c.printer);
        std::vector<std::string> keys;
        for (const SettingDifference& d : differences) keys.push_back(d.key);
        EXPECT_EQ(keys, c.differing);
    }
    // Checks which side is which: document must hold what the file says and printer what the
    // printer answered. Swapped, the table and the report would tell the reader the opposite of
    // the truth.
    const std::vector<SettingDifference> one = CompareSettings(document, {{"Setting/Buzzer/Select", "InternalBuzzer"},
                                                                          {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
                                                                          {"Setting/Buzzer/AutoCutCount", "NotSound"}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].document, "Valid");
    EXPECT_EQ(one[0].printer, "InternalBuzzer");
}

// --- one child's lines ------------------------------------------------------

const std::vector<SettingValue> kDocument = {{"Setting/Buzzer/Select", "Valid"},
                                             {"Setting/Buzzer/ErrorCount", "OnlyOnce"}};

struct CheckChildCase {
    const char* name;
    std::vector<std::string> lines;
    int exitStatus;
    // What the child wrote to its error output. The expected reasons show it without the leading
    // "larkspur: ".
    std::string errorText;
    // Passed to Finish on its own, since an exit status of -1 does not say why the child has none.
    bool timedOut;
    PrinterOutcome outcome;
    std::string reasonHas;          // empty: no reason
    std::vector<std::string> keys;  // the differing keys
    friend void PrintTo(const CheckChildCase& c, std::ostream* os) { *os << c.name; }
};

class CheckChildLines : public testing::TestWithParam<CheckChildCase> {};

TEST_P(CheckChildLines, GiveTheOutcome) {
    const CheckChildCase& c = GetParam();
    PrinterCheck check({1, "till", "tcp://127.0.0.1:9"}, kDocument);
    // The whole script of a check is this one line. It changes nothing on the printer, and the
    // loop below makes sure that no later answer leads to more input.
    EXPECT_EQ(check.FirstInput(), "read-printer\n");
    // Lives outside the loop because it is judged after the last line, while input is fresh for
    // each line so that text sent for one line cannot hide behind another.
    bool closed = false;
    for (const std::string& line : c.lines) {
        std::string input;
        check.TakeLine(line, input, closed);
        EXPECT_EQ(input, "") << "a check sends nothing after its read";
    }
    const PrinterResult r = check.Finish(c.exitStatus, 0, c.errorText, c.timedOut, 0.25);
    // Compared as words so that a failure shows "differs" or "not-read" and not the number of an
    // enumerator. The std::string on one side makes this a comparison of text, not of pointers.
    EXPECT_EQ(OutcomeWord(r.outcome), std::string(OutcomeWord(c.outcome))) << c.name;
    if (c.reasonHas.empty())
        EXPECT_EQ(r.reason, "") << c.name;
    else
        EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << r.reason;
    EXPECT_EQ(r.keys, c.keys) << c.name;
    // keys and differences describe the same findings, once as names and once with both values, so
    // they must have the same length. For a printer that was not read both are empty.
    EXPECT_EQ(r.differences.size(), c.keys.size()) << c.name;
    EXPECT_EQ(r.printer.name, "till");
    EXPECT_DOUBLE_EQ(r.seconds, 0.25);
    // Any read-printer line counts as the answer, a failed one too, for nothing more is expected
    // from the child after it. A child that ended early or timed out never gave one, and its input
    // is still open. The test for empty comes first because back() on an empty vector is
    // undefined.
    const bool answered = !c.lines.empty() && c.lines.back().rfind("read-printer: ", 0) == 0;
    EXPECT_EQ(closed, answered) << c.name << ": the child's input is closed once it answered";
}

// Holds one key more than kDocument, AutoCutPattern, so the case "same" also shows that a setting
// the document does not name is left out of the comparison.
const std::vector<std::string> kReadAll = {
    "printer: Setting/Buzzer/Select = Valid",
    "printer: Setting/Buzzer/ErrorCount = OnlyOnce",
    "printer: Setting/Buzzer/AutoCutPattern = PatternD",
    "read-printer: shown, not stored",
};

// A printer counts as read only if its answer came, each of the document's keys has a value and
// the process ended well. So a missing ErrorCount gives not-read here, although CompareSettings
// alone would list it as a difference, and status 139 outweighs a complete answer with equal
// values. For an unreachable printer the reason comes from the earlier error line, which says more
// than the failed read that follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckChildLines,
    testing::Values(
        CheckChildCase{"same", kReadAll, 0, "", false, PrinterOutcome::kSame, "", {}},
        CheckChildCase{"differs",
                       {"printer: Setting/Buzzer/Select = Invalid",
                        "printer: Setting/Buzzer/ErrorCount = ContinueSounds", "read-printer: shown, not stored"},
                       0,
                       "",
                       false,
                       PrinterOutcome::kDiffers,
                       "",
                       {"Setting/Buzzer/Select", "Setting/Buzzer/ErrorCount"}},
        CheckChildCase{"unreachable",
                       {"error: cannot connect to 127.0.0.1:9: Connection refused; the stored settings are shown, and "
                        "set and Play try the printer again",
                        "read-printer: failed: the printer's settings could not be read; the page is as it was"},
                       0,
                       "",
                       false,
                       PrinterOutcome::kNotRead,
                       "the printer cannot be reached: cannot connect to 127.0.0.1:9: Connection refused",
                       {}},
        CheckChildCase{"read refused",
                       {"read-printer: failed: the printer's settings could not be read; the page is as it was"},
                       0,
                       "",
                       false,
                       PrinterOutcome::kNotRead,
                       "the printer's settings could not be read",
                       {}},
        CheckChildCase{"a key missing",
                       {"printer: Setting/Buzzer/Select = Valid", "read-printer: shown, not stored"},
                       0,
                       "",
                       false,
                       PrinterOutcome::kNotRead,
                       "no value for Setting/Buzzer/ErrorCount",
                       {}},
        CheckChildCase{"ended early",
                       {"printer: Setting/Buzzer/Select = Valid"},
                       1,
                       "larkspur: cannot load the plug-in\n",
                       false,
                       PrinterOutcome::kNotRead,
                       "its process ended with status 1 before the read ended: cannot load the plug-in",
                       {}},
        CheckChildCase{"crashed after its answer",
                       kReadAll,
                       139,
                       "",
                       false,
                       PrinterOutcome::kNotRead,
                       "its process ended with status 139",
                       {}},
        CheckChildCase{"timed out", {}, -1, "", true, PrinterOutcome::kNotRead, "no answer within", {}}));

// --- the table and the report -----------------------------------------------

std::vector<PrinterResult> SomeChecks() {
    // One result for each of the four outcomes a check can give, so that each count in the report
    // and in the summary is 1 and a total of 4 can be told from them. The braces fill the printer,
    // the outcome, the reason, the keys and the seconds, in that order.
    PrinterResult same{{1, "a", "tcp://127.0.0.1:1"}, PrinterOutcome::kSame, "", {}, 0.5};
    PrinterResult differs{
        {2, "b", "tcp://127.0.0.1:2"}, PrinterOutcome::kDiffers, "", {"Setting/Buzzer/ErrorCount"}, 0.4};
    // Set by name afterwards, in the order key, document's value, printer's value.
    differs.differences = {{"Setting/Buzzer/ErrorCount", "OnlyOnce", "ContinueSounds"}};
    PrinterResult off{
        {3, "c", "tcp://127.0.0.1:3"}, PrinterOutcome::kNotRead, "the printer cannot be reached", {}, 0.1};
    PrinterResult later{{4, "d", "sim"}, PrinterOutcome::kNotStarted, "", {}, 0};
    return {same, differs, off, later};
}

TEST(CheckReport, HoldsTheOutcomesAndTheDifferencesAndARetryTakesTheOnesNotTheSame) {
    // parse throws on text that is not JSON, and googletest turns the exception into a failure of
    // this test.
    const nlohmann::json r = nlohmann::json::parse(CheckReport("/d/doc.json", SomeChecks()));
    EXPECT_EQ(r["document"], "/d/doc.json");
    EXPECT_EQ(r["action"], "check");
    EXPECT_EQ(r["same"], 1);
    EXPECT_EQ(r["differs"], 1);
    EXPECT_EQ(r["not_read"], 1);
    EXPECT_EQ(r["not_started"], 1);
    // The size is asserted first because indexing a const JSON array past its end is undefined.
    ASSERT_EQ(r["printers"].size(), 4u);
    EXPECT_EQ(r["printers"][0]["outcome"], "same");
    // A printer without differences still has the member, as an empty array, so a reader of the
    // report need not test for its absence.
    EXPECT_EQ(r["printers"][0]["differences"], nlohmann::json::array());
    EXPECT_EQ(r["printers"][1]["outcome"], "differs");
    EXPECT_EQ(r["printers"][1]["keys"], nlohmann::json::array({"Setting/Buzzer/ErrorCount"}));
    EXPECT_EQ(r["printers"][1]["differences"],
              nlohmann::json::parse(
                  R"([{"key": "Setting/Buzzer/ErrorCount", "document": "OnlyOnce", "printer": "ContinueSounds"}])"));
    EXPECT_EQ(r["printers"][2]["outcome"], "not-read");
    EXPECT_EQ(r["printers"][2]["reason"], "the printer cannot be reached");
    EXPECT_EQ(r["printers"][3]["outcome"], "not-started");
    EXPECT_DOUBLE_EQ(r["printers"][1]["seconds"].get<double>(), 0.4);

    std::vector<std::string> names;
    std::string error;
    // Retrying reads the same kind of report that the check writes. Only "same" is settled: b
    // differs, c was not read and d was not started, so these three come back in the report's
    // order.
    ASSERT_TRUE(NamesToRetry(CheckReport("/d/doc.json", SomeChecks()), names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(CheckTable, SaysTheDifferencesInTheProcesssLanguage) {
    struct Case {
        uint32_t language;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {0x0409,
         {"Differences or reason", "same", "differs", "not read",
          "Setting/Buzzer/ErrorCount: document OnlyOnce, printer ContinueSounds",
          "4 printers: 1 same, 1 differ, 1 not read, 1 not started."}},
        {0x0407,
         {"Abweichungen oder Grund", "gleich", "abweichend", "nicht gelesen",
          "Setting/Buzzer/ErrorCount: Dokument OnlyOnce, Drucker ContinueSounds",
          "4 Drucker: 1 gleich, 1 abweichend, 1 nicht gelesen, 1 nicht begonnen."}},
        {0x0411,
         {"相違点または理由", "一致", "相違あり", "未読み取り",
          "Setting/Buzzer/ErrorCount: 文書 OnlyOnce、プリンター ContinueSounds",
          "プリンター 4 台: 一致 1、相違あり 1、未読み取り 1、未開始 1。"}},
    };
    for (const Case& c : cases) {
        // The texts are one setting for the whole process, so each case replaces them before
        // building its table. The language number picks the set: 0x0407 gives the German texts and
        // 0x0411 the Japanese ones.
        UtilityTexts::SetCurrent(UtilityTexts::Load(platform::Utf8ToUtf16(LARKSPUR_LANG_DIR), c.language));
        // Table and summary are searched as one string, so a case can list parts of either without
        // saying where they stand.
        const std::string text = ResultTable(SomeChecks(), PrintersAction::kCheck) + CheckSummary(SomeChecks());
        for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // Back to English for the last check and for tests that run later in this process. The search
    // there is case-sensitive: "Reason" does not match the check's own heading "Differences or
    // reason", so it proves that the heading changed with the action.
    UtilityTexts::SetCurrent(UtilityTexts::Load(platform::Utf8ToUtf16(LARKSPUR_LANG_DIR), 0x0409));
    // A Set's table keeps its own last heading.
    EXPECT_NE(ResultTable(SomeChecks()).find("Reason"), std::string::npos);
}

}  // namespace
}  // namespace larkspur
