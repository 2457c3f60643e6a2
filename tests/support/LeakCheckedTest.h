// LeakCheckedTest: the base fixture of the suites that create windows,
// handles or threads. SetUp notes how many the platform has alive; TearDown
// expects the same numbers again, so a test that leaves a window, a handle
// or a running thread behind fails, naming what it left.
//
// A fixture that makes such things in its own SetUp calls
// LeakCheckedTest::SetUp first, and releases them in its TearDown before it
// calls LeakCheckedTest::TearDown last. A test that has already failed is not
// checked again: what a failed assertion leaves behind says nothing new.
//
// Threads: the counts are the platform's, for the whole process; a fixture's
// SetUp and TearDown run on the test's thread.
#pragma once

#include <cstddef>

#include <gtest/gtest.h>

namespace testsupport {

// The platform's live windows, open handles (kernel and drawing objects) and
// threads started by CreateThread that have not ended. On Windows, where the
// system is the platform: the process's windows (without the input-method
// windows the system gives each thread), its open kernel handles and its
// threads.
struct PlatformCounts {
    size_t windows = 0;
    size_t handles = 0;
    size_t threads = 0;

    static PlatformCounts Now();
};

// Expects the platform's counts to be `before` again. A thread whose routine
// has returned may still be on its way out, so the thread count is given up
// to a second of real time to come down; nothing waits when it already has.
void ExpectCountsReturnTo(const PlatformCounts& before);

class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The counts when the test began.
    const PlatformCounts& CountsAtStart() const { return countsAtStart; }

private:
    PlatformCounts countsAtStart;
};

}  // namespace testsupport
