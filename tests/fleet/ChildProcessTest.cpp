// The many-printers mode's children (host/fleet/ChildProcess.h), on the
// built utility itself: its lines arrive whole, a child that waits for ever
// is ended and reaped, and a program that cannot be started says so.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "tests/fleet/ChildLines.h"
#include "tests/utility/ProcessRunner.h"

using larkspur::ChildProcess;
using larkspur::WaitForChildren;

namespace {

TEST(ChildProcess, TwoChildrenAnswerTheirOwnLinesAndEnd) {
    TempFolder folder;
    ChildProcess a, b;
    ASSERT_TRUE(a.Start(LARKSPUR_PROGRAM, {"--script", "--clock=virtual", "--data=" + folder.File("a.dat")}));
    ASSERT_TRUE(b.Start(LARKSPUR_PROGRAM, {"--script", "--clock=virtual", "--data=" + folder.File("b.dat")}));
    EXPECT_TRUE(a.Write("click 1002\nmenu 1\nrecord\n"));
    EXPECT_TRUE(b.Write("record\n"));
    a.CloseInput();
    b.CloseInput();
    const std::vector<std::string> linesA = LinesUntilEnded(a, 30);
    const std::vector<std::string> linesB = LinesUntilEnded(b, 30);
    ASSERT_TRUE(a.Ended());
    ASSERT_TRUE(b.Ended());
    EXPECT_EQ(a.ExitStatus(), 0) << a.ErrorText();
    EXPECT_EQ(b.ExitStatus(), 0) << b.ErrorText();
    ASSERT_EQ(linesA.size(), 3u);
    EXPECT_EQ(linesA[0], "click 1002: done");
    EXPECT_EQ(linesA[1], "menu 1: 0");
    EXPECT_EQ(linesA[2].rfind("record: 504E44", 0), 0u) << linesA[2];
    ASSERT_EQ(linesB.size(), 1u);
    EXPECT_EQ(linesB[0].rfind("record: 504E44", 0), 0u) << linesB[0];
    EXPECT_NE(linesA[2], linesB[0]) << "each child answered for its own page";
}

TEST(ChildProcess, AChildThatWaitsForEverIsEndedAndReaped) {
    TempFolder folder;
    ChildProcess child;
    // The scripted mode waits for its next line as long as its input is open.
    ASSERT_TRUE(child.Start(LARKSPUR_PROGRAM, {"--script", "--clock=virtual", "--data=" + folder.File("p.dat")}));
    WaitForChildren({&child}, 200);
    EXPECT_FALSE(child.Ended());
    child.Kill();
    LinesUntilEnded(child, 30);
    ASSERT_TRUE(child.Ended());
    EXPECT_EQ(child.ExitStatus(), -1);
    EXPECT_EQ(child.Signal(), 9);
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy) {
    ChildProcess child;
    const HostResult started = child.Start("/nonexistent/larkspur", {"--script"});
    EXPECT_FALSE(started);
    EXPECT_NE(started.Message().find("/nonexistent/larkspur"), std::string::npos) << started.Message();
}

}  // namespace
