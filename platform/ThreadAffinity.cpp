// Linux form; the Windows form of the check is in win/WindowBinding.cpp.
//
// The owner-thread check of the window calls that need it.
#include <cstdio>
#include <cstdlib>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {

#if PLATFORM_THREAD_AFFINITY_CHECKS
void RequireOwnerThread(HWND hwnd, const char* call) {
    const DWORD caller = CurrentThread()->id;
    DWORD owner;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        // An invalid window gets the call's own failure result.
        if (!w || w->ownerThread == caller) return;
        owner = w->ownerThread;
    }
    std::fprintf(stderr,
                 "platform: %s must run on the thread that owns window %p (thread 0x%lx) but was called from thread "
                 "0x%lx\n",
                 call, static_cast<void*>(hwnd), static_cast<unsigned long>(owner), static_cast<unsigned long>(caller));
    std::fflush(stderr);
    std::abort();
}
#endif

}  // namespace platform::detail

namespace platform {

bool ThreadAffinityChecked() { return PLATFORM_THREAD_AFFINITY_CHECKS != 0; }

}  // namespace platform
