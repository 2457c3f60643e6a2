// "Set" end to end: the host sends the command of control 1015 to the page;
// the plug-in writes through the real engine module to the printer simulator,
// waits for the restart under the host's progress dialog, reads back and
// stores. Every wait runs on the virtual clock.
#include <chrono>
#include <ostream>
#include <thread>

#include "tests/worker/WorkerFixture.h"

namespace worker_test {
namespace {

using namespace std::chrono_literals;

class SetFlowTest : public WorkerHostTest {};

TEST_F(SetFlowTest, SucceedsAtFirstReadStoresAndKeepsSavedCopy) {
    Start();
    EditSettings();
    const size_t handlesBefore = platform::LiveHandleCount();
    const size_t threadsBefore = platform::RunningThreadCount();
    const uint64_t sleptBefore = platform::VirtualSleptMs();

    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80, 100}}));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(WordsOf(Printer().StoredSettings()), kEditedWords);
    EXPECT_EQ(Printer().AcceptedWrites(), 1u);
    EXPECT_EQ(Printer().ReadRequests(), 1u);
    // First restart wait 10 x 500 ms, the probe succeeds at once, the printer
    // is ready at once, then the 1000 ms before the first read.
    EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 6000u);

    // The host's side of the protocol: one dialog, run with the page as the
    // parameter and the block's 1 and 100, for a below-normal thread that it
    // saw end; the window is gone afterwards.
    EXPECT_EQ(Progress().CreateCount(), 1);
    EXPECT_EQ(Progress().RunCount(), 1);
    EXPECT_TRUE(Progress().LastRunSawThreadEnd());
    EXPECT_NE(Progress().LastRunParameter(), 0);
    EXPECT_EQ(Progress().LastBlockOne(), 1);
    EXPECT_EQ(Progress().LastBlockHundred(), 100);
    EXPECT_EQ(Progress().LastThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(Progress().LastRunEventSet());
    EXPECT_EQ(Progress().Handle(), nullptr);

    // Nothing left behind: lock free, thread and event handles closed.
    EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);

    // The saved copy equals what was stored: leaving the page stores nothing.
    EXPECT_EQ(LeavePage(), 0);
}

TEST_F(SetFlowTest, WritesAllEightWordsEvenWithTheRowsHidden) {
    Start();
    EditSettings();
    ClickSet();
    ASSERT_EQ(WordsOf(Stored()), kEditedWords);

    // "Disable Buzzer" hides the rows; their stored codes travel unchanged.
    ASSERT_TRUE(platform::ClickButton(Control(kRadioDisable)));
    ASSERT_FALSE(IsWindowVisible(Control(kAutoCutPattern)));
    Progress().Clear();
    ClickSet();

    Words expected = kEditedWords;
    expected[0] = 0;
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Printer().StoredSettings()), expected);
    EXPECT_EQ(WordsOf(Stored()), expected);
    EXPECT_EQ(Printer().AcceptedWrites(), 2u);
}

enum class HostFault { kNone, kNoProgressWindow, kResumeFails, kCreateThreadFails, kExitCodeUnreadable };

struct FailureCase {
    const char* name;
    std::vector<std::string> settings;  // simulator faults
    HostFault hostFault;
    std::vector<int32_t> progress;
    std::vector<std::u16string> boxes;
    uint32_t acceptedWrites;
    bool dialogRan;
    bool workerStored;  // the worker reached its store (only the unreadable exit code)
};

