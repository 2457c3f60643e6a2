// The many-printers mode through the built program, against printer-sim
// processes on loopback: what the table and the JSON report say of each
// printer is held to that printer's own --verbose log.
//
// The children run on the virtual clock and the simulators come back at
// once after a write (restart-ms=0, ready-ms=0), so a run takes well under
// a second of real time; the printers run at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "tests/fleet/FleetFixture.h"

namespace {

TEST_F(ManyPrintersProgram, EachPrintersOutcomeIsWhatItsOwnLogShows) {
    Simulator good(folder, "good", {});
    Simulator refusing(folder, "refusing", {"write=refuse"});
    Simulator other(folder, "other", {});
    // Takes the write and never comes back from its restart.
    Simulator gone(folder, "gone", {"restart=never"});
    ASSERT_FALSE(gone.port.empty());
    ASSERT_FALSE(good.port.empty());
    ASSERT_FALSE(refusing.port.empty());
    ASSERT_FALSE(other.port.empty());
    WriteFileText(list, "# three tills\ngood " + good.Address() + "\nrefusing " + refusing.Address() +
                            "   # refuses writes\nother " + other.Address() + "\ngone " + gone.Address() + "\n");

    const ProcessResult result = Run({"--jobs", "2"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;

    // The events: every printer starts and ends once, never more than two at once.
    int runningNow = 0, most = 0, started = 0, ended = 0;
    for (const std::string& line : result.OutLines()) {
        if (line.find("): started") != std::string::npos) ++started, most = std::max(most, ++runningNow);
        if (line.find(" after ") != std::string::npos && line.find("): ") != std::string::npos) ++ended, --runningNow;
    }
    EXPECT_EQ(started, 4) << result.out;
    EXPECT_EQ(ended, 4) << result.out;
    EXPECT_EQ(most, 2) << result.out;

    // The printers' own logs.
    EXPECT_EQ(good.Writes(), 1u);
    EXPECT_EQ(good.Refused(), 0u);
    EXPECT_EQ(other.Writes(), 1u);
    EXPECT_EQ(refusing.Writes(), 1u);
    EXPECT_EQ(refusing.Refused(), 1u);
    EXPECT_EQ(gone.Count("ack, restarting"), 1u) << gone.Log();
    EXPECT_EQ(gone.Count("read settings"), 0u) << gone.Log();

    // The table.
    EXPECT_NE(Row(result, "good").find(" stored "), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "other").find(" stored "), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "refusing").find("not stored"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "refusing").find("the printer refused the settings"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "gone").find("did not come back after its restart"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("4 printers: 2 stored, 2 failed, 0 not started."), std::string::npos) << result.out;

    // The report.
    const nlohmann::json r = Report();
    EXPECT_EQ(r["stored"], 2);
    EXPECT_EQ(r["failed"], 2);
    EXPECT_EQ(Entry(r, "gone")["outcome"], "not-stored");
    EXPECT_EQ(Entry(r, "gone")["reason"], "the printer did not come back after its restart");
    EXPECT_EQ(Entry(r, "good")["outcome"], "stored");
    EXPECT_EQ(Entry(r, "good")["address"], good.Address());
    EXPECT_EQ(Entry(r, "other")["outcome"], "stored");
    EXPECT_EQ(Entry(r, "refusing")["outcome"], "not-stored");
    EXPECT_EQ(Entry(r, "refusing")["reason"], "the printer refused the settings");

    // Each printer kept its own data file; only the stored ones hold what was
    // stored, readable with the ordinary utility.
    for (const char* name : {"good", "other"}) {
        const ProcessResult shown = RunProcess(
            LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--data", dataDir + "/" + name + ".dat"}, "record\n");
        EXPECT_EQ(shown.exitStatus, 0) << shown.err;
        EXPECT_NE(shown.out.find("record: 504E44"), std::string::npos) << shown.out;
    }

    // A retry runs only the printers that did not store: one now at the
    // address of a printer that stored, one at a printer of its own.
    Simulator fixed(folder, "fixed", {});
    WriteFileText(list, "good " + good.Address() + "\nrefusing " + other.Address() + "\nother " + other.Address() +
                            "\ngone " + fixed.Address() + "\n");
    const ProcessResult retried = Run({"--retry", report, "--report", folder.File("retry.json")});
    EXPECT_EQ(retried.exitStatus, 0) << retried.out << retried.err;
    EXPECT_EQ(good.Writes(), 1u) << "a printer that stored is not written again";
    EXPECT_EQ(other.Writes(), 2u) << "the retried name, now at the other printer's address, was written";
    EXPECT_EQ(fixed.Writes(), 1u);
    EXPECT_NE(retried.out.find("2 printers: 2 stored, 0 failed, 0 not started."), std::string::npos) << retried.out;
}

TEST_F(ManyPrintersProgram, ADocumentWithAWrongKeyIsRefusedForEveryPrinterAndWritesNothing) {
    Simulator a(folder, "a", {});
    Simulator b(folder, "b", {});
    WriteFileText(list, "a " + a.Address() + "\nb " + b.Address() + "\n");
    WriteFileText(document, R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": 5}}})");

    const ProcessResult result = Run({"--lang", "de"});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(a.Writes(), 0u) << a.Log();
    EXPECT_EQ(b.Writes(), 0u) << b.Log();
    const nlohmann::json r = Report();
    for (const char* name : {"a", "b"}) {
        EXPECT_EQ(Entry(r, name)["outcome"], "document-refused") << name;
        EXPECT_EQ(Entry(r, name)["keys"], nlohmann::json::array({"Setting/Buzzer/ErrorCount"})) << name;
        EXPECT_NE(Entry(r, name)["reason"].get<std::string>().find("holds number"), std::string::npos);
        EXPECT_NE(Row(result, name).find("Dokument abgelehnt"), std::string::npos) << result.out;
    }
    EXPECT_NE(result.out.find("Drucker  Adresse"), std::string::npos) << result.out;
}

TEST_F(ManyPrintersProgram, StopAfterStartsNoPrinterOnceThatManyFailed) {
    Simulator refusing(folder, "refusing", {"write=refuse"});
    Simulator later1(folder, "later1", {});
    Simulator later2(folder, "later2", {});
    WriteFileText(
        list, "first " + refusing.Address() + "\nsecond " + later1.Address() + "\nthird " + later2.Address() + "\n");

    const ProcessResult result = Run({"--jobs", "1", "--stop-after", "1"});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(refusing.Refused(), 1u);
    // The printers after it were never reached.
    EXPECT_EQ(later1.Count("open"), 0u) << later1.Log();
    EXPECT_EQ(later2.Count("open"), 0u) << later2.Log();
    const nlohmann::json r = Report();
    EXPECT_EQ(Entry(r, "first")["outcome"], "not-stored");
    EXPECT_EQ(Entry(r, "second")["outcome"], "not-started");
    EXPECT_EQ(Entry(r, "third")["outcome"], "not-started");
    EXPECT_EQ(r["not_started"], 2);
    EXPECT_NE(result.out.find("no further printer is started"), std::string::npos) << result.out;
    EXPECT_NE(Row(result, "third").find("not started"), std::string::npos) << result.out;
}

TEST_F(ManyPrintersProgram, AListWithABadLineIsRefusedWithItsNumberBeforeAnythingStarts) {
    Simulator a(folder, "a", {});
    struct Case {
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"a " + a.Address() + "\n# fine\nb tcp://127.0.0.1\n", "line 3: 'b' has a bad address"},
        {"a " + a.Address() + "\na " + a.Address() + "\n", "line 2: the name 'a' is used on line 1"},
        {"a " + a.Address() + "\n\n../../etc/x " + a.Address() + "\n", "line 3: '../../etc/x'"},
    };
    for (const Case& c : cases) {
        WriteFileText(list, c.text);
        const ProcessResult result = Run();
        EXPECT_EQ(result.exitStatus, 2) << c.text << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.text;
        EXPECT_FALSE(FileExists(report)) << "no report for a list that was refused";
    }
    EXPECT_EQ(a.Count("open"), 0u) << a.Log();
    EXPECT_FALSE(FileExists(dataDir)) << "nothing was made for a list that was refused";
}

TEST_F(ManyPrintersProgram, APrinterWhoseChildEndsAtItsStartFailsAloneWhileTheOthersStore) {
    Simulator good(folder, "good", {});
    // A data file that is a folder ends that printer's child before its
    // import; the other printer's child goes on.
    WriteFileText(list, "good " + good.Address() + "\nbroken " + good.Address() + "\n");
    ASSERT_EQ(::mkdir((dataDir).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dataDir + "/broken.dat").c_str(), 0755), 0);
    const ProcessResult result = Run({"--jobs", "2"});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    const nlohmann::json r = Report();
    EXPECT_EQ(Entry(r, "good")["outcome"], "stored");
    EXPECT_EQ(Entry(r, "broken")["outcome"], "not-stored");
    EXPECT_NE(Entry(r, "broken")["reason"].get<std::string>().find("broken.dat"), std::string::npos)
        << Entry(r, "broken")["reason"];
    EXPECT_EQ(good.Writes(), 1u);
}

}  // namespace

