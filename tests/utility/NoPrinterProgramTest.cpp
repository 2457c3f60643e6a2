// No printer at start: the utility on a tcp:// address where nothing listens
// starts all the same, shows and exports the stored settings and says once,
// naming the address once, that the printer cannot be reached; Set and Play
// try it again, and a printer-sim started later on that port is used.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kProgram = LARKSPUR_PROGRAM;
const std::string kLangDir = LARKSPUR_LANG_DIR;
const std::string kListening = "listening 127.0.0.1:";

std::string Describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exitStatus) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A loopback port where nothing listens: one printer-sim was given, then
// stopped.
std::string FreePort() {
    BackgroundProcess probe(PRINTER_SIM_PROGRAM, {"--port", "0"});
    std::string port = probe.FirstLine().rfind(kListening, 0) == 0 ? probe.FirstLine().substr(kListening.size()) : "";
    probe.Stop();
    return port;
}

std::unique_ptr<BackgroundProcess> StartPrinter(const std::string& port, const std::string& log) {
    return std::make_unique<BackgroundProcess>(
        PRINTER_SIM_PROGRAM, std::vector<std::string>{"--port", port, "restart-ms=0", "ready-ms=0", "--verbose"}, log);
}

TEST(LarkspurNoPrinter, StartsExportsAndUsesAPrinterThatComesUpLater) {
    TempFolder dir;
    const std::string port = FreePort();
    ASSERT_FALSE(port.empty());
    const std::string where = "127.0.0.1:" + port;
    InteractiveProcess larkspur(kProgram, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data",
                                           dir.File("buzzer.dat"), "--printer", "tcp://" + where});
    ASSERT_TRUE(larkspur.Running());
    larkspur.Send("export " + dir.File("stored.json"));
    ASSERT_TRUE(larkspur.WaitForLine("export ")) << Describe(larkspur.Result());
    larkspur.Send("click 1002");
    larkspur.Send("set");
    ASSERT_TRUE(larkspur.WaitForLine("set: ")) << Describe(larkspur.Result());

    // The printer is switched on: the next Set reaches it.
    std::unique_ptr<BackgroundProcess> printer = StartPrinter(port, dir.File("printer.log"));
    ASSERT_EQ(printer->FirstLine(), kListening + port);
    larkspur.Send("set");
    larkspur.Send("record");
    const ProcessResult& r = larkspur.Finish();
    printer->Stop();
    ASSERT_EQ(r.exitStatus, 0) << Describe(r);

    std::vector<std::string> errors, sets;
    for (const std::string& line : r.OutLines()) {
        if (line.rfind("error: ", 0) == 0) errors.push_back(line);
        if (line.rfind("set: ", 0) == 0) sets.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u) << Describe(r);
    EXPECT_NE(errors[0].find("cannot connect to " + where), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("the stored settings are shown, and set and Play try the printer again"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(Count(r.out, where), 1u) << "the address is named once\n" << Describe(r);
    EXPECT_EQ(sets, (std::vector<std::string>{"set: not stored: the printer cannot be reached, also when tried again",
                                              "set: stored"}))
        << Describe(r);
    EXPECT_NE(ReadFileText(dir.File("stored.json")).find("\"Select\""), std::string::npos);
    EXPECT_NE(ReadFileText(dir.File("printer.log")).find("write settings"), std::string::npos);
}

// The terminal says it in its status line, with the address only in the title
// bar; Set and Play say that the printer is still not reached.
TEST(LarkspurNoPrinter, TheTerminalSaysSoAndSetAndPlayTryAgain) {
    if (!FileExists(TMUX_PROGRAM)) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    TempFolder dir;
    const std::string port = FreePort();
    ASSERT_FALSE(port.empty());
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang-dir " + kLangDir + " --data " + dir.File("b.dat") +
                                         " --printer tcp://127.0.0.1:" + port),
                         100, 30)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("The printer cannot be reached; the stored settings are shown.", screen)) << screen;
    EXPECT_EQ(Count(screen, "127.0.0.1:" + port), 1u) << screen;
    tmux.Keys({"s"});
    ASSERT_TRUE(tmux.WaitFor("Failed to change settings.", screen)) << screen;
    tmux.Keys({"Enter"});  // the page's own box
    ASSERT_TRUE(tmux.WaitFor("Set: the printer cannot be reached, also when tried again", screen)) << screen;
    // "Optional Buzzer" shows the rows and "Play"; back past the first radio
    // button to "Play", the last stop.
    tmux.Keys({"BTab", "Enter"});
    ASSERT_TRUE(tmux.WaitFor("(*) Optional Buzzer", screen)) << screen;
    tmux.Keys({"BTab", "BTab", "Enter"});
    ASSERT_TRUE(tmux.WaitFor("Cannot communicate with the printer.", screen)) << screen;
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Play: the printer cannot be reached, also when tried again.", screen)) << screen;
    // The choice of buzzer is stored on leaving, never written: the reminder.
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor("Settings not written to the printer", screen)) << screen;
    tmux.Keys({"Right", "Enter"});
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
}

}  // namespace
