// Linux form; the Windows form is win/ModalLoop.cpp.
//
// The modal loop: a thread's messages handled until a condition holds.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Handles.h"
#include "platform/ModalLoopStep.h"
#include "platform/Threads.h"
#include "platform/Waits.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

using namespace platform::detail;

namespace platform {

int RunModalLoop(const std::function<bool()>& done, const HANDLE* wakeHandles, DWORD handleCount) {
    ThreadState* self = CurrentThread();
    // The signal each handle last woke the loop for: a handle that stays
    // signalled wakes it once, not again until it is signalled anew.
    std::vector<uint64_t> seen(handleCount, 0);
    for (;;) {
        if (done()) return kModalDone;
        const ModalStep step = HandleOnePostedMessage();
        if (step == ModalStep::Quit) return kModalQuit;
        if (step == ModalStep::Handled) continue;
        if (done()) return kModalDone;
        std::unique_lock<std::mutex> lock(KernelLock());
        if (HandleOneSentLocked(lock, self)) continue;
        std::vector<std::shared_ptr<KernelObject>> objects;
        std::vector<DWORD> positions;
        std::vector<uint64_t> objectSeen;
        for (DWORD i = 0; i < handleCount; ++i) {
            auto o = LookupHandleLocked(wakeHandles[i]);
            if (!o || !IsWaitable(*o)) continue;  // closed meanwhile: nothing to wait for
            objects.push_back(o);
            positions.push_back(i);
            objectSeen.push_back(seen[i]);
        }
        WaitLocked(lock, self, objects, INFINITE, QS_SENDMESSAGE | QS_POSTMESSAGE, &objectSeen);
        for (size_t k = 0; k < positions.size(); ++k) seen[positions[k]] = objectSeen[k];
    }
}

}  // namespace platform
