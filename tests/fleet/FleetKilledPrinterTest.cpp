// A printer that goes away in the middle of its Set, while others store:
// one printer-sim process killed (SIGKILL) and one stopped (SIGSTOP) after
// each took the write, during the restart that follows it. The mode runs on
// the real clock, so the page's restart wait (five seconds before the first
// probe) leaves time to act in; each victim restarts for long enough that
// it is still restarting when it goes.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "host/fleet/PrinterRun.h"
#include "tests/fleet/FleetFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A printer-sim process that the test can kill or stop itself; its --verbose
// log is what it wrote on standard error.
struct Victim {
    explicit Victim(const std::string& name) : name(name) {
        if (!process.Start(PRINTER_SIM_PROGRAM, {"--port", "0", "--verbose", "restart-ms=30000"})) return;
        process.CloseInput();
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (port.empty() && !process.Ended() && Clock::now() < end) {
            larkspur::WaitForChildren({&process}, 100);
            for (const std::string& line : process.TakeLines())
                if (line.rfind("listening 127.0.0.1:", 0) == 0) port = line.substr(20);
        }
    }
    std::string Address() const { return "tcp://127.0.0.1:" + port; }
    const std::string& Log() const { return process.ErrorText(); }
    bool Shows(const std::string& what) const { return Log().find(what) != std::string::npos; }

    std::string name;
    std::string port;
    larkspur::ChildProcess process;
};

using ManyPrintersLosingOne = ManyPrintersProgram;

TEST_F(ManyPrintersLosingOne, APrinterKilledOrStoppedInItsRestartIsReportedNotStoredWhileTheOthersStore) {
    Simulator first(folder, "first", {});
    Simulator second(folder, "second", {});
    Victim killed("killed");
    Victim stopped("stopped");
    ASSERT_FALSE(first.port.empty());
    ASSERT_FALSE(second.port.empty());
    ASSERT_FALSE(killed.port.empty()) << killed.Log();
    ASSERT_FALSE(stopped.port.empty()) << stopped.Log();
    WriteFileText(list, "first " + first.Address() + "\nkilled " + killed.Address() + "\nsecond " + second.Address() +
                            "\nstopped " + stopped.Address() + "\n");

    larkspur::ChildProcess mode;
    const auto started = Clock::now();
    ASSERT_TRUE(mode.Start(LARKSPUR_PROGRAM, {"--printers", list, "--document", document, "--data-dir", dataDir,
                                              "--report", report, "--jobs", "4", "--lang-dir", LARKSPUR_LANG_DIR}));
    mode.CloseInput();
    std::vector<std::string> lines;
    auto pump = [&](int ms) {
        larkspur::WaitForChildren({&mode, &killed.process, &stopped.process}, ms);
        for (std::string& line : mode.TakeLines()) lines.push_back(std::move(line));
    };
    auto all = [&] {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text + mode.ErrorText();
    };

    // Each victim goes a second after its log shows the write taken and the
    // restart begun: by then the utility has had the acknowledgement and is
    // in the page's five seconds before its first probe.
    bool isKilled = false, isStopped = false;
    Clock::time_point killedRestarts{}, stoppedRestarts{};
    const auto actBy = Clock::now() + std::chrono::seconds(20);
    while ((!isKilled || !isStopped) && !mode.Ended() && Clock::now() < actBy) {
        pump(20);
        const auto now = Clock::now();
        if (killedRestarts == Clock::time_point{} && killed.Shows("ack, restarting")) killedRestarts = now;
        if (stoppedRestarts == Clock::time_point{} && stopped.Shows("ack, restarting")) stoppedRestarts = now;
        if (!isKilled && killedRestarts != Clock::time_point{} && now - killedRestarts >= std::chrono::seconds(1)) {
            ASSERT_EQ(::kill(static_cast<pid_t>(killed.process.Id()), SIGKILL), 0);
            isKilled = true;
        }
        if (!isStopped && stoppedRestarts != Clock::time_point{} && now - stoppedRestarts >= std::chrono::seconds(1)) {
            ASSERT_EQ(::kill(static_cast<pid_t>(stopped.process.Id()), SIGSTOP), 0);
            isStopped = true;
        }
    }
    ASSERT_TRUE(isKilled) << killed.Log() << all();
    ASSERT_TRUE(isStopped) << stopped.Log() << all();

    // The run ends by itself, within the page's own time limits of a Set
    // (175 s); the victims' restart waits and their attempts take well
    // under a minute, so the test waits no longer than its own timeout
    // allows.
    const auto limit = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(larkspur::PrinterTimeLimitMs()),
                                                           std::chrono::seconds(100));
    while (!mode.Ended() && Clock::now() - started < limit) pump(100);
    ASSERT_TRUE(mode.Ended()) << "still running after " << limit.count() << " ms\n" << all();
    for (std::string& line : mode.TakeLines()) lines.push_back(std::move(line));
    EXPECT_EQ(mode.ExitStatus(), 1) << all();

    // What each printer's own log shows: the victims took the write and
    // were never read back; the others were.
    for (const Victim* v : {&killed, &stopped}) {
        EXPECT_TRUE(v->Shows("write settings")) << v->name << "\n" << v->Log();
        EXPECT_FALSE(v->Shows("read settings")) << v->name << "\n" << v->Log();
    }
    EXPECT_TRUE(killed.process.Ended());
    EXPECT_EQ(killed.process.Signal(), SIGKILL);
    for (const Simulator* s : {&first, &second}) {
        EXPECT_EQ(s->Writes(), 1u) << s->Log();
        EXPECT_EQ(s->Count("read settings"), 1u) << s->Log();
    }

    // The table and the report say the same.
    const ProcessResult asTable{0, 0, false, all(), ""};
    const nlohmann::json r = Report();
    for (const char* name : {"first", "second"}) {
        EXPECT_EQ(Entry(r, name)["outcome"], "stored") << name;
        EXPECT_NE(Row(asTable, name).find(" stored "), std::string::npos) << all();
    }
    // Gone, its port refuses; stopped, it takes no connection in time.
    const struct {
        const char* name;
        const char* because;
    } victims[] = {{"killed", "Connection refused"}, {"stopped", "timed out"}};
    for (const auto& v : victims) {
        const std::string reason = Entry(r, v.name)["reason"].get<std::string>();
        EXPECT_EQ(Entry(r, v.name)["outcome"], "not-stored") << v.name;
        EXPECT_EQ(reason.rfind("the printer did not come back after its restart", 0), 0u) << reason;
        EXPECT_NE(reason.find(v.because), std::string::npos) << reason;
        EXPECT_NE(Row(asTable, v.name).find("not stored"), std::string::npos) << all();
        EXPECT_NE(Row(asTable, v.name).find(reason), std::string::npos) << all();
    }
    EXPECT_EQ(r["stored"], 2);
    EXPECT_EQ(r["failed"], 2);
    EXPECT_NE(all().find("4 printers: 2 stored, 2 failed, 0 not started."), std::string::npos) << all();
}

}  // namespace
