// The address the mode's tests give a printer that cannot be reached: while
// it is held, no printer-sim (this test's or one of the tests running beside
// it) can take its port, and the mode finds nothing there, at once.
#include <gtest/gtest.h>

#include "tests/fleet/FleetFixture.h"

namespace {

TEST(FleetClosedPort, NoPrinterCanTakeItAndTheModeFindsNothingThere) {
    TempFolder folder;
    const ClosedPort closed;
    ASSERT_FALSE(closed.port.empty());
    // A printer-sim asked for that very port cannot have it.
    const ProcessResult taken = RunProcess(PRINTER_SIM_PROGRAM, {"--port", closed.port}, "", 10000);
    EXPECT_EQ(taken.exitStatus, 1) << taken.out << taken.err;
    EXPECT_NE(taken.err.find("cannot listen on 127.0.0.1:" + closed.port), std::string::npos) << taken.err;
    EXPECT_EQ(taken.out.find("listening"), std::string::npos) << taken.out;

    // Nor is it handed out as a free port to the next printer-sims.
    std::vector<std::unique_ptr<Simulator>> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(std::make_unique<Simulator>(folder, "other" + std::to_string(i), std::vector<std::string>{}));
        ASSERT_FALSE(others.back()->port.empty());
        EXPECT_NE(others.back()->port, closed.port);
    }
}

TEST_F(ManyPrintersProgram, APrinterAtAClosedPortIsNotReached) {
    const ClosedPort closed;
    ASSERT_FALSE(closed.port.empty());
    WriteFileText(list, "off " + closed.Address() + "\n");
    const ProcessResult result = Run();
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_EQ(Entry(Report(), "off")["outcome"], "not-stored") << result.out;
    EXPECT_EQ(Entry(Report(), "off")["reason"], "the printer cannot be reached, also when tried again") << result.out;
}

}  // namespace
