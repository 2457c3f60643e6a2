#include "tests/support/LeakCheckedTest.h"

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/win32.h"

namespace testsupport {

namespace {

// The highest system colour index (the menu bar's).
constexpr int kLastSystemColor = 30;

}  // namespace

PlatformCounts PlatformCounts::Now() {
    return {platform::LiveWindowCount(), platform::LiveHandleCount(), platform::RunningThreadCount()};
}

void ExpectCountsReturnTo(const PlatformCounts& before) {
    // Real time on purpose: the virtual clock would not let the ending thread
    // run any sooner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (platform::RunningThreadCount() > before.threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const PlatformCounts now = PlatformCounts::Now();
    EXPECT_EQ(now.windows, before.windows) << "windows left behind";
    EXPECT_EQ(now.handles, before.handles) << "handles left open";
    EXPECT_EQ(now.threads, before.threads) << "threads still running";
}

void LeakCheckedTest::SetUp() {
    // The system's colour brushes belong to the system and live as long as
    // the process, made at their first use (a control's default colours, for
    // one). Made before counting, they are not taken for the first test's.
    for (int index = 0; index <= kLastSystemColor; ++index) GetSysColorBrush(index);
    countsAtStart = PlatformCounts::Now();
}

void LeakCheckedTest::TearDown() {
    if (HasFailure()) return;
    ExpectCountsReturnTo(countsAtStart);
}

}  // namespace testsupport
