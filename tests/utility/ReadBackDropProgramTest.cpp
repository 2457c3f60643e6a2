// The utility against a printer that takes the settings, comes back from its
// restart and then goes away for good in the middle of the read-back: the
// "Set" waits exactly as long as the page's rules allow, no longer, says
// while it reconnects to read back, and the script says what became of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;

// The tick counts of the script's "clock: N ms" lines, in order.
std::vector<uint64_t> ClockReadings(const ProcessResult& r) {
    std::vector<uint64_t> ticks;
    for (const std::string& line : r.OutLines())
        if (line.rfind("clock: ", 0) == 0) ticks.push_back(std::stoull(line.substr(7)));
    return ticks;
}

std::string LineStartingWith(const ProcessResult& r, const std::string& prefix) {
    for (const std::string& line : r.OutLines())
        if (line.rfind(prefix, 0) == 0) return line;
    return "(none)";
}

TEST(LarkspurReadBackDrop, TheSetWaitsWhatTheRulesSayAndSaysHowItEnded) {
    // The page's rules for a wired printer, written out:
    //  - after the write, the first restart wait: 10 steps of 500 ms;
    //  - the simulator is back after its 3000 ms restart and 600 ms of
    //    settling, before the first "is it back?" question, which therefore
    //    succeeds at once, as do the reconnect's open and the ready state;
    //  - 1000 ms before the first read of the read-back;
    //  - 30 reads, each failing at once (the printer is gone), each followed
    //    by a 1000 ms pause; the 60-second limit of the read-back is not
    //    reached (29 s have passed at the last check);
    //  - the reconnect at the end fails at its first preparation step, at
    //    once, while the printer is off.
    const uint64_t restartWait = 10 * 500;
    const uint64_t beforeFirstRead = 1000;
    const uint64_t reads = 30 * 1000;
    const uint64_t expected = restartWait + beforeFirstRead + reads;

    TempFolder dir;
    ProcessResult r = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dir.File("b.dat")},
        "printer readback=drop\nclock\nset\nclock\n");
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(LineStartingWith(r, "error:"), "(none)") << r.out;
    const std::vector<uint64_t> ticks = ClockReadings(r);
    ASSERT_EQ(ticks.size(), 2u) << r.out;
    EXPECT_EQ(ticks[1] - ticks[0], expected) << r.out;
    // The page says nothing while it reconnects; the stage line says it.
    const std::vector<std::string> lines = r.OutLines();
    const auto stage =
        std::find(lines.begin(), lines.end(), "stage: Reconnecting to the printer to read the settings back...");
    ASSERT_NE(stage, lines.end()) << r.out;
    ASSERT_NE(stage, lines.begin());
    EXPECT_EQ(*(stage - 1), "progress: 100") << "after the last failed read\n" << r.out;
    ASSERT_NE(stage + 1, lines.end());
    EXPECT_EQ(*(stage + 1), "progress: 100") << "the end of the run\n" << r.out;
    EXPECT_EQ(LineStartingWith(r, "message: "), "message: Larkspur Utility: Failed to change settings.") << r.out;
    EXPECT_EQ(LineStartingWith(r, "set: "),
              "set: not stored: the printer took the settings, but the connection to it was lost while they were "
              "read back; it may hold the new settings, so read them from the printer to check")
        << r.out;
}

// A healthy printer's reconnect at the end of the read-back works at once:
// no stage line, the words stay the values' own.
TEST(LarkspurReadBackDrop, AHealthyReconnectSaysNothingMore) {
    TempFolder dir;
    ProcessResult r = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dir.File("b.dat")},
        "set\nset\n");
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(LineStartingWith(r, "stage: "), "(none)") << r.out;
    EXPECT_EQ(LineStartingWith(r, "set: "), "set: stored") << r.out;
}

}  // namespace
