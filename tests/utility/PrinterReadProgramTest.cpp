// "Read from the printer" through the built utility: a printer-sim process
// over TCP holds settings that another data file stored, the utility on a data
// file with other settings reads the printer with `read-printer`, and what it
// prints and shows is the printer's while what it stores stays its own. The
// printer's own log says what it was asked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kProgram = LARKSPUR_PROGRAM;
const std::string kLangDir = LARKSPUR_LANG_DIR;

ProcessResult RunScript(const std::string& dataFile, const std::string& address, const std::string& script) {
    return RunProcess(
        kProgram, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dataFile, "--printer", address},
        script);
}

std::string Describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exitStatus) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

std::vector<std::string> LinesStartingWith(const ProcessResult& r, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : r.OutLines())
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The window line of control `id` in a `tree` listing.
std::string WindowLine(const ProcessResult& r, int id) {
    for (const std::string& line : LinesStartingWith(r, "window: "))
        if (line.find(" " + std::to_string(id) + " ") != std::string::npos) return line;
    return "(none)";
}

// Every setting of a batch-save document as the utility prints a printer's:
// "printer: Setting/Buzzer/KEY = VALUE", in the document's order of keys.
std::vector<std::string> DocumentLines(const std::string& file) {
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(ReadFileText(file));
    std::vector<std::string> lines;
    for (const auto& [key, value] : document.at("Setting").at("Buzzer").items())
        lines.push_back("printer: Setting/Buzzer/" + key + " = " + value.get<std::string>());
    return lines;
}

TEST(LarkspurReadPrinter, ShowsWhatThePrinterHoldsAndStoresNothing) {
    TempFolder dir;
    BackgroundProcess printer(PRINTER_SIM_PROGRAM, {"--port", "0", "restart-ms=0", "ready-ms=0", "--verbose"},
                              dir.File("printer.log"));
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(printer.FirstLine().rfind(prefix, 0), 0u) << printer.FirstLine();
    const std::string address = "tcp://127.0.0.1:" + printer.FirstLine().substr(prefix.size());

    // Another technician's utility sets the printer: the optional buzzer, the
    // auto-cut sounding pattern D, and exports what it stored and wrote.
    ProcessResult setter = RunScript(dir.File("other.dat"), address,
                                     "click 1002\nselect 1018 4\nset\nexport " + dir.File("printer.json") + "\n");
    ASSERT_EQ(LinesStartingWith(setter, "set: "), std::vector<std::string>{"set: stored"}) << Describe(setter);
    const std::vector<std::string> onPrinter = DocumentLines(dir.File("printer.json"));
    ASSERT_EQ(onPrinter.size(), 8u);

    // This utility's own data file holds the defaults, which differ.
    ProcessResult first = RunScript(dir.File("buzzer.dat"), address, "record\ntree\n");
    ASSERT_EQ(first.exitStatus, 0) << Describe(first);
    const std::string storedBytes = ReadFileText(dir.File("buzzer.dat"));
    const std::string storedRecord = LinesStartingWith(first, "record: ").at(0);
    const std::string storedPattern = WindowLine(first, 1018);
    ASSERT_EQ(storedPattern.find("data=4 "), std::string::npos) << storedPattern;
    const size_t logBefore = ReadFileText(dir.File("printer.log")).size();

    ProcessResult read = RunScript(dir.File("buzzer.dat"), address, "read-printer\ntree\nrecord\n");
    ASSERT_EQ(read.exitStatus, 0) << Describe(read);
    EXPECT_EQ(LinesStartingWith(read, "printer: "), onPrinter) << Describe(read);
    EXPECT_EQ(LinesStartingWith(read, "read-printer: "), std::vector<std::string>{"read-printer: shown, not stored"})
        << Describe(read);
    // The page shows the printer's settings: the optional buzzer, pattern D.
    EXPECT_NE(WindowLine(read, 1018).find("data=4 "), std::string::npos) << Describe(read);
    EXPECT_NE(WindowLine(read, 1002).find(" checked"), std::string::npos) << Describe(read);
    // Nothing of it was stored: the data manager's record, the data file.
    EXPECT_EQ(LinesStartingWith(read, "record: ").at(0), storedRecord);
    EXPECT_EQ(ReadFileText(dir.File("buzzer.dat")), storedBytes);

    // The printer was read and never written.
    const std::string log = ReadFileText(dir.File("printer.log")).substr(logBefore);
    EXPECT_NE(log.find("read settings"), std::string::npos) << log;
    EXPECT_EQ(log.find("write settings"), std::string::npos) << log;

    // The next start shows what is stored, not what was read.
    ProcessResult again = RunScript(dir.File("buzzer.dat"), address, "tree\n");
    EXPECT_EQ(WindowLine(again, 1018), storedPattern) << Describe(again);
}

// In the terminal the menu reads the printer, the page shows its settings and
// the line under the page says they are the printer's and not stored; Set
// then stores them.
TEST(LarkspurReadPrinter, TheTerminalSaysThePageShowsThePrinter) {
    if (!FileExists(TMUX_PROGRAM)) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    BackgroundProcess printer(PRINTER_SIM_PROGRAM, {"--port", "0", "restart-ms=0", "ready-ms=0"});
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(printer.FirstLine().rfind(prefix, 0), 0u) << printer.FirstLine();
    const std::string address = "tcp://127.0.0.1:" + printer.FirstLine().substr(prefix.size());
    ProcessResult setter = RunScript(dir.File("other.dat"), address, "click 1002\nset\n");
    ASSERT_EQ(LinesStartingWith(setter, "set: "), std::vector<std::string>{"set: stored"}) << Describe(setter);

    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat") +
                                         " --printer " + address),
                         100, 30)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("5 Read from the printer (shows what it holds, stores nothing)", screen)) << screen;
    tmux.Keys({"5"});
    ASSERT_TRUE(tmux.WaitFor("Shown: on the printer, not stored here (s stores them).", screen)) << screen;
    EXPECT_NE(screen.find("(*) Optional Buzzer"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Read the settings the printer holds; they are shown, not stored here"), std::string::npos)
        << screen;
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor("Shown: what was last written to the printer.", screen)) << screen;
    tmux.Keys({"q"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

TEST(LarkspurReadPrinter, APrinterThatCannotBeReadLeavesThePage) {
    TempFolder dir;
    BackgroundProcess printer(PRINTER_SIM_PROGRAM, {"--port", "0", "read-fail=5"});
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(printer.FirstLine().rfind(prefix, 0), 0u) << printer.FirstLine();
    const std::string address = "tcp://127.0.0.1:" + printer.FirstLine().substr(prefix.size());
    ProcessResult r = RunScript(dir.File("buzzer.dat"), address, "tree\nread-printer\ntree\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    const std::vector<std::string> result = LinesStartingWith(r, "read-printer: ");
    ASSERT_EQ(result.size(), 1u) << Describe(r);
    EXPECT_EQ(result[0], "read-printer: failed: the printer's settings could not be read; the page is as it was");
    EXPECT_TRUE(LinesStartingWith(r, "printer: ").empty()) << Describe(r);
    const std::vector<std::string> trees = LinesStartingWith(r, "window: ");
    ASSERT_EQ(trees.size() % 2, 0u);
    EXPECT_EQ(std::vector<std::string>(trees.begin(), trees.begin() + trees.size() / 2),
              std::vector<std::string>(trees.begin() + trees.size() / 2, trees.end()))
        << "the page is as it was";
}

}  // namespace
