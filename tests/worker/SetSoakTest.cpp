// Two hundred "Set" cycles against one host, each with a fault drawn from a
// seeded generator (printer faults and host faults), checking after every
// cycle what must always hold: a failure stores nothing, a success stores what
// the printer holds, the progress runs from 40 to 100, the printer lock is
// free and no thread or handle is left behind. Run under ThreadSanitizer by
// the "threading" label; the virtual clock keeps it fast.
#include <random>

#include "tests/worker/WorkerFixture.h"

namespace worker_test {
namespace {

class SetSoakTest : public WorkerHostTest {};

enum class HostFault { kNone, kNoProgressWindow, kResumeFails };

struct SoakFault {
    const char* setting;  // empty: none
    HostFault host;
};

const SoakFault kFaults[] = {
    {"", HostFault::kNone},
    {"", HostFault::kNone},
    {"", HostFault::kNone},
    {"write=refuse", HostFault::kNone},
    {"read-fail=3", HostFault::kNone},
    {"read-fail=30", HostFault::kNone},
    {"readback=differ", HostFault::kNone},
    {"readback=differ-tail", HostFault::kNone},
    {"restart=never", HostFault::kNone},
    {"restart-ms=8000", HostFault::kNone},
    {"ready-ms=2000", HostFault::kNone},
    {"open-fail=4", HostFault::kNone},
    {"open-fail=10", HostFault::kNone},
    {"confirm=fail", HostFault::kNone},
    {"reset-a=fail", HostFault::kNone},
    {"available=0", HostFault::kNone},
    {"status=16", HostFault::kNone},
    {"status=fail", HostFault::kNone},
    {"", HostFault::kNoProgressWindow},
    {"", HostFault::kResumeFails},
};

const int kEditableCombos[] = {1014, 1008, 1018, 1009, 1019, 1010, 1020};

TEST_F(SetSoakTest, TwoHundredCyclesWithRandomFaults) {
    Start();
    std::mt19937 random(20261222u);
    const size_t threadsBase = platform::RunningThreadCount();
    const size_t handlesBase = platform::LiveHandleCount();
    int successes = 0;
    int failures = 0;

    for (int cycle = 0; cycle < 200; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // Back to a healthy printer: faults off, any restart over, the port
        // open again (a failed preparation step leaves it closed).
        Configure("reset");
        platform::AdvanceVirtualClock(120000);
        if (!Port().IsOpen()) {
            ASSERT_EQ(Port().Open(0), 0);
        }
        Progress().SetRefuseCreate(false);
        Progress().Clear();
        Boxes().Clear();

        // A random edit, as a user would make it.
        ASSERT_TRUE(platform::ClickButton(Control(random() % 4 == 0 ? kRadioDisable : kRadioOption)));
        for (int id : kEditableCombos) {
            HWND combo = Control(id);
            const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
            ASSERT_GT(count, 0);
            if (IsWindowVisible(combo) && random() % 2 == 0)
                platform::SelectComboItemAsUser(combo, static_cast<int>(random() % count));
        }

        const SoakFault& fault = kFaults[random() % std::size(kFaults)];
        if (*fault.setting) Configure(fault.setting);
        if (fault.host == HostFault::kNoProgressWindow) Progress().SetRefuseCreate(true);
        if (fault.host == HostFault::kResumeFails) platform::FailNextResumeThread();
        const std::vector<uint8_t> storedBefore = Stored();

        ClickSet();

        const std::vector<int32_t> values = Progress().Values();
        for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]);
        if (!values.empty()) {
            EXPECT_EQ(values.front(), 40);
            EXPECT_EQ(values.back(), 100);
        }
        const size_t boxes = Boxes().Count();
        EXPECT_LE(boxes, 1u);
        if (boxes == 0) {
            ++successes;
            EXPECT_EQ(WordsOf(Stored()), WordsOf(Printer().StoredSettings()));
            EXPECT_FALSE(values.empty());
        } else {
            ++failures;
            EXPECT_EQ(Stored(), storedBefore);
        }
        EXPECT_TRUE(LockFreeForOthers(host->PrinterLock()));
        EXPECT_EQ(platform::RunningThreadCount(), threadsBase);
        EXPECT_EQ(platform::LiveHandleCount(), handlesBase);
        if (HasFailure()) break;  // one broken cycle says enough
    }
    EXPECT_GT(successes, 20);
    EXPECT_GT(failures, 20);
}

}  // namespace
}  // namespace worker_test
