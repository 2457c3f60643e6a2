// The modal loop of platform.h on the system's message queue: the calling
// thread waits in MsgWaitForMultipleObjects for a message or one of the given
// handles, handles what arrived, and checks its condition again.
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

// Posted by WakeThread to the thread's own queue (no window): it only makes
// the wait return.
constexpr UINT kWakeMessage = WM_NULL;

}  // namespace

int RunModalLoop(const std::function<bool()>& done, const HANDLE* wakeHandles, DWORD handleCount) {
    std::vector<HANDLE> handles;
    if (wakeHandles && handleCount > 0) handles.assign(wakeHandles, wakeHandles + handleCount);
    for (;;) {
        if (done()) return kModalDone;
        MSG msg;
        // Looking at the queue also handles what other threads sent.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again, so the loop that owns the thread sees it too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return kModalQuit;
            }
            if (msg.hwnd != nullptr || msg.message != kWakeMessage) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (done()) return kModalDone;
        const DWORD woke =
            MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_FAILED) {
            // A handle that cannot be waited on is not waited on again; the
            // condition decides, and messages still wake the loop.
            handles.clear();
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
