// Waits of the worker suites that are bounded on the real clock, so that a
// flow that blocks for good makes its test fail at once, with a message that
// says what did not happen, instead of stalling until ctest's timeout.
//
// The bound is far above what any of these waits takes (milliseconds, also
// under the sanitizers) and well below the tests' ctest timeout.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/win32.h"

#include "host/hostkit/MainWindow.h"
#include "host/hostkit/ProgressWindow.h"

namespace worker_test {

inline constexpr std::chrono::milliseconds kHangBound{5000};

// Polls `done` on the real clock until it answers true (true) or `bound` has
// passed (false).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kHangBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the host's progress dialog as the host does, but gives each run
// kHangBound of real time: a run whose worker thread has not ended by then
// fails the test, and its thread is terminated so the dialog returns. That
// ends a worker that never started (one left suspended); a worker that is
// running cannot be stopped, and then ctest's timeout still ends the test.
// `afterRun`, when set, is called with the block once the dialog returned,
// while the block's handles are still open.
//
// Made after the progress dialog was attached to the main window, destroyed
// before either goes; the destructor attaches the dialog again.
class BoundedProgressRuns {
public:
    BoundedProgressRuns(MainWindow& main, ProgressWindow& progress) : main_(main), progress_(progress) {
        MainWindow::ProgressHooks hooks;
        hooks.create = [this] { return progress_.Create(); };
        hooks.run = [this](ProgressWaitBlock* block, LPARAM parameter) { return Run(block, parameter); };
        main_.SetProgressHooks(std::move(hooks));
    }
    ~BoundedProgressRuns() { progress_.Attach(main_); }

    BoundedProgressRuns(const BoundedProgressRuns&) = delete;
    BoundedProgressRuns& operator=(const BoundedProgressRuns&) = delete;

    std::function<void(ProgressWaitBlock* block)> afterRun;

private:
    LRESULT Run(ProgressWaitBlock* block, LPARAM parameter) {
        HANDLE thread = block && block->threadHandle ? *block->threadHandle : nullptr;
        std::mutex mutex;
        std::condition_variable ended;
        bool returned = false;
        bool overdue = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, kHangBound, [&] { return returned; })) {
                overdue = true;
                if (thread) TerminateThread(thread, kOverdueExitCode);
            }
        });
        const LRESULT result = progress_.Run(block, parameter);
        {
            std::lock_guard<std::mutex> lock(mutex);
            returned = true;
        }
        ended.notify_one();
        watchdog.join();
        if (overdue)
            ADD_FAILURE() << "the host's progress dialog waited " << kHangBound.count()
                          << " ms for a worker thread that did not end";
        if (afterRun) afterRun(block);
        return result;
    }

    static constexpr DWORD kOverdueExitCode = 0xDEAD;

    MainWindow& main_;
    ProgressWindow& progress_;
};

}  // namespace worker_test