namespace {

// The document's path reaches each child as a script line: one that a line
// cannot carry would import another file or run another command.
TEST_F(ManyPrintersProgram, ADocumentPathThatNoScriptLineCarriesIsRefused) {
    Simulator a(folder, "a", {});
    WriteFileText(list, "a " + a.Address() + "\n");
    for (const std::string& path : {document + "\nset", document + " "}) {
        // The file exists, so only its name is refused.
        WriteFileText(path, ReadFileText(document));
        const ProcessResult result = RunProcess(
            LARKSPUR_PROGRAM, {"--printers", list, "--document", path, "--data-dir", dataDir, "--clock", "virtual"}, "",
            60000);
        EXPECT_EQ(result.exitStatus, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("line break"), std::string::npos) << result.err;
    }
    EXPECT_EQ(a.Count("open"), 0u) << a.Log();
}

}  // namespace

namespace {

// The mode run as a child of the test, so that the test can interrupt it as
// a Ctrl-C at the terminal would. Its children run on the real clock here:
// a Set takes the page's five seconds of restart wait, long enough to be
// interrupted in the middle.
class ManyPrintersInterrupted : public ManyPrintersProgram {
protected:
    std::vector<std::string> Lines(larkspur::ChildProcess& parent, const std::string& until, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!parent.Ended() && std::chrono::steady_clock::now() < end) {
            larkspur::WaitForChildren({&parent}, 100);
            for (std::string& line : parent.TakeLines()) {
                lines.push_back(std::move(line));
                if (!until.empty() && lines.back().find(until) != std::string::npos) return lines;
            }
        }
        for (std::string& line : parent.TakeLines()) lines.push_back(std::move(line));
        return lines;
    }
    std::string All() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
    std::vector<std::string> lines;
};

