// Windows form; the Linux form is ModalLoop.cpp.
//
// The modal loop of platform.h on the system's message queue: the calling
// thread waits in MsgWaitForMultipleObjects for a message or one of the given
// handles, handles what arrived, and checks its condition again.
#include <vector>

#include "platform/ModalLoopStep.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

// Posted by WakeThread to the thread's own queue (no window): it only makes
// the wait return, and the loop's step dispatches nothing for it.
constexpr UINT kWakeMessage = WM_NULL;

}  // namespace

// The system's wait returns at once for as long as a handle stays
// signalled, so a handle that woke the loop and is still signalled (a
// manual-reset event, an ended thread) is set aside, and waited on again
// only once a later look finds it unsignalled. (Looking takes an auto-reset
// event's signal, which is what waking on it does anyway.) A manual-reset
// event reset and set again between two looks is not seen as a new signal
// here: the system gives no way to tell.
int RunModalLoop(const std::function<bool()>& done, const HANDLE* wakeHandles, DWORD handleCount) {
    std::vector<HANDLE> armed, spent;
    if (wakeHandles && handleCount > 0) armed.assign(wakeHandles, wakeHandles + handleCount);
    for (;;) {
        for (auto it = spent.begin(); it != spent.end();) {
            const DWORD state = WaitForSingleObject(*it, 0);
            if (state == WAIT_OBJECT_0) {
                ++it;
                continue;
            }
            if (state == WAIT_TIMEOUT) armed.push_back(*it);
            it = spent.erase(it);
        }
        if (done()) return kModalDone;
        const detail::ModalStep step = detail::HandleOnePostedMessage();
        if (step == detail::ModalStep::Quit) return kModalQuit;
        if (step == detail::ModalStep::Handled) continue;
        if (done()) return kModalDone;
        const DWORD count = static_cast<DWORD>(armed.size());
        const DWORD woke = MsgWaitForMultipleObjects(count, armed.data(), FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_FAILED) {
            // A handle that cannot be waited on is not waited on again; the
            // condition decides, and messages still wake the loop.
            armed.clear();
        } else if (woke < WAIT_OBJECT_0 + count) {
            HANDLE handle = armed[woke - WAIT_OBJECT_0];
            if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
                armed.erase(armed.begin() + (woke - WAIT_OBJECT_0));
                spent.push_back(handle);
            }
        }
    }
}

BOOL WakeThread(DWORD threadId) { return PostThreadMessageW(threadId, kWakeMessage, 0, 0); }

void PumpSentMessages() {
    // Looking at the queue handles every message other threads sent to this
    // thread's windows; nothing posted is taken.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace platform
