// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Events: manual- and auto-reset, unnamed.
#include <memory>
#include <mutex>

#include "platform/FaultHooks.h"
#include "platform/Handles.h"
#include "platform/internal.h"
#include "platform/win32.h"

using namespace platform::detail;

namespace {

// Events add no state of their own: the reset mode, signal flag and signal count are in the
// KernelObject base. Creation fills them in before the handle is published, and later calls find
// the event by handle and change it under the kernel lock.
struct EventObject : KernelObject {
    EventObject() : KernelObject(ObjectKind::Event) {}
};

}  // namespace

extern "C" {

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    // The fault is taken before the arguments are looked at, so even a call that would be refused
    // for its name uses it up.
    if (TakeFault(Fault::CreateEvent)) {
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An empty name counts as unnamed.
    if (lpName && *lpName) {
        SetLastErrorValue(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto e = std::make_shared<EventObject>();
    e->manualReset = bManualReset != FALSE;
    e->signalled = bInitialState != FALSE;
    e->signalCount = e->signalled ? 1 : 0;
    std::lock_guard<std::mutex> guard(KernelLock());
    HANDLE h = AddHandleLocked(e);
    if (!h)
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    else
        SetLastErrorValue(ERROR_SUCCESS);
    return h;
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto e = LookupAsLocked<EventObject>(hEvent, ObjectKind::Event);
    if (!e) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->SignalLocked();
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto e = LookupAsLocked<EventObject>(hEvent, ObjectKind::Event);
    if (!e) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only the flag is cleared; signalCount keeps its value.
    e->signalled = false;
    return TRUE;
}

}  // extern "C"
