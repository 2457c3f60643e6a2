// The many-printers mode's children on the system's own process calls
// (host/fleet/win/ChildProcess.cpp), under Wine in the Windows build, through
// real child programs: arguments arrive as they were given, whatever they
// hold; a child that writes much on both outputs is never held up; a killed
// child and a child's exit status are told apart; a child ends for us as
// soon as it does, whatever other children still run.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "platform/win32.h"

using larkspur::ChildProcess;
using larkspur::WaitForChildren;

namespace {

// Waits (real time, at most `seconds`) until `child` has ended, gathering its lines.
std::vector<std::string> LinesUntilEnded(ChildProcess& child, int seconds) {
    std::vector<std::string> lines;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!child.Ended() && std::chrono::steady_clock::now() < until) {
        WaitForChildren({&child}, 100);
        for (std::string& line : child.TakeLines()) lines.push_back(std::move(line));
    }
    for (std::string& line : child.TakeLines()) lines.push_back(std::move(line));
    return lines;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

TEST(WinChildProcess, EveryArgumentArrivesAsGivenByBothOfTheSystemsReaders) {
    // Each one a rule of the command line's quoting: blanks, quotes, runs of
    // backslashes before a quote, at the end and elsewhere, empty arguments,
    // text beyond ASCII (UTF-8 here, UTF-16 at the call).
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\\",
        "ends with a backslash\\",
        "ends with two\\\\",
        "C:\\Program Files\\Larkspur\\",
        "a\\\\\"b",
        "\\\\server\\share\\x y",
        "--printers=C:\\Läden\\Kassen list.txt",
        "日本語 の プリンター",
        "line\nbreak",
        "",
        "trailing blank ",
    };
    std::vector<std::string> given = {"args"};
    given.insert(given.end(), arguments.begin(), arguments.end());
    ChildProcess child;
    ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, given));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 30);
    ASSERT_TRUE(child.Ended());
    EXPECT_EQ(child.ExitStatus(), 0) << child.ErrorText();
    std::vector<std::string> expected;
    for (const char* reader : {"crt", "shell"})
        for (size_t i = 0; i < arguments.size(); ++i)
            expected.push_back(std::string(reader) + " " + std::to_string(i) + " " + Hex(arguments[i]));
    EXPECT_EQ(lines, expected);
}

TEST(WinChildProcess, AChildWritingFarMoreThanAPipeHoldsOnBothOutputsIsNeverHeldUp) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, {"chatty", "3000"}));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 60);
    ASSERT_TRUE(child.Ended()) << lines.size() << " lines so far";
    EXPECT_EQ(child.ExitStatus(), 0);
    ASSERT_EQ(lines.size(), 3001u);
    EXPECT_EQ(lines[2999].rfind("out 2999 x", 0), 0u) << lines[2999];
    EXPECT_EQ(lines.back(), "done");
    const std::string& errors = child.ErrorText();
    EXPECT_EQ(errors.rfind("err 0 x", 0), 0u);
    EXPECT_NE(errors.find("\nerr 2999 x"), std::string::npos);
    size_t expectedBytes = 0;
    for (int i = 0; i < 3000; ++i)
        expectedBytes += ("err " + std::to_string(i) + " " + std::string(200, 'x') + "\n").size();
    EXPECT_EQ(errors.size(), expectedBytes) << "nothing lost or doubled on the other pipe";
}

TEST(WinChildProcess, AKilledChildIsToldFromOneThatEndedWithAStatus) {
    struct Case {
        std::vector<std::string> arguments;
        bool kill;
        int status;
        int signal;
    };
    const std::vector<Case> cases = {
        {{"exit", "0"}, false, 0, 0},
        {{"exit", "7"}, false, 7, 0},
        {{"exit", "255"}, false, 255, 0},
        {{"exit", "1"}, false, 1, 0},
        // Waits for its input, which stays open: only the kill ends it.
        {{"wait"}, true, -1, 9},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, c.arguments));
        EXPECT_GT(child.Id(), 0);
        if (c.kill) {
            WaitForChildren({&child}, 200);
            EXPECT_FALSE(child.Ended()) << "it waits for its input";
            child.Kill();
        } else {
            child.CloseInput();
        }
        LinesUntilEnded(child, 30);
        ASSERT_TRUE(child.Ended()) << c.arguments[0];
        EXPECT_EQ(child.ExitStatus(), c.status) << c.arguments.back();
        EXPECT_EQ(child.Signal(), c.signal) << c.arguments.back();
    }
}

TEST(WinChildProcess, AChildEndsAsSoonAsItDoesWhileAnotherStartedAfterItStillRuns) {
    // The later child is started while the earlier one's pipes exist: had it
    // inherited their ends, the earlier child's output would stay open as
    // long as the later one runs, and the earlier one would never be over.
    ChildProcess earlier, later;
    ASSERT_TRUE(earlier.Start(FLEET_CHILD_HELPER, {"wait"}));
    ASSERT_TRUE(later.Start(FLEET_CHILD_HELPER, {"wait"}));
    earlier.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(earlier, 20);
    ASSERT_TRUE(earlier.Ended()) << "its output is held open by the other child";
    EXPECT_EQ(earlier.ExitStatus(), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"bye"}) << "the last line, without its line feed, once the output closed";
    WaitForChildren({&later}, 100);
    EXPECT_FALSE(later.Ended());
    later.CloseInput();
    EXPECT_EQ(LinesUntilEnded(later, 20), std::vector<std::string>{"bye"});
    EXPECT_TRUE(later.Ended());
}

TEST(WinChildProcess, AProgramThatCannotStartSaysWhy) {
    ChildProcess child;
    const HostResult started = child.Start("C:\\nonexistent\\larkspur.exe", {"--script"});
    EXPECT_FALSE(started);
    EXPECT_NE(started.Message().find("C:\\nonexistent\\larkspur.exe: "), std::string::npos) << started.Message();
    EXPECT_FALSE(child.Write("record\n"));
}

TEST(WinChildProcess, OwnProgramPathIsThisProgram) {
    const std::string own = larkspur::OwnProgramPath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.substr(own.size() - std::string("fleet_windows_tests.exe").size()), "fleet_windows_tests.exe") << own;
    // It starts again as a child: the path is whole.
    ChildProcess child;
    ASSERT_TRUE(child.Start(own, {"--gtest_list_tests", "--gtest_filter=WinChildProcess.OwnProgramPathIsThisProgram"}));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 30);
    ASSERT_TRUE(child.Ended());
    EXPECT_EQ(child.ExitStatus(), 0);
    std::string listed;
    for (const std::string& line : lines) listed += line + "\n";
    EXPECT_NE(listed.find("WinChildProcess.\r\n  OwnProgramPathIsThisProgram"), std::string::npos) << listed;
}

}  // namespace
