// One printer-sim process that simulates several printers, each on a port of
// its own: the printers keep their own settings, faults and stored blocks,
// which the utility sees through its scripted mode and the many-printers
// mode through its report, and each printer's --verbose lines say whose
// they are.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fleet/FleetFixture.h"

namespace {

// A printer-sim process with --printers: its addresses from the listening
// line, its --verbose log in a file.
struct ManySimulated {
    ManySimulated(const TempFolder& folder, int count, std::vector<std::string> settings)
        : log(folder.File("many.log")) {
        std::vector<std::string> args = {"--port",       "0",         "--printers", std::to_string(count), "--verbose",
                                         "restart-ms=0", "ready-ms=0"};
        args.insert(args.end(), settings.begin(), settings.end());
        process = std::make_unique<BackgroundProcess>(PRINTER_SIM_PROGRAM, args, log);
        std::istringstream words(process->FirstLine());
        std::string word;
        words >> word;
        if (word != "listening") return;
        while (words >> word) addresses.push_back("tcp://" + word);
    }
    std::string Log() const { return ReadFileText(log); }
    // How many of the printer's log lines (those starting "printer-sim:
    // printer K: ") hold `what`.
    size_t Count(int printer, const std::string& what) const {
        const std::string prefix = "printer-sim: printer " + std::to_string(printer) + ": ";
        std::istringstream lines(Log());
        size_t n = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0 && line.find(what) != std::string::npos) ++n;
        return n;
    }

    std::string log;
    std::vector<std::string> addresses;
    std::unique_ptr<BackgroundProcess> process;
};

ProcessResult RunScript(const std::string& address, const std::string& dataFile, const std::string& script) {
    return RunProcess(
        LARKSPUR_PROGRAM,
        {"--script", "--clock", "virtual", "--lang-dir", LARKSPUR_LANG_DIR, "--data", dataFile, "--printer", address},
        script, 60000);
}

std::vector<std::string> LinesStarting(const ProcessResult& r, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : r.OutLines())
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

TEST(ManyPrintersOneSimulator, EachPrinterKeepsItsOwnFaultsAndSettings) {
    TempFolder folder;
    ManySimulated sim(folder, 3, {"2:write=refuse"});
    ASSERT_EQ(sim.addresses.size(), 3u) << sim.process->FirstLine();
    ASSERT_NE(sim.addresses[0], sim.addresses[1]);
    ASSERT_NE(sim.addresses[1], sim.addresses[2]);

    // Printer 1 takes a pattern; printer 2 refuses; printer 3, told over its
    // own connection to refuse from now on, refuses only its second write.
    const ProcessResult first = RunScript(sim.addresses[0], folder.File("1.dat"), "click 1002\nselect 1018 4\nset\n");
    const ProcessResult second = RunScript(sim.addresses[1], folder.File("2.dat"), "click 1002\nselect 1018 4\nset\n");
    const ProcessResult third = RunScript(sim.addresses[2], folder.File("3.dat"),
                                          "click 1002\nselect 1018 5\nset\nprinter write=refuse\nselect 1018 4\nset\n");
    EXPECT_EQ(LinesStarting(first, "set: "), std::vector<std::string>{"set: stored"}) << first.out << first.err;
    EXPECT_EQ(LinesStarting(second, "set: "),
              std::vector<std::string>{"set: not stored: the printer refused the settings"})
        << second.out << second.err;
    EXPECT_EQ(LinesStarting(third, "set: "),
              (std::vector<std::string>{"set: stored", "set: not stored: the printer refused the settings"}))
        << third.out << third.err;

    // What each printer now holds, read from it by a fresh utility.
    auto held = [&](int k) {
        const ProcessResult r = RunScript(sim.addresses[static_cast<size_t>(k - 1)],
                                          folder.File("read" + std::to_string(k) + ".dat"), "read-printer\n");
        std::string settings;
        for (const std::string& line : LinesStarting(r, "printer: ")) settings += line + "\n";
        return LinesStarting(r, "read-printer: shown").empty() ? "(not read: " + r.out + r.err + ")" : settings;
    };
    const std::string held1 = held(1), held2 = held(2), held3 = held(3);
    EXPECT_NE(held1, held2) << "only printer 1 took its write";
    EXPECT_NE(held1, held3) << "printer 3 holds the pattern of its own first write";
    EXPECT_NE(held2, held3);

    // Each printer's log is its own: one accepted write for 1, one refused
    // for 2, one of each for 3.
    EXPECT_EQ(sim.Count(1, "write settings"), 1u) << sim.Log();
    EXPECT_EQ(sim.Count(1, ": refused"), 0u) << sim.Log();
    EXPECT_EQ(sim.Count(2, "write settings"), 1u) << sim.Log();
    EXPECT_EQ(sim.Count(2, ": refused"), 1u) << sim.Log();
    EXPECT_EQ(sim.Count(3, "write settings"), 2u) << sim.Log();
    EXPECT_EQ(sim.Count(3, ": refused"), 1u) << sim.Log();
    EXPECT_EQ(sim.Count(4, "open"), 0u);
}

