// The test host of the "Set" and "Play" suites: the assembled reference host
// (real platform, the plug-in module loaded by path, the engine module it
// loads by ordinal, the in-process printer simulator, the host's progress
// dialog), on the virtual clock: PageHostTest (tests/support), with the
// progress dialog's runs bounded and the platform's fault hooks cleared around
// each test. The test thread is the host's user-interface thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "plugin/HostContext.h"
#include "tests/support/PageHostTest.h"
#include "tests/worker/BoundedWait.h"

namespace worker_test {

// The page's vocabulary: its controls, texts and record words.
using namespace testsupport::page;

// Whether some thread other than the caller can take the lock now.
inline bool LockFreeForOthers(CRITICAL_SECTION& lock) {
    bool taken = false;
    std::thread other([&] {
        taken = TryEnterCriticalSection(&lock) != FALSE;
        if (taken) LeaveCriticalSection(&lock);
    });
    other.join();
    return taken;
}

class WorkerHostTest : public testsupport::PageHostTest {
protected:
    void SetUp() override {
        PageHostTest::SetUp();
        platform::ClearFaults();
    }

    void TearDown() override {
        runs.reset();
        PageHostTest::TearDown();
        platform::ClearFaults();
    }

    // Builds the host, puts the default record into its data manager, and
    // shows the page. Every run of the host's progress dialog is bounded
    // (BoundedProgressRuns).
    void Start(HostOptions options = {}) {
        runs.reset();
        PageHostTest::Start(std::move(options));
    }

    void HostBuilt() override { runs = std::make_unique<BoundedProgressRuns>(host->Main(), host->Progress()); }

    std::unique_ptr<BoundedProgressRuns> runs;
};

// Progress of the default restart wait: ten reports 500 ms apart from 40.
inline std::vector<int32_t> DefaultFirstWait() { return Range(40, 49); }
// Ten failed polls of the default restart timing.
inline std::vector<int32_t> DefaultFailedPolls() { return Range(50, 59); }
// The reports after each of 30 failed reads (80 + 20 (i + 1) / 30).
inline const std::vector<int32_t> kThirtyFailedReads = {80, 81, 82, 82, 83, 84, 84, 85, 86, 86, 87, 88, 88, 89, 90,
                                                        90, 91, 92, 92, 93, 94, 94, 95, 96, 96, 97, 98, 98, 99, 100};

}  // namespace worker_test
