// The modal loop: a thread's messages handled until a condition holds.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Handles.h"
#include "platform/Threads.h"
#include "platform/Waits.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

using namespace platform::detail;

namespace platform {

int RunModalLoop(const std::function<bool()>& done, const HANDLE* wakeHandles, DWORD handleCount) {
    ThreadState* self = CurrentThread();
    for (;;) {
        if (done()) return kModalDone;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The outer loop must see the quit too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return kModalQuit;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (done()) return kModalDone;
        std::unique_lock<std::mutex> lock(KernelLock());
        if (HandleOneSentLocked(lock, self)) continue;
        std::vector<std::shared_ptr<KernelObject>> objects;
        for (DWORD i = 0; i < handleCount; ++i) {
            auto o = LookupHandleLocked(wakeHandles[i]);
            if (o && IsWaitable(*o)) objects.push_back(o);
        }
        WaitLocked(lock, self, objects, INFINITE, QS_SENDMESSAGE | QS_POSTMESSAGE, SignalUse::Leave);
    }
}

}  // namespace platform
