// Waits on kernel objects, with or without the calling thread's messages.
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Handles.h"
#include "platform/Threads.h"
#include "platform/Waits.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace platform::detail {

// Threads block here on their own condition variable, under the kernel lock, until objects are
// signalled, a message arrives or time runs out. The exported calls check arguments, turn handles
// into shared objects and hand over to WaitLocked, except that a wait for all objects runs its own
// loop. Both loops list the thread among the waiters of its objects, test, sleep and test again,
// then take it off those lists. ConsumeSignalLocked clears an auto-reset event as it answers, so
// one signal releases one waiter.
bool ConsumeSignalLocked(KernelObject& object) {
    if (!object.signalled) return false;
    if (object.kind == ObjectKind::Event && !object.manualReset) object.signalled = false;
    return true;
}

// The wake flag counts whatever the mask says. Posts are noticed by comparing counters, not by
// looking into the queue, so posts already seen do not end the wait again.
static bool HasMessageLocked(ThreadState* self, DWORD mask) {
    if (self->wake) return true;
    if ((mask & QS_SENDMESSAGE) && !self->sent.empty()) return true;
    if ((mask & QS_POSTMESSAGE) && self->postCount != self->postCountSeen) return true;
    if ((mask & QS_ALLPOSTMESSAGE) && self->postCount != self->postCountSeenUnfiltered) return true;
    return false;
}

DWORD WaitLocked(std::unique_lock<std::mutex>& lock, ThreadState* self,
                 const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD milliseconds, DWORD wakeMask,
                 std::vector<uint64_t>* seenSignals) {
    const bool wakeOnMessage = wakeMask != 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Listed before the first test, with the lock held from here until the sleep, so a signal set
    // under the lock cannot slip in between.
    for (auto& o : objects) o->waiters.push_back(self);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool found = false;
        // Objects are tried before messages and the lowest index wins. The scan stops there, so
        // auto-reset events further on keep their signals.
        for (size_t i = 0; i < objects.size(); ++i) {
            KernelObject& o = *objects[i];
            bool ready;
            if (!seenSignals || (o.kind == ObjectKind::Event && !o.manualReset)) {
                ready = ConsumeSignalLocked(o);
            } else {
                // With signalCount 3 and a remembered 3, the object is passed over though still
                // signalled; at 4 it is ready and the entry becomes 4.
                ready = o.signalled && o.signalCount != (*seenSignals)[i];
                if (ready) (*seenSignals)[i] = o.signalCount;
            }
            if (ready) {
                result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
                found = true;
                break;
            }
        }
        if (found) break;
        if (wakeOnMessage && HasMessageLocked(self, wakeMask)) {
            // Cleared only when reported: if an object ended the wait first, the flag stays up for
            // the next wait that accepts messages.
            self->wake = false;
            result = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
            break;
        }
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            // Sleeping releases the lock, so everything is tested again afterwards. The shared
            // pointers in the vector keep the objects alive meanwhile.
            self->cv.wait(lock);
        } else if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look, then give up.
            milliseconds = 0;
        }
    }
    for (auto& o : objects) {
        auto& w = o->waiters;
        for (auto it = w.begin(); it != w.end(); ++it) {
            // One entry goes per element of the vector: a handle passed twice was listed twice and
            // is removed twice.
            if (*it == self) {
                w.erase(it);
                break;
            }
        }
    }
    return result;
}

}  // namespace platform::detail

using namespace platform::detail;

namespace {

// Looks up every handle of a wait. False, with the last error set, when one
// is not an object that can be waited on.
bool LookupWaitablesLocked(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<KernelObject>>& objects) {
    for (DWORD i = 0; i < count; ++i) {
        auto o = LookupHandleLocked(handles[i]);
        if (!o || !IsWaitable(*o)) {
            SetLastErrorValue(ERROR_INVALID_HANDLE);
            return false;
        }
        objects.push_back(std::move(o));
    }
    return true;
}

void Fail(DWORD error) { SetLastErrorValue(error); }

}  // namespace

extern "C" {

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        Fail(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    std::vector<std::shared_ptr<KernelObject>> objects;
    if (!LookupWaitablesLocked(nCount, lpHandles, objects)) return WAIT_FAILED;
    if (!bWaitAll) return WaitLocked(lock, self, objects, dwMilliseconds, 0);
    // One object twice cannot be taken twice at once.
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (objects[i] == objects[j]) {
                Fail(ERROR_INVALID_PARAMETER);
                return WAIT_FAILED;
            }
    // All at once: wait until every object is signalled, then take them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (auto& o : objects) o->waiters.push_back(self);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool all = true;
        // This only looks. If A is signalled and B is not, A keeps its signal for other waiters;
        // both are taken later within one hold of the lock.
        for (auto& o : objects) all = all && o->signalled;
        if (all) {
            for (auto& o : objects) ConsumeSignalLocked(*o);
            result = WAIT_OBJECT_0;
            break;
        }
        if (dwMilliseconds == 0) break;
        if (dwMilliseconds == INFINITE)
            self->cv.wait(lock);
        else if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout)
            dwMilliseconds = 0;
    }
    for (auto& o : objects) {
        auto& w = o->waiters;
        for (auto it = w.begin(); it != w.end(); ++it)
            if (*it == self) {
                w.erase(it);
                break;
            }
    }
    return result;
}

// With two handles, a message answers WAIT_OBJECT_0 + 2; with none, the wait is for messages alone
// and answers WAIT_OBJECT_0. If the mask names only kinds that are filtered out, it becomes 0 and
// even the wake flag no longer ends the wait.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask) {
    if (fWaitAll) {
        Fail(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    if (nCount > MAXIMUM_WAIT_OBJECTS || (nCount > 0 && !pHandles)) {
        Fail(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    std::vector<std::shared_ptr<KernelObject>> objects;
    if (!LookupWaitablesLocked(nCount, pHandles, objects)) return WAIT_FAILED;
    // Input kinds this layer has no source for (keys, mouse, timers, paint)
    // never wake the wait.
    return WaitLocked(lock, self, objects, dwMilliseconds,
                      dwWakeMask & (QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE));
}

}  // extern "C"
