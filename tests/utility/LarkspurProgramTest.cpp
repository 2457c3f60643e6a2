// The built utility run as a process, the way a person or a script at a shell
// runs it: scripted runs (--script --clock virtual) against the in-process
// printer simulator, with a fresh data file in a temporary folder and the
// language files that ship; restarts that find what the last run stored;
// batch export and import across two runs; a failing printer; bad options;
// and the terminal front end driven under tmux.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProjectVersion.h"
#include "host/hostkit/PluginDataManager.h"
#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kProgram = LARKSPUR_PROGRAM;
const std::string kLangDir = LARKSPUR_LANG_DIR;

// The default record the plug-in supplies on a first run: the "PND" header
// for type 0x1000A, version 0x00010000, 64 bytes, then the default words.
const std::string kDefaultRecord =
    "504E44000A0001000000010040000000"
    "00000000000000000000000000000000"
    "0000FFFF010001000100010002000100"
    "01000200FFFF04000100000000000000";

ProcessResult RunScript(const std::string& dataFile, const std::string& script,
                        const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dataFile};
    args.insert(args.end(), more.begin(), more.end());
    return RunProcess(kProgram, args, script);
}

std::string Describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exitStatus) + " signal " + std::to_string(r.signal) + "\n--- stdout\n" + r.out +
           "--- stderr\n" + r.err;
}

// The value of the first line that starts with `prefix`, or "(none)".
std::string After(const ProcessResult& r, const std::string& prefix) {
    for (const std::string& line : r.OutLines())
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return "(none)";
}

bool HasLine(const ProcessResult& r, const std::string& exact) {
    for (const std::string& line : r.OutLines())
        if (line == exact) return true;
    return false;
}

std::vector<int> ProgressValues(const ProcessResult& r) {
    std::vector<int> values;
    for (const std::string& line : r.OutLines())
        if (line.rfind("progress: ", 0) == 0) values.push_back(std::stoi(line.substr(10)));
    return values;
}

// The little-endian word at `offset` of a record printed in hex.
unsigned Word(const std::string& hex, size_t offset) {
    if (hex.size() < (offset + 2) * 2) return 0xDEAD0000u;
    unsigned lo = static_cast<unsigned>(std::stoul(hex.substr(offset * 2, 2), nullptr, 16));
    unsigned hi = static_cast<unsigned>(std::stoul(hex.substr(offset * 2 + 2, 2), nullptr, 16));
    return lo | (hi << 8);
}

// Offsets of the eight settings in the 64-byte record.
constexpr size_t kBuzzerSelect = 32, kErrorCount = 34, kAutoCutPattern = 36, kAutoCutCount = 38, kPulse1Pattern = 40,
                 kPulse1Count = 42, kPulse2Pattern = 44;

