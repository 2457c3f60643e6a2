// Linux only: a test seam of our own layer; the Windows build has none.
//
// The one-shot fault hooks of thread and event creation (tests).
#include <atomic>

#include "platform/FaultHooks.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace {

// Each hook arms a flag that the matching call consumes through TakeFault, so one arming fails one
// call. Arming twice before that still fails only one.
std::atomic<bool> failNextCreateThread{false};
std::atomic<bool> failNextResumeThread{false};
std::atomic<DWORD> failResumeAnswer{(DWORD)-1};
std::atomic<bool> failNextGetExitCode{false};
std::atomic<bool> failNextCreateEvent{false};

}  // namespace

namespace platform::detail {

bool TakeFault(Fault fault) {
    switch (fault) {
        case Fault::CreateThread:
            // The exchange reads and disarms in one step, so when two threads race for a fault
            // only one gets it.
            return failNextCreateThread.exchange(false);
        case Fault::ResumeThread:
            return failNextResumeThread.exchange(false);
        case Fault::GetExitCodeThread:
            return failNextGetExitCode.exchange(false);
        case Fault::CreateEvent:
            return failNextCreateEvent.exchange(false);
    }
    return false;
}

DWORD FailedResumeAnswer() { return failResumeAnswer.load(); }

}  // namespace platform::detail

namespace platform {

void FailNextCreateThread() { failNextCreateThread = true; }
void FailNextResumeThread(DWORD answer) {
    // The answer is stored before the flag, so a thread that takes the fault already sees it.
    failResumeAnswer = answer;
    failNextResumeThread = true;
}
void FailNextGetExitCodeThread() { failNextGetExitCode = true; }
void FailNextCreateEvent() { failNextCreateEvent = true; }
// The ResumeThread answer is left as it was; the next arming overwrites it.
void ClearFaults() {
    failNextCreateThread = false;
    failNextResumeThread = false;
    failNextGetExitCode = false;
    failNextCreateEvent = false;
}

}  // namespace platform
