// HostTest: the base fixture of the suites that run the assembled reference
// host (real windows, the plug-in module loaded by path, the in-process
// printer simulator) on the virtual clock, one fresh host per test. The test
// thread is the host's user-interface thread.
//
// On top of LeakCheckedTest: SetUp switches to the virtual clock; TearDown
// destroys the host (which unloads the plug-in) and goes back to the real
// clock before the leak check (in the Windows build the system's clock is
// not ours to switch: a suite patches the plug-in's time imports instead), so a window, handle or thread that outlives
// the host fails the test. A fixture that keeps objects which use the host
// releases them in its TearDown before it calls HostTest::TearDown.
#pragma once

#include <memory>

#include "host/hostkit/Host.h"
#include "tests/support/LeakCheckedTest.h"

namespace testsupport {

class HostTest : public LeakCheckedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the host from `options`, in place of one built before. When the
    // options load the plug-in, it must have loaded (a fatal failure names
    // the load error otherwise).
    void BuildHost(HostOptions options = {});

    std::unique_ptr<Host> host;
};

}  // namespace testsupport