// Failure messages name the case.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> FailureCases() {
    const auto restartWait = Join({{40}, DefaultFirstWait()});
    return {
        {"WriteRefused", {"write=refuse"}, HostFault::kNone, {40, 100}, {kSetFailed}, 0, true, false},
        // A result that is neither success nor a failure code the engine
        // names is a failure all the same.
        {"WriteAnswersAnotherResult", {"write-result=2"}, HostFault::kNone, {40, 100}, {kSetFailed}, 0, true, false},
        {"NotReadyAtStart", {"status=16"}, HostFault::kNone, {}, {kSetFailed}, 0, false, false},
        {"StatusFailsAtStart", {"status=fail"}, HostFault::kNone, {}, {kSetFailed}, 0, false, false},
        {"NotReadyAfterRestart",
         {"ready-ms=70000"},
         HostFault::kNone,
         Join({restartWait, {100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"ReadBackDiffers",
         {"readback=differ"},
         HostFault::kNone,
         Join({restartWait, {80, 100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"ReadBackDiffersInBytes16To35",
         {"readback=differ-tail"},
         HostFault::kNone,
         Join({restartWait, {80, 100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"PrinterNeverBack",
         {"restart=never"},
         HostFault::kNone,
         Join({restartWait, DefaultFailedPolls(), {100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"PrinterBackTooLate",
         {"restart-ms=30000"},
         HostFault::kNone,
         Join({restartWait, DefaultFailedPolls(), {100}}),
         {kSetFailed},
         1,
         true,
         false},
        // The port's functions unusable: no probe can find the printer back.
        {"PortFunctionsUnavailable",
         {"available=0"},
         HostFault::kNone,
         Join({restartWait, DefaultFailedPolls(), {100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"TenFailedOpensAfterRestart",
         {"open-fail=10"},
         HostFault::kNone,
         Join({restartWait, {100}}),
         {kCommError},
         1,
         true,
         false},
        {"EveryReadFails",
         {"read-fail=30"},
         HostFault::kNone,
         Join({restartWait, {80}, kThirtyFailedReads, {100}}),
         {kSetFailed},
         1,
         true,
         false},
        {"NoProgressWindow", {}, HostFault::kNoProgressWindow, {}, {kSetFailed}, 0, false, false},
        {"ThreadCannotBeCreated", {}, HostFault::kCreateThreadFails, {}, {kSetFailed}, 0, false, false},
        {"ThreadCannotBeResumed", {}, HostFault::kResumeFails, {}, {kSetFailed}, 0, true, false},
        // The worker ran to its end and stored; only its result was lost, so
        // the page keeps its saved copy and reports the failure.
        {"ExitCodeUnreadable",
         {},
         HostFault::kExitCodeUnreadable,
         Join({restartWait, {80, 100}}),
         {kSetFailed},
         1,
         true,
         true},
    };
}

class SetFailureTest : public WorkerHostTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetFailureTest, ShowsTheMessageTheTableGivesAndStoresNothing) {
    const FailureCase& c = GetParam();
    Start();
    EditSettings();
    for (const auto& s : c.settings) Configure(s);
    const size_t handlesBefore = platform::LiveHandleCount();
    const size_t threadsBefore = platform::RunningThreadCount();
    switch (c.hostFault) {
        case HostFault::kNone:
            break;
        case HostFault::kNoProgressWindow:
            Progress().SetRefuseCreate(true);
            break;
        case HostFault::kResumeFails:
            platform::FailNextResumeThread();
            break;
        case HostFault::kCreateThreadFails:
            platform::FailNextCreateThread();
            break;
        case HostFault::kExitCodeUnreadable:
            platform::FailNextGetExitCodeThread();
            break;
    }

    ClickSet();

    EXPECT_EQ(Progress().Values(), c.progress);
    EXPECT_EQ(BoxTexts(), c.boxes);
    for (const auto& box : Boxes().Boxes()) {
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        // Message 1 belongs to the page; the reconnect's box to its parent.
        EXPECT_EQ(box.owner, box.text == kCommError ? GetParent(page) : page);
    }
    EXPECT_EQ(Printer().AcceptedWrites(), c.acceptedWrites);
    EXPECT_EQ(Progress().RunCount(), c.dialogRan ? 1 : 0);
    // The event is set by the reports: a worker that reported set it.
    if (c.dialogRan) {
        EXPECT_EQ(Progress().LastRunEventSet(), !c.progress.empty());
    }
    EXPECT_EQ(WordsOf(Stored()), c.workerStored ? kEditedWords : kDefaultWords);
    EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);
    // The saved copy was not replaced, so the edits still count as changes.
    EXPECT_EQ(LeavePage(), 1);
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
}

INSTANTIATE_TEST_SUITE_P(FailureTable, SetFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A reconnect after the restart that fails with -68 does not end the wait: the
// ready wait follows. After a failed confirm the port is open and the flow
// succeeds; after a failed preparation step the port stays closed, so the
// status query that follows fails (-64).
struct ReconnectCase {
    const char* name;
    std::string fault;
    bool succeeds;
};

// Failure messages name the case.
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.name; }

class ReconnectTest : public WorkerHostTest, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(ReconnectTest, UnusablePortAfterTheRestartGoesOnToTheReadyWait) {
    const ReconnectCase& c = GetParam();
    Start();
    EditSettings();
    Configure(c.fault);
    const HostPrinterPort::Activity before = Port().GetActivity();
    ClickSet();
    const HostPrinterPort::Activity after = Port().GetActivity();

    // The state query at the start, and at least one in the ready wait.
    EXPECT_GE(after.statusQueries, before.statusQueries + 2);
    EXPECT_EQ(Printer().AcceptedWrites(), 1u);
    if (c.succeeds) {
        EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80, 100}}));
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    } else {
        EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {100}}));
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
        EXPECT_EQ(WordsOf(Stored()), kDefaultWords);
    }
}

INSTANTIATE_TEST_SUITE_P(Reconnect, ReconnectTest,
                         ::testing::Values(ReconnectCase{"ConfirmFails", "confirm=fail", true},
                                           ReconnectCase{"FirstPreparationFails", "reset-a=fail", false},
                                           ReconnectCase{"SecondPreparationFails", "reset-b=fail", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The port is reconnected twice in a "Set": after the restart, before the
// ready wait, and once more at the end; each successful reopen is confirmed
// through the port's confirm step.
TEST_F(SetFlowTest, ConfirmsEachReopenOfThePort) {
    Start();
    EditSettings();
    const HostPrinterPort::Activity before = Port().GetActivity();
    ClickSet();
    const HostPrinterPort::Activity after = Port().GetActivity();

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(after.resetA - before.resetA, 2u);
    EXPECT_EQ(after.resetB - before.resetB, 2u);
    EXPECT_EQ(after.confirms - before.confirms, 2u);
    EXPECT_EQ(after.openFailures, before.openFailures);
}

TEST_F(SetFlowTest, NineFailedOpensStillReconnect) {
    Start();
    EditSettings();
    Configure("open-fail=9");
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    // Nine 500 ms pauses between the attempts.
    EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 6000u + 9u * 500u);
}

TEST_F(SetFlowTest, TenFailedOpensShowOnlyTheCommunicationError) {
    Start();
    EditSettings();
    Configure("open-fail=10");
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();

    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kCommError});
    EXPECT_EQ(Printer().ReadRequests(), 0u);
    // The first wait, then ten failed opens each followed by 500 ms.
    EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 5000u + 10u * 500u);
}

struct PortFlagsCase {
    const char* name;
    int32_t flagA;
    int32_t flagB;
    uint32_t opens;  // Open calls during one "Set"
};

// Failure messages name the case.
void PrintTo(const PortFlagsCase& c, std::ostream* os) { *os << c.name; }

class PortFlagsTest : public WorkerHostTest, public ::testing::WithParamInterface<PortFlagsCase> {};

TEST_P(PortFlagsTest, ReopensThePortAroundTheWorkerOnlyForOneConnectionKind) {
    const PortFlagsCase& c = GetParam();
    HostOptions options;
    options.portFlagA = c.flagA;
    options.portFlagB = c.flagB;
    Start(options);
    EditSettings();
    const HostPrinterPort::Activity before = Port().GetActivity();
    ClickSet();
    const HostPrinterPort::Activity after = Port().GetActivity();

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(after.opens - before.opens, c.opens);
    // The last open is the one after the worker: flag 0.
    EXPECT_EQ(after.lastOpenFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(PortFlags, PortFlagsTest,
                         ::testing::Values(
                             // reconnect(1) after the restart, reconnect(0) at the end
                             PortFlagsCase{"OtherConnection", 1, 2, 2},
                             // and ReopenPrinterPort(1) before, (0) after
                             PortFlagsCase{"ReopenedConnection", 1, 3, 4},
                             // flag B alone does not make the reopened kind
                             PortFlagsCase{"FlagAZero", 0, 3, 2}, PortFlagsCase{"FlagATwo", 2, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reopen before the worker tries up to ten opens in a row, without a
// pause between them. When all ten fail, the host opens the port again for its
// state query; an eleventh refusal then meets that query, and "Set" stops there.
struct ReopenCase {
    const char* name;
    uint32_t refusedOpens;
    uint32_t opens;  // Open calls during one "Set"
    bool succeeds;
};

// Failure messages name the case.
void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class ReopenTest : public WorkerHostTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(ReopenTest, TriesTenOpensWithoutPause) {
    const ReopenCase& c = GetParam();
    HostOptions options;
    options.portFlagA = 1;
    options.portFlagB = 3;
    Start(options);
    EditSettings();
    Configure("open-fail=" + std::to_string(c.refusedOpens));
    const HostPrinterPort::Activity before = Port().GetActivity();
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();
    const HostPrinterPort::Activity after = Port().GetActivity();

    EXPECT_EQ(after.opens - before.opens, c.opens);
    EXPECT_EQ(after.openFailures - before.openFailures, c.refusedOpens);
    if (c.succeeds) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(WordsOf(Stored()), kEditedWords);
        // The first restart wait and the wait before the read: no pause
        // between the refused opens.
        EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 6000u);
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
        EXPECT_EQ(Printer().AcceptedWrites(), 0u);
        EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Reopen, ReopenTest,
                         ::testing::Values(
                             // reopen(1), reconnect(1), reconnect(0), reopen(0)
                             ReopenCase{"NoRefusal", 0, 4, true},
                             // the tenth open of the reopen succeeds
                             ReopenCase{"NineRefused", 9, 13, true},
                             // ten refused, then the host's open for its state query
                             ReopenCase{"TenRefused", 10, 14, true},
                             // the state query's open is refused too; reopen(0) opens
                             ReopenCase{"ElevenRefused", 11, 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The printer states that count as ready, and their neighbours that do not:
// a ready state lets "Set" run (the same states end the wait after the
// restart); any other stops it before the lock, the dialog and the thread.
struct ReadyCase {
    const char* name;
    int32_t state;
    bool ready;
};

// Failure messages name the case.
void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.name; }

class ReadyStateTest : public WorkerHostTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyStateTest, OnlyTheReadyStatesLetSetRun) {
    const ReadyCase& c = GetParam();
    Start();
    EditSettings();
    Configure("status=" + std::to_string(c.state));
    ClickSet();

    if (c.ready) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(Printer().AcceptedWrites(), 1u);
        EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
        EXPECT_EQ(host->Main().PrinterStateQueries(), 1);
        EXPECT_EQ(Progress().CreateCount(), 0);
        EXPECT_EQ(Printer().AcceptedWrites(), 0u);
        EXPECT_EQ(WordsOf(Stored()), kDefaultWords);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ReadyStateTest,
                         ::testing::Values(ReadyCase{"Ready0", 0, true}, ReadyCase{"Ready18", 18, true},
                                           ReadyCase{"Ready19", 19, true}, ReadyCase{"Ready20", 20, true},
                                           ReadyCase{"Ready21", 21, true}, ReadyCase{"Ready100", 100, true},
                                           ReadyCase{"NotReady1", 1, false}, ReadyCase{"NotReady17", 17, false},
                                           ReadyCase{"NotReady22", 22, false}, ReadyCase{"NotReady99", 99, false},
                                           ReadyCase{"NotReady101", 101, false},
                                           ReadyCase{"NotReadyMinus1", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The progress event is reset by hand only: once a report has set it, it
// stays set however often the host waits on it (the host's dialog has waited
// once already when it returns).
TEST_F(SetFlowTest, ProgressEventStaysSetAfterTheHostWaitedOnIt) {
    Start();
    EditSettings();
    int signalledWaits = -1;
    runs->afterRun = [&](ProgressWaitBlock* block) {
        HANDLE event = block && block->progressEvent ? *block->progressEvent : nullptr;
        signalledWaits = 0;
        for (int i = 0; i < 2; ++i)
            if (event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0) ++signalledWaits;
    };
    ClickSet();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(signalledWaits, 2);
}

// An event that cannot be made costs the run nothing but the event: the
// worker still reports to the dialog, "Set" succeeds, and nothing is left
// behind.
TEST_F(SetFlowTest, SetWithoutAProgressEventStillSucceeds) {
    Start();
    EditSettings();
    const size_t handlesBefore = platform::LiveHandleCount();
    const size_t threadsBefore = platform::RunningThreadCount();
    platform::FailNextCreateEvent();
    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80, 100}}));
    EXPECT_FALSE(Progress().LastRunEventSet());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);
    EXPECT_EQ(LeavePage(), 0);
}

// The reconnect at the end of a matching read-back fails (ten refused opens):
// it shows its own message, and "Set" stays a success: the record is stored,
// the saved copy replaced, and no failure message follows.
TEST_F(SetFlowTest, FailingFinalReconnectKeepsTheSuccess) {
    Start();
    EditSettings();
    // From the read-back's start on, the next ten opens are refused: only the
    // reconnect at the end meets them.
    Progress().SetListener([&](int32_t percent) {
        if (percent == 80) Configure("open-fail=10");
    });
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80, 100}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kCommError});
    ASSERT_EQ(Boxes().Count(), 1u);
    EXPECT_EQ(Boxes().Boxes()[0].owner, GetParent(page));
    EXPECT_EQ(Printer().ReadRequests(), 1u);
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 6000u + 10u * 500u);
    EXPECT_EQ(LeavePage(), 0);
}

TEST_F(SetFlowTest, ReadsUntilOneSucceeds) {
    Start();
    EditSettings();
    Configure("read-fail=29");
    ClickSet();

    std::vector<int32_t> reads(kThirtyFailedReads.begin(), kThirtyFailedReads.begin() + 29);
    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80}, reads, {100}}));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Printer().ReadRequests(), 30u);
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
}