TEST(ManyPrintersOneSimulator, OnePrinterAloneIsAsItAlwaysWas) {
    TempFolder folder;
    BackgroundProcess one(PRINTER_SIM_PROGRAM, {"--port", "0", "--verbose", "restart-ms=0", "ready-ms=0"},
                          folder.File("one.log"));
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(one.FirstLine().rfind(prefix, 0), 0u) << one.FirstLine();
    const std::string port = one.FirstLine().substr(prefix.size());
    ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << one.FirstLine();
    const ProcessResult r = RunScript("tcp://127.0.0.1:" + port, folder.File("one.dat"), "click 1002\nset\n");
    EXPECT_EQ(LinesStarting(r, "set: "), std::vector<std::string>{"set: stored"}) << r.out << r.err;
    one.Stop();
    const std::string log = ReadFileText(folder.File("one.log"));
    EXPECT_NE(log.find("printer-sim: write settings"), std::string::npos) << log;
    EXPECT_EQ(log.find("printer-sim: printer "), std::string::npos) << log;
}

// The many-printers mode's fixture, with every printer in one simulator.
using ManyPrintersOnOneSimulator = ManyPrintersProgram;

TEST_F(ManyPrintersOnOneSimulator, TheModeReachesEveryPrinterOfOneSimulator) {
    ManySimulated sim(folder, 4, {"3:write=refuse"});
    ASSERT_EQ(sim.addresses.size(), 4u) << sim.process->FirstLine();
    std::string text;
    for (size_t i = 0; i < sim.addresses.size(); ++i)
        text += "till" + std::to_string(i + 1) + " " + sim.addresses[i] + "\n";
    WriteFileText(list, text);
    const ProcessResult r = Run({"--jobs", "4"});
    EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
    const nlohmann::json report = Report();
    ASSERT_EQ(report["printers"].size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        const nlohmann::json one = Entry(report, "till" + std::to_string(k));
        EXPECT_EQ(one["outcome"], k == 3 ? "not-stored" : "stored") << one.dump();
        EXPECT_EQ(one["reason"], k == 3 ? "the printer refused the settings" : "") << one.dump();
        EXPECT_EQ(sim.Count(k, "write settings"), 1u) << k << "\n" << sim.Log();
        EXPECT_EQ(sim.Count(k, ": refused"), k == 3 ? 1u : 0u) << k << "\n" << sim.Log();
    }
}

// Options that cannot make printers are refused before any port is taken.
TEST(ManyPrintersOneSimulator, ABadCountOrPrinterNumberIsRefused) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--printers", "0"}, "bad --printers \"0\""},
        {{"--printers", "1025"}, "bad --printers \"1025\""},
        {{"--printers=x"}, "bad --printers \"x\""},
        {{"--printers"}, "--printers needs a number"},
        {{"--printers", "3", "4:write=refuse"}, "names printer 4 of 3"},
        {{"--printers", "3", "0:write=refuse"}, "names printer"},
        {{"--printers", "2", "2:write=sometimes"}, "write"},
        {{"--printers", "3", "--port", "65534"}, "run past port 65535"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunProcess(PRINTER_SIM_PROGRAM, c.args, "", 10000);
        EXPECT_EQ(r.exitStatus, 2) << c.says << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing listens: " << c.says;
    }
}

}  // namespace
