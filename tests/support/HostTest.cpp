/*
 * Brackets each test with the virtual clock and the leak check, and builds its host on request.
 */
#include "tests/support/HostTest.h"

#include <utility>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace testsupport {

void HostTest::SetUp() {
    LeakCheckedTest::SetUp();
    platform::UseVirtualClock();
}

void HostTest::TearDown() {
    host.reset();
    platform::UseRealClock();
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