TEST_F(SetFlowTest, PrinterBackDuringThePolls) {
    Start();
    EditSettings();
    // Off for 8 s: the probes at 5 s and 7 s fail, the one at 9 s finds it.
    Configure("restart-ms=8000");
    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {50, 51, 80, 100}}));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
}

TEST_F(SetFlowTest, WaitsForTheReadyStateAfterTheRestart) {
    Start();
    EditSettings();
    // Not ready until 3 s + 4 s after the write: 2 s of 200 ms status polls
    // after the 5 s first wait.
    Configure("ready-ms=4000");
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 5000u + 2000u + 1000u);
}

// The read-back gives up once more than 60 calendar seconds have passed since
// it began; the calendar clock is moved while the worker reports (the report
// is a synchronous send, so the worker is parked meanwhile).
struct CalendarJump {
    int32_t atPercent;  // when this value is shown (first time)
    int64_t seconds;    // added to the calendar
};

struct CalendarCase {
    const char* name;
    std::vector<CalendarJump> jumps;
    std::vector<int32_t> readReports;
};

// Failure messages name the case.
void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.name; }

class ReadBackClockTest : public WorkerHostTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(ReadBackClockTest, BoundsTheReadBackOnTheCalendarClock) {
    const CalendarCase& c = GetParam();
    Start();
    EditSettings();
    Configure("read-fail=30");
    std::vector<bool> done(c.jumps.size(), false);
    Progress().SetListener([&](int32_t percent) {
        for (size_t i = 0; i < c.jumps.size(); ++i) {
            if (!done[i] && c.jumps[i].atPercent == percent) {
                done[i] = true;
                platform::SetVirtualCalendarSeconds(platform::CalendarSeconds() + c.jumps[i].seconds);
            }
        }
    });
    ClickSet();

    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80}, c.readReports, {100}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
    EXPECT_EQ(Printer().ReadRequests(), c.readReports.size());
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords);
}

