// The many-printers check (--check) through the built program, against
// printer-sim processes on loopback: what it says of each printer is held to
// what that printer was set to, and to its own --verbose log, which shows
// the check's read and no write; no data file is made or changed.
//
// The printers are given their settings by a Set of the mode itself (with a
// document of their own) before they are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/fleet/FleetFixture.h"

namespace {

// The document the fixture writes, and another that differs from it in two keys.
const char* const kOtherDocument = R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "ContinueSounds",
    "AutoCutPattern": "PatternA", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternD",
    "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})";

class FleetCheckProgram : public ManyPrintersProgram {
protected:
    // A folder for the per-user data, so that the test sees whatever a run
    // would make there.
    std::string home = folder.File("home");
    std::string xdg = folder.File("xdg");

    ProcessResult Check(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--printers", list,         "--document",     document,
                                         "--check",    "--report",   report,           "--clock",
                                         "virtual",    "--lang-dir", LARKSPUR_LANG_DIR};
        args.insert(args.end(), more.begin(), more.end());
        return RunProcess(LARKSPUR_PROGRAM, args, "", 60000, {"HOME=" + home, "XDG_DATA_HOME=" + xdg});
    }

    // Sets each printer of `printers` (name and simulator) to `text` with
    // the mode's own Set, each keeping its data file in dataDir.
    void SetTo(const std::string& text, const std::vector<std::pair<std::string, const Simulator*>>& printers) {
        const std::string setList = folder.File("set.txt");
        const std::string setDocument = folder.File("set.json");
        std::string lines;
        for (const auto& [name, sim] : printers) lines += name + " " + sim->Address() + "\n";
        WriteFileText(setList, lines);
        WriteFileText(setDocument, text);
        const ProcessResult set = RunProcess(LARKSPUR_PROGRAM,
                                             {"--printers", setList, "--document", setDocument, "--data-dir", dataDir,
                                              "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR},
                                             "", 60000);
        ASSERT_EQ(set.exitStatus, 0) << set.out << set.err;
    }

    // Every file under `root` with its bytes and its modification time.
    static std::map<std::string, std::string> Files(const std::string& root) {
        std::map<std::string, std::string> files;
        std::error_code error;
        if (!std::filesystem::exists(root, error)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string path = entry.path().string();
            files[path] = ReadFileText(path) + "@" +
                          std::to_string(std::filesystem::last_write_time(entry.path()).time_since_epoch().count());
        }
        return files;
    }

    static std::vector<std::string> Keys(const nlohmann::json& entry) {
        std::vector<std::string> keys;
        for (const auto& d : entry["differences"]) keys.push_back(d["key"]);
        return keys;
    }
};

TEST_F(FleetCheckProgram, NamesExactlyTheDifferingKeysOfEachPrinterAndWritesNothing) {
    Simulator equal(folder, "equal", {});
    Simulator other(folder, "other", {});
    Simulator fresh(folder, "fresh", {});
    // Answers its next reads with a failure.
    Simulator failing(folder, "failing", {"read-fail=3"});
    ASSERT_FALSE(failing.port.empty());
    ASSERT_FALSE(equal.port.empty());
    ASSERT_FALSE(other.port.empty());
    ASSERT_FALSE(fresh.port.empty());
    SetTo(ReadFileText(document), {{"equal", &equal}});
    SetTo(kOtherDocument, {{"other", &other}});
    // A port nobody listens on.
    const ClosedPort closed;
    ASSERT_FALSE(closed.port.empty());
    const std::string offAddress = closed.Address();
    WriteFileText(list, "equal " + equal.Address() + "\nother " + other.Address() + "\nfresh " + fresh.Address() +
                            "\noff " + offAddress + "\nfailing " + failing.Address() + "\n");
    const auto dataBefore = Files(dataDir);
    ASSERT_EQ(dataBefore.size(), 4u) << "equal.dat, other.dat and their locks";
    const size_t reads[] = {equal.Count("read settings"), other.Count("read settings"), fresh.Count("read settings")};

    const ProcessResult result = Check({"--jobs", "5"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;

    // Each printer was read once more and written never by the check.
    EXPECT_EQ(equal.Count("read settings"), reads[0] + 1) << equal.Log();
    EXPECT_EQ(other.Count("read settings"), reads[1] + 1) << other.Log();
    EXPECT_EQ(fresh.Count("read settings"), reads[2] + 1) << fresh.Log();
    EXPECT_EQ(equal.Writes(), 1u) << equal.Log();
    EXPECT_EQ(other.Writes(), 1u) << other.Log();
    EXPECT_EQ(fresh.Writes(), 0u) << fresh.Log();
    EXPECT_EQ(fresh.Count("test"), 0u) << fresh.Log();
    EXPECT_EQ(failing.Count("read settings"), 1u) << failing.Log();
    EXPECT_EQ(failing.Writes(), 0u) << failing.Log();
    // No data file was made or changed, here or in the per-user folder.
    EXPECT_EQ(Files(dataDir), dataBefore);
    EXPECT_FALSE(FileExists(xdg));
    EXPECT_FALSE(FileExists(home));

    const nlohmann::json r = Report();
    EXPECT_EQ(r["action"], "check");
    EXPECT_EQ(r["same"], 1);
    EXPECT_EQ(r["differs"], 2);
    EXPECT_EQ(r["not_read"], 2);
    EXPECT_EQ(r["not_started"], 0);
    EXPECT_EQ(Entry(r, "equal")["outcome"], "same");
    EXPECT_EQ(Entry(r, "equal")["differences"], nlohmann::json::array());
    EXPECT_EQ(Entry(r, "other")["outcome"], "differs");
    EXPECT_EQ(Entry(r, "other")["differences"], nlohmann::json::parse(R"([
        {"key": "Setting/Buzzer/ErrorCount", "document": "OnlyOnce", "printer": "ContinueSounds"},
        {"key": "Setting/Buzzer/PulseCommand1Pattern", "document": "PatternA", "printer": "PatternD"}])"));
    EXPECT_EQ(Entry(r, "other")["keys"],
              nlohmann::json::array({"Setting/Buzzer/ErrorCount", "Setting/Buzzer/PulseCommand1Pattern"}));
    // A printer never set holds the page's defaults: no buzzer, errors sounding on.
    EXPECT_EQ(Entry(r, "fresh")["outcome"], "differs");
    EXPECT_EQ(Keys(Entry(r, "fresh")),
              (std::vector<std::string>{"Setting/Buzzer/Select", "Setting/Buzzer/ErrorCount"}));
    EXPECT_EQ(Entry(r, "failing")["outcome"], "not-read");
    EXPECT_EQ(Entry(r, "failing")["reason"], "the printer's settings could not be read");
    EXPECT_EQ(Entry(r, "off")["outcome"], "not-read");
    EXPECT_NE(Entry(r, "off")["reason"].get<std::string>().find("cannot be reached"), std::string::npos)
        << Entry(r, "off")["reason"];

    // The table says the same.
    EXPECT_NE(result.out.find("Differences or reason"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "equal").find(" same "), std::string::npos) << result.out;
    EXPECT_EQ(Row(result, "equal").find("Setting/"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "other").find("differs"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "other")
                  .find("Setting/Buzzer/ErrorCount: document OnlyOnce, printer ContinueSounds; "
                        "Setting/Buzzer/PulseCommand1Pattern: document PatternA, printer PatternD"),
              std::string::npos)
        << result.out;
    EXPECT_NE(Row(result, "off").find("not read"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("5 printers: 1 same, 2 differ, 2 not read, 0 not started."), std::string::npos)
        << result.out;
}

TEST_F(FleetCheckProgram, ExitsZeroWhenNoPrinterDiffersAndARetryTakesOnlyTheOthers) {
    Simulator a(folder, "a", {});
    Simulator b(folder, "b", {});
    Simulator c(folder, "c", {});
    SetTo(ReadFileText(document), {{"a", &a}, {"b", &b}});
    WriteFileText(list, "a " + a.Address() + "\nb " + b.Address() + "\n");
    ProcessResult result = Check();
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("2 printers: 2 same, 0 differ, 0 not read, 0 not started."), std::string::npos)
        << result.out;

    // c differs; a retry of this report checks c alone, and a Set retrying
    // it sets c alone, after which c is the same.
    WriteFileText(list, "a " + a.Address() + "\nb " + b.Address() + "\nc " + c.Address() + "\n");
    result = Check();
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(Entry(Report(), "c")["outcome"], "differs");
    const std::string first = folder.File("first.json");
    std::filesystem::rename(report, first);
    const size_t readsOfA = a.Count("read settings");
    result = Check({"--retry", first});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(Report()["printers"].size(), 1u) << ReadFileText(report);
    EXPECT_EQ(a.Count("read settings"), readsOfA) << "a printer that was the same is not read again";

    const ProcessResult set = RunProcess(LARKSPUR_PROGRAM,
                                         {"--printers", list, "--document", document, "--data-dir", dataDir, "--retry",
                                          first, "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR},
                                         "", 60000);
    EXPECT_EQ(set.exitStatus, 0) << set.out << set.err;
    EXPECT_EQ(c.Writes(), 1u);
    EXPECT_EQ(a.Writes(), 1u);
    EXPECT_EQ(b.Writes(), 1u);
    result = Check();
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("3 printers: 3 same"), std::string::npos) << result.out;
}

TEST_F(FleetCheckProgram, StopAfterAndJobsApplyAsForTheSet) {
    Simulator first(folder, "first", {});
    Simulator second(folder, "second", {});
    Simulator third(folder, "third", {});
    WriteFileText(list,
                  "first " + first.Address() + "\nsecond " + second.Address() + "\nthird " + third.Address() + "\n");
    // Three fresh printers differ from the document; after one, no other is read.
    const ProcessResult result = Check({"--jobs", "1", "--stop-after", "1"});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(first.Count("read settings"), 1u) << first.Log();
    EXPECT_EQ(second.Count("open"), 0u) << second.Log();
    EXPECT_EQ(third.Count("open"), 0u) << third.Log();
    const nlohmann::json r = Report();
    EXPECT_EQ(Entry(r, "first")["outcome"], "differs");
    EXPECT_EQ(Entry(r, "second")["outcome"], "not-started");
    EXPECT_EQ(Entry(r, "third")["outcome"], "not-started");
    EXPECT_NE(result.out.find("1 printers differ or were not read (--stop-after 1): no further printer is read."),
              std::string::npos)
        << result.out;
}

// Refused once, before any printer is read, in the import's own words.
TEST_F(FleetCheckProgram, ADocumentWithAWrongKeyIsRefusedBeforeAnyPrinterIsRead) {
    Simulator a(folder, "a", {});
    Simulator b(folder, "b", {});
    WriteFileText(list, "a " + a.Address() + "\nb " + b.Address() + "\n");
    WriteFileText(document, R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": 5,
        "AutoCutPattern": "PatternQ", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
        "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})");

    const ProcessResult result = Check();
    EXPECT_EQ(result.exitStatus, 2) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("no printer was read"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Setting/Buzzer/ErrorCount: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Setting/Buzzer/AutoCutPattern: \"PatternQ\" is not one of its values"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(FileExists(report));
    EXPECT_EQ(a.Count("open"), 0u) << a.Log();
    EXPECT_EQ(b.Count("open"), 0u) << b.Log();

    // The import of the utility itself names the same key with the same words.
    const ProcessResult imported = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--no-data-file", "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR},
        "import " + document + "\n", 60000, {"HOME=" + home, "XDG_DATA_HOME=" + xdg});
    std::string importError;
    for (const std::string& line : imported.OutLines())
        if (line.rfind("error: ", 0) == 0) importError = line.substr(line.find("Setting/Buzzer/ErrorCount: "));
    ASSERT_FALSE(importError.empty()) << imported.out;
    EXPECT_NE(result.err.find(importError), std::string::npos) << importError << "\n" << result.err;
}

struct LanguageCase {
    const char* lang;
    std::vector<std::string> says;
    friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.lang; }
};

class FleetCheckLanguages : public FleetCheckProgram, public testing::WithParamInterface<LanguageCase> {};

TEST_P(FleetCheckLanguages, TheTableIsInTheUtilitysLanguage) {
    Simulator equal(folder, "equal", {});
    Simulator fresh(folder, "fresh", {});
    SetTo(ReadFileText(document), {{"equal", &equal}});
    WriteFileText(list, "equal " + equal.Address() + "\nfresh " + fresh.Address() + "\n");
    const ProcessResult result = Check({"--lang", GetParam().lang});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    for (const std::string& part : GetParam().says)
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
    // The report stays in its own words whatever the language.
    EXPECT_EQ(Entry(Report(), "fresh")["outcome"], "differs");
    EXPECT_EQ(Entry(Report(), "equal")["outcome"], "same");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FleetCheckLanguages,
    testing::Values(LanguageCase{"de",
                                 {"Drucker  Adresse", "Abweichungen oder Grund", " gleich ", "abweichend",
                                  "Setting/Buzzer/Select: Dokument Valid, Drucker Invalid",
                                  "2 Drucker: 1 gleich, 1 abweichend, 0 nicht gelesen, 0 nicht begonnen."}},
                    LanguageCase{"ja",
                                 {"プリンター", "相違点または理由", "一致", "相違あり",
                                  "Setting/Buzzer/Select: 文書 Valid、プリンター Invalid",
                                  "プリンター 2 台: 一致 1、相違あり 1、未読み取り 0、未開始 0。"}}));

// The session a check's child runs: nothing is made on disk, and a script
// that names a data file still saves there, as the ordinary utility does.
TEST_F(FleetCheckProgram, ASessionWithoutADataFileLeavesNothingOnDisk) {
    ProcessResult run = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--no-data-file", "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR},
        "click 1002\nrecord\nread-printer\n", 60000, {"HOME=" + home, "XDG_DATA_HOME=" + xdg});
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("read-printer: shown, not stored"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_FALSE(FileExists(xdg));
    EXPECT_FALSE(FileExists(home));

    const std::string kept = folder.File("kept.dat");
    run = RunProcess(LARKSPUR_PROGRAM,
                     {"--script", "--no-data-file", "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR},
                     "click 1002\ndata-file " + kept + "\n", 60000, {"HOME=" + home, "XDG_DATA_HOME=" + xdg});
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_TRUE(FileExists(kept)) << run.out;
    const ProcessResult shown =
        RunProcess(LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--data", kept}, "record\n", 60000);
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_NE(shown.out.find("record: 504E44"), std::string::npos) << shown.out;
}

}  // namespace
