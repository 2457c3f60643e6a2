#include "tests/support/HostTest.h"

#include <utility>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace testsupport {

#if defined(_WIN32)
namespace {

// The system opens handles for itself the first time a process loads and
// drives the modules, and keeps them for the process: one host built,
// initialised, shown and destroyed before the first count, so that they are
// not taken for the test's. A host that leaves something behind each time
// still fails the test.
void WarmUpOnce() {
    static const bool warmedUp = [] {
        Host host;
        if (host.Plugin() != nullptr && host.Initialize() == 0) host.ChangeMenuState(2);
        return true;
    }();
    (void)warmedUp;
}

}  // namespace
#endif

void HostTest::SetUp() {
#if defined(_WIN32)
    WarmUpOnce();
#endif
    LeakCheckedTest::SetUp();
#if !defined(_WIN32)
    platform::UseVirtualClock();
#endif
}

void HostTest::TearDown() {
    host.reset();
#if !defined(_WIN32)
    platform::UseRealClock();
#endif
    LeakCheckedTest::TearDown();
}

void HostTest::BuildHost(HostOptions options) {
    const bool loadPlugin = options.loadPlugin;
    // Assignment alone would construct the new host while the old one still lives.
    host.reset();
    host = std::make_unique<Host>(std::move(options));
    if (loadPlugin) {
        ASSERT_NE(host->Plugin(), nullptr) << host->LoadResult();
    }
}

}  // namespace testsupport