INSTANTIATE_TEST_SUITE_P(Calendar, ReadBackClockTest,
                         ::testing::Values(
                             // 1 s of reading plus 61: more than 60, so no third read.
                             CalendarCase{"JumpPastTheLimit", {{81, 61}}, {80, 81}},
                             // 1 + 59 = 60 is not more than 60; the next second is.
                             CalendarCase{"ExactlySixtyGoesOn", {{81, 59}}, {80, 81, 82}},
                             // A clock set back an hour counts as no time: all thirty reads run.
                             CalendarCase{"ClockSetBack", {{81, -3600}}, kThirtyFailedReads},
                             // ... and the time after it counts in full: four intervals after the
                             // change plus a 58 s jump make 62.
                             CalendarCase{
                                 "ClockSetBackThenForward", {{81, -3600}, {84, 58}}, {80, 81, 82, 82, 83, 84}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InterfaceCase {
    const char* name;
    int32_t kind;
    std::u16string interfaceName;
    bool longWaits;
};

// Failure messages name the case.
void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.name; }

class InterfaceTimingTest : public WorkerHostTest, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(InterfaceTimingTest, WirelessInterfacesWaitLonger) {
    const InterfaceCase& c = GetParam();
    HostOptions options;
    options.interfaceKind = c.kind;
    options.interfaceName = c.interfaceName;
    Start(options);
    EditSettings();
    const uint64_t sleptBefore = platform::VirtualSleptMs();
    ClickSet();

    const std::vector<int32_t> values = Progress().Values();
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), 40);
    EXPECT_EQ(values[values.size() - 2], 80);
    EXPECT_EQ(values.back(), 100);
    const std::vector<int32_t> firstWait(values.begin() + 1, values.end() - 2);
    if (c.longWaits) {
        // 15 s of first wait in 500 ms steps, then 15 s before the first read.
        ASSERT_EQ(firstWait.size(), 30u);
        EXPECT_EQ(std::vector<int32_t>(firstWait.begin(), firstWait.begin() + 3), (std::vector<int32_t>{40, 40, 40}));
        EXPECT_EQ(firstWait.back(), 49);
        for (size_t i = 1; i < firstWait.size(); ++i) EXPECT_LE(firstWait[i - 1], firstWait[i]);
        EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 30000u);
    } else {
        EXPECT_EQ(firstWait, DefaultFirstWait());
        EXPECT_EQ(platform::VirtualSleptMs() - sleptBefore, 6000u);
    }
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, InterfaceTimingTest,
                         ::testing::Values(InterfaceCase{"WiFi", 4, u"TM Wi-Fi", true},
                                           InterfaceCase{"NXW", 4, u"NX-W100", true},
                                           InterfaceCase{"WiFiNameOnWiredKind", 3, u"Wi-Fi", false},
                                           InterfaceCase{"NameIsCaseSensitive", 4, u"wi-fi", false},
                                           InterfaceCase{"Usb", 1, u"USB", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetFlowTest, StoreOnlyModeStoresWithoutPrinterTraffic) {
    HostOptions options;
    options.modeWord = 4;
    Start(options);
    EditSettings();
    const int savedBefore = host->Main().SettingsSavedCount();
    ClickSet();

    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(host->Main().SettingsSavedCount(), savedBefore + 1);
    EXPECT_EQ(Printer().AcceptedWrites(), 0u);
    EXPECT_EQ(Printer().ReadRequests(), 0u);
    EXPECT_EQ(Progress().CreateCount(), 0);
    EXPECT_TRUE(Progress().Values().empty());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(LeavePage(), 0);
}

TEST_F(SetFlowTest, NotReadyPrinterTakesNeitherLockNorWindowNorThread) {
    Start();
    EditSettings();
    Configure("status=16");
    const size_t threadsBefore = platform::RunningThreadCount();
    // Another thread holds the printer lock until "Set" has returned: a "Set"
    // that tried to enter it would wait, and the holder lets go only after
    // its bounded wait for that return ran out.
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    bool setReturnedWhileHeld = false;
    std::thread holder([&] {
        EnterCriticalSection(&host->PrinterLock());
        held = true;
        setReturnedWhileHeld = WaitUntil([&] { return done.load(); });
        LeaveCriticalSection(&host->PrinterLock());
    });
    while (!held) std::this_thread::yield();

    ClickSet();
    done = true;
    holder.join();

    EXPECT_TRUE(setReturnedWhileHeld) << "\"Set\" waited for the printer lock although the printer was not ready";
    EXPECT_EQ(host->Main().PrinterStateQueries(), 1);
    EXPECT_EQ(Progress().CreateCount(), 0);
    EXPECT_EQ(Progress().RunCount(), 0);
    EXPECT_EQ(platform::RunningThreadCount(), threadsBefore);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
    EXPECT_EQ(Printer().AcceptedWrites(), 0u);
}

TEST_F(SetFlowTest, LockHeldByAnotherThreadDelaysSetUntilReleased) {
    Start();
    EditSettings();
    std::atomic<bool> held{false};
    bool queriedWhileHeld = false;
    int createdWhileHeld = -1;
    uint32_t writesWhileHeld = 99;
    std::thread holder([&] {
        EnterCriticalSection(&host->PrinterLock());
        held = true;
        // Wait until "Set" has asked for the printer state (just before the
        // lock), give it time to block, and see it has gone no further.
        queriedWhileHeld = WaitUntil([&] { return host->Main().PrinterStateQueries() > 0; });
        std::this_thread::sleep_for(50ms);
        createdWhileHeld = Progress().CreateCount();
        writesWhileHeld = Printer().AcceptedWrites();
        LeaveCriticalSection(&host->PrinterLock());
    });
    while (!held) std::this_thread::yield();

    ClickSet();
    holder.join();

    EXPECT_TRUE(queriedWhileHeld) << "the printer state was not asked for before the lock";
    EXPECT_EQ(createdWhileHeld, 0);
    EXPECT_EQ(writesWhileHeld, 0u);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
}

TEST_F(SetFlowTest, LockIsHeldWhileTheWorkerRuns) {
    Start();
    EditSettings();
    std::vector<bool> freeAt;
    Progress().SetListener([&](int32_t percent) {
        if (percent == 40 || percent == 80 || percent == 100) freeAt.push_back(LockFreeForOthers(host->PrinterLock()));
    });
    ClickSet();

    EXPECT_FALSE(freeAt.empty());
    for (bool free : freeAt) EXPECT_FALSE(free);
    EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));
}