TEST_F(ManyPrintersInterrupted, ACtrlCStartsNoFurtherPrinterAndLetsTheRunningSetEnd) {
    Simulator a(folder, "a", {});
    Simulator b(folder, "b", {});
    WriteFileText(list, "a " + a.Address() + "\nb " + b.Address() + "\n");
    larkspur::ChildProcess parent;
    ASSERT_TRUE(parent.Start(LARKSPUR_PROGRAM, {"--printers", list, "--document", document, "--data-dir", dataDir,
                                                "--report", report, "--jobs", "1"}));
    parent.CloseInput();
    Lines(parent, "a (" + a.Address() + "): started", 20);
    // Once the write reached the printer, the Set is in its restart wait.
    for (int i = 0; i < 200 && a.Writes() == 0; ++i) larkspur::WaitForChildren({&parent}, 50);
    ASSERT_EQ(a.Writes(), 1u) << All();
    ASSERT_EQ(::kill(static_cast<pid_t>(parent.Id()), SIGINT), 0);
    Lines(parent, "", 60);
    ASSERT_TRUE(parent.Ended()) << All();
    EXPECT_EQ(parent.ExitStatus(), 1) << All() << parent.ErrorText();
    EXPECT_NE(All().find("Interrupted: no further printer is started; 1 running are let end"), std::string::npos)
        << All();
    EXPECT_EQ(a.Count("read settings"), 1u) << "the running Set ended with its read-back\n" << a.Log();
    EXPECT_EQ(b.Count("open"), 0u) << b.Log();
    const nlohmann::json r = Report();
    EXPECT_EQ(Entry(r, "a")["outcome"], "stored");
    EXPECT_EQ(Entry(r, "b")["outcome"], "not-started");
    EXPECT_EQ(Entry(r, "b")["reason"], "the run was interrupted before it");
}

TEST_F(ManyPrintersInterrupted, ASecondCtrlCSaysWhatItLeavesAndEndsTheRunningSets) {
    Simulator a(folder, "a", {});
    WriteFileText(list, "a " + a.Address() + "\n");
    larkspur::ChildProcess parent;
    ASSERT_TRUE(parent.Start(LARKSPUR_PROGRAM,
                             {"--printers", list, "--document", document, "--data-dir", dataDir, "--report", report}));
    parent.CloseInput();
    Lines(parent, "a (" + a.Address() + "): started", 20);
    for (int i = 0; i < 200 && a.Writes() == 0; ++i) larkspur::WaitForChildren({&parent}, 50);
    ASSERT_EQ(a.Writes(), 1u) << All();
    ASSERT_EQ(::kill(static_cast<pid_t>(parent.Id()), SIGINT), 0);
    Lines(parent, "Interrupted", 20);
    ASSERT_EQ(::kill(static_cast<pid_t>(parent.Id()), SIGINT), 0);
    Lines(parent, "", 30);
    ASSERT_TRUE(parent.Ended()) << All();
    EXPECT_EQ(parent.ExitStatus(), 1) << All() << parent.ErrorText();
    EXPECT_NE(All().find("Ending 1 running: a printer cut short in its Set may be restarting or hold the old "
                         "settings: a"),
              std::string::npos)
        << All();
    const nlohmann::json r = Report();
    EXPECT_EQ(Entry(r, "a")["outcome"], "not-stored");
    EXPECT_NE(Entry(r, "a")["reason"].get<std::string>().find("second interrupt"), std::string::npos);
    EXPECT_EQ(a.Count("read settings"), 0u) << a.Log();
}

}  // namespace
