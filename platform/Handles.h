// Handles.h: kernel objects and the handle table that names them. Not for
// use outside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Threads.h"
#include "platform/win32.h"

namespace platform::detail {

enum class ObjectKind { Event, Thread, Module, Brush, DeviceContext };

struct KernelObject {
    explicit KernelObject(ObjectKind k) : kind(k) {}
    virtual ~KernelObject() = default;
    ObjectKind kind;
    // Waitable objects only.
    bool signalled = false;
    bool manualReset = true;
    // How many times the object went from unsignalled to signalled: a modal
    // loop wakes for each new signal of an object that stays signalled.
    uint64_t signalCount = 0;
    std::vector<ThreadState*> waiters;
    void NotifyWaitersLocked() {
        for (ThreadState* t : waiters) t->cv.notify_all();
    }
    // Signals the object and wakes its waiters. Lock held.
    void SignalLocked() {
        if (!signalled) {
            signalled = true;
            ++signalCount;
        }
        NotifyWaitersLocked();
    }
};

// Lock held for all four.
HANDLE AddHandleLocked(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandleLocked(HANDLE handle);
bool RemoveHandleLocked(HANDLE handle);
size_t HandleCountLocked();

// The object behind a handle when it is of the given kind, or null. Lock held.
template <typename T>
std::shared_ptr<T> LookupAsLocked(HANDLE h, ObjectKind kind) {
    auto o = LookupHandleLocked(h);
    if (!o || o->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(o);
}

// Events and threads can be waited on (and closed with CloseHandle).
inline bool IsWaitable(const KernelObject& o) { return o.kind == ObjectKind::Event || o.kind == ObjectKind::Thread; }

}  // namespace platform::detail