TEST_F(SetFlowTest, WorkerReadsThePageControlsWhileTheDialogRuns) {
    Start();
    EditSettings();
    // A pattern chosen before "Set" is gathered on the worker thread, through
    // messages the dialog's loop answers; the user-interface thread never
    // blocks them.
    SelectByData(kAutoCutPattern, 5);
    ClickSet();
    Words expected = kEditedWords;
    expected[2] = 5;
    EXPECT_EQ(WordsOf(Printer().StoredSettings()), expected);
    EXPECT_EQ(WordsOf(Stored()), expected);
}

TEST_F(SetFlowTest, LateProgressFromTheEngineAfterAnEarlyFailureIsHarmless) {
    Start();
    EditSettings();
    ClickSet();  // a full run: the block now holds closed handle values
    ASSERT_TRUE(BoxTexts().empty());

    // "Set" registers the page's callback with the engine before the worker
    // runs; refused at the state query, the engine keeps it.
    Configure("status=16");
    ClickSet();
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
    Configure("status=0");

    // The test now makes the engine report (0 and 100) through that callback
    // to a progress window that no longer exists and a closed event.
    Progress().Clear();
    const size_t handlesBefore = platform::LiveHandleCount();
    ClickPlay();
    EXPECT_EQ(Printer().SoundedPatterns(), std::vector<uint8_t>{1});
    EXPECT_TRUE(Progress().Values().empty());
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
}

TEST_F(SetFlowTest, SecondSetAfterAFailureSucceeds) {
    Start();
    EditSettings();
    Configure("write=refuse");
    ClickSet();
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{kSetFailed});
    Configure("write=accept");
    Boxes().Clear();
    Progress().Clear();
    ClickSet();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Progress().Values(), Join({{40}, DefaultFirstWait(), {80, 100}}));
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_EQ(LeavePage(), 0);
}

}  // namespace
}  // namespace worker_test