// A first run stores the plug-in's defaults in the data file; the page shows
// them; a bad line is reported and the run goes on.
TEST(LarkspurScript, FirstRunStoresTheDefaults) {
    TempFolder dir;
    std::string data = dir.File("buzzer.dat");
    ProcessResult r = RunScript(data, "record\nfrobnicate\n\n# comment\ntree\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_EQ(After(r, "record: "), kDefaultRecord) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: unknown command 'frobnicate' (help lists the commands)")) << Describe(r);
    EXPECT_TRUE(FileExists(data));
    // "Disable Buzzer" is chosen, so the event rows are hidden; the hidden
    // "Set" and "Internal Buzzer" are reported as hidden.
    EXPECT_NE(r.out.find("window:   1001 Button \"Disable Buzzer\" shown enabled checked"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("window:   1002 Button \"Optional Buzzer\" shown enabled unchecked"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("window:   1016 Button \"Internal Buzzer\" hidden"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("window:   1015 Button \"Set\" hidden"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(
            "window:   1014 ComboBox \"Continuously\" hidden enabled selection=2 data=65535 \"Continuously\" items=3"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("window: 10 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("message:"), std::string::npos) << r.out;
}

// A change on the page and "Set" against the simulator: the progress values
// of the write flow, the record stored, nothing failed; a restart of the
// program finds the stored settings on the page.
TEST(LarkspurScript, SetStoresAndARestartFindsIt) {
    TempFolder dir;
    std::string data = dir.File("buzzer.dat");
    ProcessResult first = RunScript(data,
                                    "click 1002\n"
                                    "select 1014 1\n"
                                    "select 1018 3\n"
                                    "select 1009 0\n"
                                    "set\n"
                                    "record\n");
    ASSERT_EQ(first.exitStatus, 0) << Describe(first);
    EXPECT_TRUE(HasLine(first, "click 1002: done")) << Describe(first);
    EXPECT_TRUE(HasLine(first, "select 1014 1: item 1 \"Once\"")) << Describe(first);
    EXPECT_TRUE(HasLine(first, "select 1018 3: item 2 \"Pattern C\"")) << Describe(first);
    EXPECT_TRUE(HasLine(first, "set: stored")) << Describe(first);
    EXPECT_EQ(first.out.find("message:"), std::string::npos) << Describe(first);
    std::vector<int> progress = ProgressValues(first);
    ASSERT_FALSE(progress.empty()) << Describe(first);
    EXPECT_EQ(progress.front(), 40);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_NE(std::find(progress.begin(), progress.end(), 80), progress.end());
    std::string record = After(first, "record: ");
    EXPECT_EQ(Word(record, kBuzzerSelect), 1u) << record;
    EXPECT_EQ(Word(record, kErrorCount), 1u) << record;
    EXPECT_EQ(Word(record, kAutoCutPattern), 3u) << record;
    EXPECT_EQ(Word(record, kPulse1Count), 0u) << record;
    EXPECT_EQ(Word(record, kAutoCutCount), 1u) << record;

    ProcessResult second = RunScript(data, "record\ntree\n");
    ASSERT_EQ(second.exitStatus, 0) << Describe(second);
    EXPECT_EQ(After(second, "record: "), record);
    EXPECT_NE(second.out.find("1002 Button \"Optional Buzzer\" shown enabled checked"), std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("1014 ComboBox \"Once\" shown enabled selection=1 data=1 \"Once\""), std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("1018 ComboBox \"Pattern C\" shown enabled selection=2 data=3 \"Pattern C\""),
              std::string::npos)
        << second.out;
    // Drawer 1 does not sound, so its pattern box is disabled.
    EXPECT_NE(second.out.find("1019 ComboBox \"Pattern A\" shown disabled"), std::string::npos) << second.out;
}

// Leaving a changed page stores it without any printer traffic; a reload
// shows what is stored; the result codes of the exports are printed.
TEST(LarkspurScript, LeavingAChangedPageStoresIt) {
    TempFolder dir;
    std::string data = dir.File("buzzer.dat");
    ProcessResult r = RunScript(data,
                                "click 1002\n"
                                "select 1010 0\n"
                                "menu 1\n"
                                "record\n"
                                "menu 2\n"
                                "call 49 0\n"
                                "call 7 0\n"
                                "menu 4\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_TRUE(HasLine(r, "menu 1: 0")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "menu 2: 1")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "call 49 0: 1")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "call 7 0: -9995")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "menu 4: -1")) << Describe(r);
    std::string record = After(r, "record: ");
    EXPECT_EQ(Word(record, kBuzzerSelect), 1u) << record;
    EXPECT_EQ(Word(record, 46), 0u) << record;  // pulse2Count
    EXPECT_EQ(ProgressValues(r).size(), 0u) << "no write to the printer";
}

// Controls a person could not use are refused with a reason.
TEST(LarkspurScript, UnusableControlsAreRefused) {
    TempFolder dir;
    ProcessResult r = RunScript(dir.File("buzzer.dat"),
                                "click 1015\n"
                                "click 4242\n"
                                "select 1014 1\n"
                                "click 1002\n"
                                "select 1014 7\n"
                                "select 1004 1\n"
                                "click 1014\n"
                                "answer maybe\n"
                                "printer frobnicate=1\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: control 1015 is hidden")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: the page has no control 4242")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: control 1014 is hidden")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "click 1002: done")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: combo box 1014 has no item with data 7")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: control 1004 is not a combo box")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: control 1014 is not a button")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: the answer must be yes, no or ok, not 'maybe'")) << Describe(r);
    EXPECT_NE(After(r, "error: printer frobnicate=1: "), "(none)") << Describe(r);
}

// Batch export into a JSON file in one run, and import from it in another
// run with a fresh data file: the settings come back and are stored.
TEST(LarkspurScript, ExportAndImportAcrossRuns) {
    TempFolder dir;
    std::string json = dir.File("settings.json");
    ProcessResult exported = RunScript(dir.File("a.dat"),
                                       "click 1002\n"
                                       "select 1014 65535\n"
                                       "select 1020 5\n"
                                       "set\n"
                                       "export " +
                                           json + "\n");
    ASSERT_EQ(exported.exitStatus, 0) << Describe(exported);
    EXPECT_TRUE(HasLine(exported, "export " + json + ": 1")) << Describe(exported);
    std::string text = ReadFileText(json);
    EXPECT_NE(text.find("\"Setting\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Buzzer\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Select\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"PulseCommand2Pattern\""), std::string::npos) << text;

    ProcessResult imported = RunScript(dir.File("b.dat"),
                                       "record\n"
                                       "import " +
                                           json +
                                           "\n"
                                           "read-printer-settings\n"
                                           "call 49 0\n"
                                           "record\n"
                                           "tree\n");
    ASSERT_EQ(imported.exitStatus, 0) << Describe(imported);
    EXPECT_EQ(After(imported, "record: "), kDefaultRecord) << Describe(imported);
    EXPECT_TRUE(HasLine(imported, "import " + json + ": 1")) << Describe(imported);
    EXPECT_TRUE(HasLine(imported, "read-printer-settings: 1")) << Describe(imported);
    std::vector<std::string> records;
    for (const std::string& line : imported.OutLines())
        if (line.rfind("record: ", 0) == 0) records.push_back(line.substr(8));
    ASSERT_EQ(records.size(), 2u) << Describe(imported);
    EXPECT_EQ(Word(records[1], kBuzzerSelect), 1u) << records[1];
    EXPECT_EQ(Word(records[1], kErrorCount), 0xFFFFu) << records[1];
    EXPECT_EQ(Word(records[1], kPulse2Pattern), 5u) << records[1];
    EXPECT_NE(imported.out.find("1002 Button \"Optional Buzzer\" shown enabled checked"), std::string::npos)
        << imported.out;
    EXPECT_NE(imported.out.find("1020 ComboBox \"Pattern E\" shown enabled selection=4 data=5 \"Pattern E\""),
              std::string::npos)
        << imported.out;

    // A malformed file is refused with a reason and left as it was; so is a
    // missing one.
    std::string broken = dir.File("broken.json");
    WriteFileText(broken, "{ \"Setting\": ");
    ProcessResult refused = RunScript(
        dir.File("c.dat"), "import " + broken + "\nexport " + broken + "\nimport " + dir.File("missing.json") + "\n");
    ASSERT_EQ(refused.exitStatus, 0) << Describe(refused);
    std::vector<std::string> errors;
    for (const std::string& line : refused.OutLines())
        if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 3u) << Describe(refused);
    EXPECT_NE(errors[0].find(broken), std::string::npos) << errors[0];
    EXPECT_NE(errors[2].find("no such file"), std::string::npos) << errors[2];
    EXPECT_EQ(ReadFileText(broken), "{ \"Setting\": ");
}

// A printer that refuses the write: the page's failure message appears, as a
// message line, and nothing is stored.
TEST(LarkspurScript, FailingPrinterShowsTheMessage) {
    TempFolder dir;
    ProcessResult r = RunScript(dir.File("buzzer.dat"),
                                "printer write=refuse\n"
                                "click 1002\n"
                                "select 1014 1\n"
                                "answer no\n"
                                "set\n"
                                "record\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_TRUE(HasLine(r, "printer write=refuse: done")) << Describe(r);
    // The box has only OK, so the queued "no" cannot be given; the script
    // hears about it and the box gets OK.
    EXPECT_TRUE(HasLine(r, "answer no: for the next message box")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: the answer no does not fit a box with the buttons OK; answered OK")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "message: Larkspur Utility: Failed to change settings.")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "set: not stored: the printer refused the settings")) << Describe(r);
    EXPECT_EQ(After(r, "record: "), kDefaultRecord);
    EXPECT_EQ(ProgressValues(r), (std::vector<int>{40, 100})) << Describe(r);
}

// Each way the printer can fail a "Set" shows its message box (the
// communication error comes from the worker thread), stores nothing, and the
// result line says why in plain words, from what the host saw: the state it
// answered, the worker's result, how far the progress got, what the port did.
TEST(LarkspurScript, PrinterFailuresShowTheirMessages) {
    const std::string kFailed = "message: Larkspur Utility: Failed to change settings.";
    static const struct {
        const char* setting;
        bool commError;  // the plug-in's communication error instead of its failure message
        const char* reason;
        bool workerRan;  // false when the printer is not ready before the write
    } cases[] = {
        {"write=refuse", false, "the printer refused the settings", true},
        {"status=16", false, "the printer is not ready (it reports state 16)", false},
        {"status=fail", false, "the printer did not answer when asked whether it is ready", false},
        {"restart=never", false, "the printer did not come back after its restart", true},
        {"available=0", false,
         "the printer did not come back after its restart: the port cannot ask whether it is back (its functions are "
         "not available)",
         true},
        {"readback=differ", false, "the printer read back other settings than were written", true},
        // The printer acknowledged the write; only the reading back failed.
        {"read-fail=40", false,
         "the printer took the settings, but they could not be read back from it; it may hold the new settings, so "
         "read them from the printer to check",
         true},
        {"reset-a=fail", false, "the connection to the printer could not be made again after its restart", true},
        {"open-fail=25", true, "the connection to the printer could not be made again after its restart", true},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        ProcessResult r =
            RunScript(dir.File("buzzer.dat"), std::string("printer ") + c.setting + "\nclick 1002\nset\nrecord\n");
        ASSERT_EQ(r.exitStatus, 0) << c.setting << "\n" << Describe(r);
        std::vector<std::string> messages;
        for (const std::string& line : r.OutLines())
            if (line.rfind("message: ", 0) == 0) messages.push_back(line);
        EXPECT_EQ(messages,
                  std::vector<std::string>{c.commError ? "message: Larkspur Utility: Communication error." : kFailed})
            << c.setting << "\n"
            << Describe(r);
        EXPECT_TRUE(HasLine(r, std::string("set: not stored: ") + c.reason)) << c.setting << "\n" << Describe(r);
        EXPECT_EQ(After(r, "record: "), kDefaultRecord) << c.setting;
        std::vector<int> progress = ProgressValues(r);
        if (c.workerRan) {
            ASSERT_FALSE(progress.empty()) << c.setting;
            EXPECT_EQ(progress.front(), 40) << c.setting;
            EXPECT_EQ(progress.back(), 100) << c.setting;
        } else {
            EXPECT_TRUE(progress.empty()) << c.setting << "\n" << Describe(r);
        }
    }
}

// "Play" sounds the chosen pattern; a printer that refuses the test gets the
// page's message, and the stored settings are never touched by a test.
TEST(LarkspurScript, PlayTheBuzzerTest) {
    TempFolder dir;
    ProcessResult r = RunScript(dir.File("buzzer.dat"),
                                "click 1029\n"
                                "click 1002\n"
                                "select 1028 3\n"
                                "click 1029\n"
                                "printer test=refuse\n"
                                "click 1029\n"
                                "record\n");
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_TRUE(HasLine(r, "error: control 1029 is hidden")) << Describe(r);
    EXPECT_TRUE(HasLine(r, "select 1028 3: item 2 \"Pattern C\"")) << Describe(r);
    std::vector<std::string> lines = r.OutLines();
    std::vector<std::string> afterRefuse(std::find(lines.begin(), lines.end(), "printer test=refuse: done"),
                                         lines.end());
    std::vector<std::string> messages;
    for (const std::string& line : lines)
        if (line.rfind("message: ", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, std::vector<std::string>{"message: Larkspur Utility: Cannot communicate with the printer."})
        << Describe(r);
    ASSERT_GE(afterRefuse.size(), 3u) << Describe(r);
    EXPECT_EQ(afterRefuse[1], messages.front()) << "the message belongs to the refused test";
    EXPECT_EQ(After(r, "record: "), kDefaultRecord);
    EXPECT_TRUE(ProgressValues(r).empty());
}

// A printer in another process over TCP: printer-sim on the loopback
// interface, told to restart at once so that the virtual clock of the
// utility need not wait for it. Settings of the printer travel over the
// connection; an address where nothing listens does not stop the start.
TEST(LarkspurScript, PrinterOverTcp) {
    BackgroundProcess printer(PRINTER_SIM_PROGRAM, {"--port", "0", "restart-ms=0", "ready-ms=0"});
    ASSERT_TRUE(printer.Running());
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(printer.FirstLine().rfind(prefix, 0), 0u) << printer.FirstLine();
    std::string address = "tcp://127.0.0.1:" + printer.FirstLine().substr(prefix.size());
    TempFolder dir;
    ProcessResult r = RunScript(dir.File("buzzer.dat"),
                                "click 1002\n"
                                "select 1018 4\n"
                                "set\n"
                                "record\n"
                                "printer write=refuse\n"
                                "select 1018 5\n"
                                "set\n"
                                "record\n",
                                {"--printer", address});
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_NE(r.err.find("virtual clock"), std::string::npos) << "a note about the printer's own clock\n" << r.err;
    std::vector<std::string> sets, records;
    for (const std::string& line : r.OutLines()) {
        if (line.rfind("set: ", 0) == 0) sets.push_back(line);
        if (line.rfind("record: ", 0) == 0) records.push_back(line.substr(8));
    }
    ASSERT_EQ(sets, (std::vector<std::string>{"set: stored", "set: not stored: the printer refused the settings"}))
        << Describe(r);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Word(records[0], kAutoCutPattern), 4u) << records[0];
    EXPECT_EQ(records[1], records[0]) << "the refused write stored nothing";
    EXPECT_TRUE(HasLine(r, "message: Larkspur Utility: Failed to change settings.")) << Describe(r);

    // Nothing listens there: the utility starts all the same and says so.
    ProcessResult nobody = RunScript(dir.File("other.dat"), "record\n", {"--printer", "tcp://127.0.0.1:1"});
    EXPECT_EQ(nobody.exitStatus, 0) << Describe(nobody);
    EXPECT_EQ(After(nobody, "error: cannot connect to 127.0.0.1:1: ").rfind("Connection refused", 0), 0u)
        << Describe(nobody);
    EXPECT_EQ(After(nobody, "record: "), kDefaultRecord);
    EXPECT_TRUE(FileExists(dir.File("other.dat")));
}

// The printer over TCP is switched off and on (printer-sim stopped and started
// again on the same port) between two "Set"s and before two "Play"s: each
// reaches the printer that came back, at the first try, and no message box
// appears. The script is fed a line at a time, so the printer can change
// between two lines.
TEST(LarkspurScript, PrinterRestartedBetweenSetsAndBeforePlay) {
    TempFolder dir;
    const std::vector<std::string> quick = {"restart-ms=0", "ready-ms=0", "--verbose"};
    auto startPrinter = [&](const std::string& port, const std::string& log) {
        std::vector<std::string> args = {"--port", port};
        args.insert(args.end(), quick.begin(), quick.end());
        return std::make_unique<BackgroundProcess>(PRINTER_SIM_PROGRAM, args, dir.File(log));
    };
    std::unique_ptr<BackgroundProcess> printer = startPrinter("0", "first.log");
    const std::string prefix = "listening 127.0.0.1:";
    ASSERT_EQ(printer->FirstLine().rfind(prefix, 0), 0u) << printer->FirstLine();
    const std::string port = printer->FirstLine().substr(prefix.size());

    InteractiveProcess larkspur(kProgram, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data",
                                           dir.File("buzzer.dat"), "--printer", "tcp://127.0.0.1:" + port});
    ASSERT_TRUE(larkspur.Running());
    larkspur.Send("click 1002");
    larkspur.Send("select 1018 4");
    larkspur.Send("set");
    ASSERT_TRUE(larkspur.WaitForLine("set: ")) << Describe(larkspur.Result());

    // Off and on: a new printer-sim process on the same port.
    printer->Stop();
    printer = startPrinter(port, "second.log");
    ASSERT_EQ(printer->FirstLine(), prefix + port);
    larkspur.Send("select 1018 5");
    larkspur.Send("set");
    ASSERT_TRUE(larkspur.WaitForLine("set: ")) << Describe(larkspur.Result());

    printer->Stop();
    printer = startPrinter(port, "third.log");
    ASSERT_EQ(printer->FirstLine(), prefix + port);
    larkspur.Send("select 1028 3");
    larkspur.Send("click 1029");
    larkspur.Send("click 1029");
    larkspur.Send("record");
    const ProcessResult& r = larkspur.Finish();
    printer->Stop();
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);

    std::vector<std::string> sets;
    for (const std::string& line : r.OutLines())
        if (line.rfind("set: ", 0) == 0) sets.push_back(line);
    EXPECT_EQ(sets, (std::vector<std::string>{"set: stored", "set: stored"})) << Describe(r);
    EXPECT_EQ(r.out.find("message:"), std::string::npos) << Describe(r);
    const std::vector<std::string> lines = r.OutLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "click 1029: done"), 2) << Describe(r);
    EXPECT_EQ(Word(After(r, "record: "), kAutoCutPattern), 5u) << Describe(r);
    // What each printer was asked, in its own words.
    std::string second = ReadFileText(dir.File("second.log"));
    std::string third = ReadFileText(dir.File("third.log"));
    EXPECT_NE(second.find("write settings"), std::string::npos) << second;
    EXPECT_NE(second.find(": ack, restarting"), std::string::npos) << second;
    size_t firstTest = third.find("test buzzer pattern 3: ack");
    ASSERT_NE(firstTest, std::string::npos) << third;
    EXPECT_NE(third.find("test buzzer pattern 3: ack", firstTest + 1), std::string::npos) << third;
    EXPECT_EQ(third.find("write settings"), std::string::npos) << third;
}

// The folder of the data file goes away during a scripted run: the change
// that cannot be saved is reported once, naming the file, and the run ends
// with status 3 and a sentence on standard error, unless `data-file` keeps the
// settings in another file.
TEST(LarkspurScript, UnwritableDataFileIsNeverDroppedSilently) {
    for (bool rescue : {false, true}) {
        TempFolder dir;
        const std::string folder = dir.File("gone");
        std::filesystem::create_directories(folder);
        const std::string data = folder + "/buzzer.dat";
        const std::string other = dir.File("kept.dat");
        InteractiveProcess larkspur(kProgram,
                                    {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", data});
        ASSERT_TRUE(larkspur.Running());
        larkspur.Send("record");
        ASSERT_TRUE(larkspur.WaitForLine("record: ")) << Describe(larkspur.Result());
        std::filesystem::remove_all(folder);
        larkspur.Send("click 1002");
        larkspur.Send("set");
        larkspur.Send("record");
        larkspur.Send("tree");
        if (rescue) larkspur.Send("data-file " + other);
        const ProcessResult& r = larkspur.Finish();
        std::vector<std::string> errors;
        for (const std::string& line : r.OutLines())
            if (line.rfind("error: ", 0) == 0) errors.push_back(line);
        ASSERT_EQ(errors.size(), 1u) << "once per change\n" << Describe(r);
        EXPECT_EQ(errors[0].rfind("error: the settings could not be saved in " + data + ": ", 0), 0u) << errors[0];
        EXPECT_TRUE(HasLine(r, "set: stored")) << Describe(r);
        if (rescue) {
            EXPECT_TRUE(HasLine(r, "data-file " + other + ": saved")) << Describe(r);
            EXPECT_EQ(r.exitStatus, 0) << Describe(r);
            ProcessResult check = RunScript(other, "record\n");
            EXPECT_EQ(Word(After(check, "record: "), kBuzzerSelect), 1u) << Describe(check);
        } else {
            EXPECT_EQ(r.exitStatus, 3) << Describe(r);
            EXPECT_NE(r.err.find("larkspur: the settings could not be saved in " + data), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("they are lost"), std::string::npos) << r.err;
        }
    }
}

// The host context carries the options: with mode word 4 the page offers no
// buzzer test and "Set" stores without writing to the printer.
TEST(LarkspurScript, ModeWordReachesThePage) {
    TempFolder dir;
    ProcessResult r = RunScript(dir.File("buzzer.dat"),
                                "click 1002\n"
                                "select 1008 0\n"
                                "tree\n"
                                "set\n"
                                "record\n",
                                {"--mode-word", "4", "--interface-kind", "4", "--interface-name", "Wi-Fi"});
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);
    EXPECT_NE(r.out.find("1029 Button \"Play\" hidden"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1028 ComboBox \"Pattern A\" hidden"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1008 ComboBox \"Does not sound\" shown enabled"), std::string::npos) << r.out;
    EXPECT_TRUE(HasLine(r, "set: stored")) << Describe(r);
    EXPECT_TRUE(ProgressValues(r).empty()) << "no printer traffic\n" << Describe(r);
    std::string record = After(r, "record: ");
    EXPECT_EQ(Word(record, kBuzzerSelect), 1u) << record;
    EXPECT_EQ(Word(record, kAutoCutCount), 0u) << record;
}

// The language of the page: Japanese from its file, printed as UTF-8; a
// language without a file falls back to English with the plug-in's notice.
TEST(LarkspurScript, LanguagesAndTheEnglishFallback) {
    TempFolder dir;
    ProcessResult japanese = RunScript(dir.File("a.dat"), "tree\n", {"--lang", "0411"});
    ASSERT_EQ(japanese.exitStatus, 0) << Describe(japanese);
    EXPECT_NE(japanese.out.find("1002 Button \"\u30AA\u30D7\u30B7\u30E7\u30F3\u30D6\u30B6\u30FC\""), std::string::npos)
        << japanese.out;
    EXPECT_EQ(japanese.out.find("message:"), std::string::npos) << japanese.out;

    ProcessResult fallback = RunScript(dir.File("b.dat"), "tree\n", {"--lang", "0410"});
    ASSERT_EQ(fallback.exitStatus, 0) << Describe(fallback);
    EXPECT_TRUE(HasLine(
        fallback, "message: Larkspur Utility: Could not find the required files.\\nDisplaying the screen in English."))
        << Describe(fallback);
    EXPECT_NE(fallback.out.find("1002 Button \"Optional Buzzer\""), std::string::npos) << fallback.out;
}

// Bad options: a clear error on standard error, exit status 2, nothing run.
TEST(LarkspurOptionsProcess, BadOptionsExitWithStatusTwo) {
    static const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"}, {{"--lang", "zz"}, "--lang"},
        {{"--printer", "usb"}, "--printer"},     {{"--clock"}, "--clock needs a value"},
        {{"--port-flags", "1"}, "--port-flags"}, {{"extra"}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        ProcessResult r = RunProcess(kProgram, c.args, "");
        EXPECT_EQ(r.exitStatus, 2) << Describe(r);
        EXPECT_NE(r.err.find("larkspur: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    ProcessResult help = RunProcess(kProgram, {"--help"}, "");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--printer sim|tcp://HOST:PORT"), std::string::npos);
    // Every language file that ships is named in the help.
    for (const auto& entry : std::filesystem::directory_iterator(kLangDir)) {
        if (entry.path().extension() != ".DAT") continue;
        const std::string name = entry.path().stem().string();
        EXPECT_NE(help.out.find(name + " "), std::string::npos) << name << " is not listed\n" << help.out;
    }
    // printer-sim's usage line names every option.
    ProcessResult simHelp = RunProcess(PRINTER_SIM_PROGRAM, {"--help"}, "");
    EXPECT_EQ(simHelp.OutLines().empty() ? "" : simHelp.OutLines().front(),
              "usage: printer-sim [--port N] [--printers N] [--idle-ms N] [--verbose] [SETTING ...]");
}

// Every program says which release it belongs to: its name and the project's
// one version, alone on standard output, whatever else the line holds.
TEST(LarkspurOptionsProcess, EveryProgramShowsTheProjectsVersion) {
    static const struct {
        std::string program;
        const char* name;
    } cases[] = {{kProgram, "larkspur"}, {PRINTER_SIM_PROGRAM, "printer-sim"}, {LANGCHECK_PROGRAM, "langcheck"}};
    for (const auto& c : cases) {
        ProcessResult r = RunProcess(c.program, {"--version"}, "");
        EXPECT_EQ(r.exitStatus, 0) << c.name << "\n" << Describe(r);
        EXPECT_EQ(r.out, std::string(c.name) + " " + bz::kProjectVersion + "\n") << c.name;
        EXPECT_TRUE(r.err.empty()) << c.name << ": " << r.err;
        ProcessResult help = RunProcess(c.program, {"--help"}, "");
        EXPECT_NE(help.out.find("--version"), std::string::npos) << c.name << "'s help does not name --version";
    }
    // An option that takes no value is refused one.
    ProcessResult valued = RunProcess(kProgram, {"--version=2"}, "");
    EXPECT_EQ(valued.exitStatus, 2) << Describe(valued);
    EXPECT_NE(valued.err.find("--version takes no value"), std::string::npos) << valued.err;
}

// A data file that other pages' entries fill to 40 bytes under what a data
// file may take has no room for the page's record: the start says so and
// leaves the file as it was, so that the next start still reads it, instead
// of writing a file that every later start refuses.
TEST(LarkspurOptionsProcess, NoDataFileIsSavedThatTheNextStartRefuses) {
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    const uint64_t kEntryBytes = MemoryPluginDataStream::kMaxBytes;
    {
        PluginDataManager others;
        for (uint32_t i = 0; i < 15; ++i)
            others.AddEntry(0x10100 + i, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(kEntryBytes, 3));
        // The file's fixed 16 bytes and 21 per entry before its bytes.
        const uint64_t used = 16 + 16 * 21 + 15 * kEntryBytes + 40;
        others.AddEntry(0x10200, PluginDataManager::StreamKind::Memory,
                        std::vector<uint8_t>(PluginDataManager::kMaxFileBytes - used, 4));
        ASSERT_TRUE(others.SaveToFile(data));
    }
    const std::string before = ReadFileText(data);
    ASSERT_EQ(before.size(), PluginDataManager::kMaxFileBytes - 40);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProcessResult r = RunScript(data, "record\n");
        EXPECT_EQ(r.exitStatus, 1) << Describe(r);
        EXPECT_NE(r.err.find("cannot write the data file " + data), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("more than the 16777216 bytes a data file may take"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("cannot be used"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFileText(data) == before) << "the data file was replaced";
    }
}

// Start-up failures are explained and leave the data alone: a damaged data
// file, a missing plug-in, a folder without language files (the plug-in shows
// its message and closes the utility).
TEST(LarkspurOptionsProcess, StartFailuresAreExplained) {
    TempFolder dir;
    std::string data = dir.File("buzzer.dat");
    WriteFileText(data, "not a data file");
    ProcessResult damaged = RunScript(data, "record\n");
    EXPECT_EQ(damaged.exitStatus, 1) << Describe(damaged);
    EXPECT_NE(damaged.err.find("cannot be used"), std::string::npos) << damaged.err;
    EXPECT_EQ(ReadFileText(data), "not a data file");

    ProcessResult noModule = RunScript(dir.File("b.dat"), "record\n", {"--module", dir.File("nothing.so")});
    EXPECT_EQ(noModule.exitStatus, 1) << Describe(noModule);
    EXPECT_NE(noModule.err.find("cannot load the plug-in module " + dir.File("nothing.so") + ": there is no such file"),
              std::string::npos)
        << noModule.err;
    // A file that is not a module says so in words, not as a number.
    WriteFileText(dir.File("text.so"), "not a module");
    ProcessResult notModule = RunScript(dir.File("b2.dat"), "record\n", {"--module", dir.File("text.so")});
    EXPECT_EQ(notModule.exitStatus, 1) << Describe(notModule);
    EXPECT_NE(notModule.err.find("it is not a module this program can load"), std::string::npos) << notModule.err;
    EXPECT_EQ(notModule.err.find("(error"), std::string::npos) << notModule.err;

    // A data file in use by another utility (its lock held) is not touched.
    std::string shared = dir.File("shared.dat");
    int lock = open((shared + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    ProcessResult busy = RunScript(shared, "record\n");
    close(lock);
    EXPECT_EQ(busy.exitStatus, 1) << Describe(busy);
    EXPECT_NE(busy.err.find("another larkspur is using the data file"), std::string::npos) << busy.err;
    EXPECT_FALSE(FileExists(shared));

    TempFolder emptyLang;
    ProcessResult noTexts = RunScript(dir.File("c.dat"), "record\n", {"--lang-dir", emptyLang.Path()});
    EXPECT_EQ(noTexts.exitStatus, 1) << Describe(noTexts);
    EXPECT_TRUE(
        HasLine(noTexts, "message: Larkspur Utility: Could not find the required files.\\nClosing application."))
        << Describe(noTexts);
    EXPECT_NE(noTexts.err.find("closed the utility"), std::string::npos) << noTexts.err;
    EXPECT_NE(noTexts.err.find("the language folder " + emptyLang.Path() + " holds no 0409.DAT"), std::string::npos)
        << noTexts.err;
    ProcessResult noFolder = RunScript(dir.File("d.dat"), "record\n", {"--lang-dir", dir.File("no-such-folder")});
    EXPECT_EQ(noFolder.exitStatus, 1) << Describe(noFolder);
    EXPECT_NE(noFolder.err.find("the language folder " + dir.File("no-such-folder") + " does not exist"),
              std::string::npos)
        << noFolder.err;
}

// --- the terminal front end under tmux --------------------------------------

// Start the front end, move, change a combo box, "Set", and read the screen.
TEST(LarkspurTerminal, ChangeAComboAndSetUnderTmux) {
    if (!FileExists(TMUX_PROGRAM)) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    std::string data = dir.File("buzzer.dat");
    TmuxSession tmux;
    // Italian has no language file: the plug-in says so in a message box and
    // shows the English texts.
    std::string command = "env LANG=C.UTF-8 TERM=xterm-256color " + kProgram + " --clock virtual --lang 0410" +
                          " --lang-dir " + kLangDir + " --data " + data;
    ProcessResult started = tmux.Start(command, 110, 40);
    ASSERT_EQ(started.exitStatus, 0) << Describe(started);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("Displaying the screen in English.", screen)) << screen;
    EXPECT_NE(screen.find("[ OK ]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Larkspur Utility"), std::string::npos) << screen;
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
    EXPECT_NE(screen.find("First run"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("When an error occurs:"), std::string::npos) << "rows hidden while disabled\n" << screen;

    // Down in the radio group chooses "Optional Buzzer" and shows the rows.
    tmux.Keys({"Down"});
    ASSERT_TRUE(tmux.WaitFor("(*) Optional Buzzer", screen)) << screen;
    ASSERT_TRUE(tmux.WaitFor("When an error occurs:", screen)) << screen;
    // Tab goes to the next control in the template's order, drawer 1's count;
    // Enter opens its list, Up and Enter choose "Does not sound".
    tmux.Keys({"Tab"});
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("│*Once", screen)) << screen;
    tmux.Keys({"Up"});
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Chose \"Does not sound\".", screen)) << screen;
    // "Set" writes to the simulator; the status line says how it went.
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor("Set: the printer took the settings, and they are stored.", screen)) << screen;
    EXPECT_NE(screen.find("Larkspur Utility - Buzzer settings"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[Does not sound"), std::string::npos) << screen;
    EXPECT_NE(screen.find("When drawer 1 is driven:"), std::string::npos) << screen;
    EXPECT_TRUE(ShowsButton(screen, "Play")) << screen;
    EXPECT_FALSE(ShowsButton(screen, "Set")) << "the Set button stays hidden\n" << screen;

    // The menu exports the settings into a JSON file named on the status line.
    std::string json = dir.File("exported.json");
    tmux.Keys({"m"});
    ASSERT_TRUE(tmux.WaitFor("Export the settings to a JSON file", screen)) << screen;
    tmux.Keys({"2"});
    ASSERT_TRUE(tmux.WaitFor("Export to:", screen)) << screen;
    tmux.Keys({"C-u"});
    tmux.Keys({"-l", json});
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Exported the settings to " + json + ".", screen)) << screen;
    EXPECT_NE(ReadFileText(json).find("\"PulseCommand1Count\": \"NotSound\""), std::string::npos) << ReadFileText(json);

    // q leaves the page and quits; the terminal is given back.
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();

    ProcessResult check = RunScript(data, "record\n");
    ASSERT_EQ(check.exitStatus, 0) << Describe(check);
    std::string record = After(check, "record: ");
    EXPECT_EQ(Word(record, kBuzzerSelect), 1u) << record;
    EXPECT_EQ(Word(record, kPulse1Count), 0u) << record;
    EXPECT_EQ(Word(record, kPulse1Pattern), 1u) << record;
}

}  // namespace
