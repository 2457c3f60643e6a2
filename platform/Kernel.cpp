// Kernel objects: the handle table, thread identities and their queues'
// waiting, events, threads, waits, critical sections, the last error, the
// modal loop and the fault hooks.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <new>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

thread_local DWORD tlsLastError = 0;

// Handles are ((slot + 1) << 16) | (generation << 2): never null, multiples
// of 4 like Win32's, and a stale value (its slot reused) fails the generation
// check instead of reaching the new object.
constexpr uintptr_t kGenerationMask = 0x3FFF;

// One entry of the handle table. The generation outlives the object and goes up by one at each
// close: slot 0 first gives 0x10004 (1 << 16 | 1 << 2), and after a close and a reuse 0x10008, so
// the old value no longer matches.
struct HandleSlot {
    uint32_t generation = 1;
    std::shared_ptr<KernelObject> object;
};

struct Kernel {
    std::mutex lock;
    std::vector<HandleSlot> slots;
    // Filled at the back and taken from the front, so a closed slot is reused only after those
    // freed before it.
    std::deque<uint32_t> freeSlots;
    size_t liveHandles = 0;
    // Registered threads by id. The map and the thread's own tlsThread share ownership, so erasing
    // an entry leaves the state valid for the thread itself.
    std::map<DWORD, std::shared_ptr<ThreadState>> threads;
    // Atomic because NewThreadId hands out ids without the lock: 0x1000, 0x1004, 0x1008 and so on.
    std::atomic<DWORD> nextThreadId{0x1000};
    size_t runningCreatedThreads = 0;
};

Kernel& K() {
    static Kernel* kernel = new Kernel;  // never destroyed: detached threads may outlive main
    return *kernel;
}

// Owns the calling thread's registration; retires it when the thread ends.
struct ThreadRegistration {
    std::shared_ptr<ThreadState> state;
    // Does nothing for a thread that never registered. A thread from StartThreadLocked has already
    // retired itself by now; the second call finds alive false and returns.
    ~ThreadRegistration() {
        if (state) RetireCurrentThread();
    }
};
thread_local ThreadRegistration tlsThread;
thread_local DWORD tlsAdoptedId = 0;

}  // namespace

std::mutex& KernelLock() { return K().lock; }

DWORD NewThreadId() { return K().nextThreadId.fetch_add(4); }

// Must run before the thread's first CurrentThread call, which fixes the id in the registered
// state; a later call would not change it.
void AdoptThreadId(DWORD id) { tlsAdoptedId = id; }

// Registers the thread on first use and afterwards returns the cached state without locking. The
// first call takes the kernel lock, which is not recursive, so it must come before the caller
// locks.
ThreadState* CurrentThread() {
    if (!tlsThread.state) {
        auto state = std::make_shared<ThreadState>();
        state->id = tlsAdoptedId ? tlsAdoptedId : NewThreadId();
        std::lock_guard<std::mutex> guard(K().lock);
        K().threads[state->id] = state;
        tlsThread.state = state;
    }
    return tlsThread.state.get();
}

// The raw pointer is good only while the lock is held: once it is released the thread may retire
// and its state be freed.
ThreadState* FindThreadLocked(DWORD id) {
    auto it = K().threads.find(id);
    if (it == K().threads.end() || !it->second->alive) return nullptr;
    return it->second.get();
}

// Takes the thread out of the map, so that FindThreadLocked no longer finds its id.
// tlsThread.state stays set, so a later CurrentThread call returns the retired state instead of
// registering the thread again.
void RetireCurrentThread() {
    std::shared_ptr<ThreadState> state = tlsThread.state;
    if (!state) return;
    std::lock_guard<std::mutex> guard(K().lock);
    if (!state->alive) return;
    state->alive = false;
    // Senders must not wait for a thread that will never answer.
    AbandonSentMessagesLocked(state.get());
    state->posted.clear();
    K().threads.erase(state->id);
}

HANDLE AddHandleLocked(std::shared_ptr<KernelObject> object) {
    Kernel& k = K();
    uint32_t index;
    if (!k.freeSlots.empty()) {
        index = k.freeSlots.front();
        k.freeSlots.pop_front();
    } else {
        // Caps index + 1 at 0xFFFE, so the slot number fits in the 16 bits above the generation.
        // With no free slot left the caller gets null and must report the failure itself.
        if (k.slots.size() >= 0xFFFE) return nullptr;
        index = static_cast<uint32_t>(k.slots.size());
        k.slots.emplace_back();
    }
    HandleSlot& slot = k.slots[index];
    slot.object = std::move(object);
    ++k.liveHandles;
    uintptr_t value = (static_cast<uintptr_t>(index + 1) << 16) | ((slot.generation & kGenerationMask) << 2);
    return reinterpret_cast<HANDLE>(value);
}

// Undoes the packing and checks each part: 0x10008 is slot number 1, generation 2. Null, values
// with a low bit set (INVALID_HANDLE_VALUE among them), slot numbers past the table, empty slots
// and old generations give null. The pointer goes stale when the slots vector grows, so it must
// not be kept across AddHandleLocked.
static HandleSlot* SlotOfLocked(HANDLE handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || (value & 3) != 0) return nullptr;
    uintptr_t index = (value >> 16);
    if (index == 0 || index > K().slots.size()) return nullptr;
    HandleSlot& slot = K().slots[index - 1];
    // Both sides are masked because the counter runs on past the 14 bits a handle can carry.
    if (!slot.object || ((value >> 2) & kGenerationMask) != (slot.generation & kGenerationMask)) return nullptr;
    return &slot;
}

std::shared_ptr<KernelObject> LookupHandleLocked(HANDLE handle) {
    HandleSlot* slot = SlotOfLocked(handle);
    return slot ? slot->object : nullptr;
}

// Drops the table's reference only. A wait in progress or a running thread holds its own, so the
// object may live on after its handle is gone.
bool RemoveHandleLocked(HANDLE handle) {
    HandleSlot* slot = SlotOfLocked(handle);
    if (!slot) return false;
    slot->object.reset();
    ++slot->generation;
    K().freeSlots.push_back(static_cast<uint32_t>(slot - K().slots.data()));
    --K().liveHandles;
    return true;
}

size_t HandleCountLocked() { return K().liveHandles; }

// Tells whether the object is signalled and takes the signal if it is an auto-reset event, so one
// SetEvent releases one waiter. Manual-reset events and ended threads stay signalled.
bool ConsumeSignalLocked(KernelObject& object) {
    if (!object.signalled) return false;
    if (object.kind == ObjectKind::Event && !object.manualReset) object.signalled = false;
    return true;
}

// A WakeThread request counts whatever the mask says; sent and posted messages count only if the
// mask asks for them.
static bool HasMessageLocked(ThreadState* self, DWORD mask) {
    if (self->wake) return true;
    if ((mask & QS_SENDMESSAGE) && !self->sent.empty()) return true;
    // Compares counters instead of testing the queue for content: only posts since the last look
    // count. With 5 posted and 5 seen, a message left in the queue does not end the wait; a sixth
    // post does.
    if ((mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && self->postCount != self->postCountSeen) return true;
    return false;
}

// Waits for any one of the objects or, with a nonzero mask, for a message. The result is
// WAIT_OBJECT_0 plus the lowest ready index, or plus the number of objects for a message: with 2
// objects, 0 and 1 name them and 2 means a message. Objects are checked before messages. The lock
// is held on entry and on return, and released only while asleep.
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, ThreadState* self,
                 const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD milliseconds, DWORD wakeMask,
                 SignalUse signalUse) {
    const bool wakeOnMessage = wakeMask != 0;
    // Fixed once, so wakeups that bring nothing do not lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Puts the thread on each object's list, which is how a signal finds the condition variable to
    // notify. An object passed twice gets two entries.
    for (auto& o : objects) o->waiters.push_back(self);
    DWORD result = WAIT_TIMEOUT;
    // The thread has a single condition variable for signals, messages and wake requests, so a
    // wakeup says nothing about its cause and each condition is tested again.
    for (;;) {
        bool found = false;
        for (size_t i = 0; i < objects.size(); ++i) {
            bool ready = signalUse == SignalUse::Take ? ConsumeSignalLocked(*objects[i]) : objects[i]->signalled;
            if (ready) {
                result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
                found = true;
                break;
            }
        }
        if (found) break;
        if (wakeOnMessage && HasMessageLocked(self, wakeMask)) {
            // The request is used up here; left set, it would end the next message wait at once.
            self->wake = false;
            result = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
            break;
        }
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            self->cv.wait(lock);
        } else if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look, then give up.
            milliseconds = 0;
        }
    }
    // Removes one entry per object passed, matching the registration above: an object listed twice
    // loses its two entries in two rounds.
    for (auto& o : objects) {
        auto& w = o->waiters;
        for (auto it = w.begin(); it != w.end(); ++it) {
            if (*it == self) {
                w.erase(it);
                break;
            }
        }
    }
    return result;
}

void SetLastErrorValue(DWORD error) { tlsLastError = error; }

}  // namespace platform::detail

using namespace platform::detail;

namespace {

// --- fault hooks ------------------------------------------------------------
std::atomic<bool> failNextCreateThread{false};
// Checked after the handle lookup in ResumeThread, so a call with a bad handle does not use the
// fault up.
std::atomic<bool> failNextResumeThread{false};
std::atomic<DWORD> failResumeAnswer{(DWORD)-1};
std::atomic<bool> failNextGetExitCode{false};
std::atomic<bool> failNextCreateEvent{false};

struct EventObject : KernelObject {
    EventObject() : KernelObject(ObjectKind::Event) {}
};

// A thread goes from Suspended to Running to Ended, falls back to Suspended if the system refuses
// to start it, and goes straight to Ended if terminated before its start.
enum class ThreadPhase { Suspended, Running, Ended };

// State of a created thread, guarded by the kernel lock once the object is in the handle table. It
// is signalled when it ends and nothing here resets it, so later waits on it succeed at once.
struct ThreadObject : KernelObject {
    ThreadObject() : KernelObject(ObjectKind::Thread) {}
    DWORD id = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    int priority = THREAD_PRIORITY_NORMAL;
    // Counts suspensions before the start; the thread is started when ResumeThread brings it to 0.
    DWORD suspendCount = 0;
    ThreadPhase phase = ThreadPhase::Suspended;
    DWORD exitCode = STILL_ACTIVE;
};

void Fail(DWORD error) { SetLastErrorValue(error); }

// Starts the OS thread of a thread object; false when the system has no
// thread to give. Lock held.
bool StartThreadLocked(const std::shared_ptr<ThreadObject>& t) {
    t->phase = ThreadPhase::Running;
    ++K().runningCreatedThreads;
    try {
        // The lambda holds its own reference to the object, so closing the handle while the thread
        // runs does not free it.
        std::thread([t]() {
            // The id was chosen in CreateThread, so it has to be adopted before CurrentThread
            // registers the thread.
            AdoptThreadId(t->id);
            // Blocks until the starter releases the kernel lock, so the start routine cannot run
            // before CreateThread has stored the id for its caller.
            CurrentThread();
            DWORD code = t->start(t->parameter);
            // A thread's windows end with it; then its queue goes, so that nobody
            // sends to it once its handle says it has ended.
            DestroyThreadWindows();
            // Takes the kernel lock itself, so it has to finish before the guard below is made.
            RetireCurrentThread();
            std::lock_guard<std::mutex> guard(KernelLock());
            // Exit code, phase and signal change under one lock, so whoever sees the thread
            // signalled also reads its final exit code.
            t->exitCode = code;
            t->phase = ThreadPhase::Ended;
            t->signalled = true;
            t->NotifyWaitersLocked();
            --K().runningCreatedThreads;
        }).detach();
    } catch (...) {
        // Undoes both changes made before the attempt, leaving the object ready for another
        // ResumeThread.
        t->phase = ThreadPhase::Suspended;
        --K().runningCreatedThreads;
        return false;
    }
    return true;
}

template <typename T>
std::shared_ptr<T> LookupAsLocked(HANDLE h, ObjectKind kind) {
    auto o = LookupHandleLocked(h);
    if (!o || o->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(o);
}

bool IsWaitable(const KernelObject& o) { return o.kind == ObjectKind::Event || o.kind == ObjectKind::Thread; }

// The critical section kept inside CRITICAL_SECTION's opaque bytes.
struct CriticalSectionImpl {
    static constexpr uint32_t kMagic = 0x43534543;  // "CESC"
    uint32_t magic = kMagic;
    std::recursive_mutex mutex;
    // Atomic because LeaveCriticalSection reads it before knowing whether the caller holds the
    // mutex.
    std::atomic<DWORD> owner{0};
    // Depth of nested entries, changed only by the thread that holds the mutex.
    int recursion = 0;
};
// The object is built in place inside the caller's structure, so it has to fit there in size and
// alignment.
static_assert(sizeof(CriticalSectionImpl) <= sizeof(CRITICAL_SECTION));
static_assert(alignof(CriticalSectionImpl) <= alignof(CRITICAL_SECTION));

// Gives null for a null pointer or for bytes without the tag. EnterCriticalSection then returns
// without locking, and TryEnterCriticalSection answers FALSE.
CriticalSectionImpl* CsOf(LPCRITICAL_SECTION cs) {
    if (!cs) return nullptr;
    auto* impl = reinterpret_cast<CriticalSectionImpl*>(cs->opaque);
    return impl->magic == CriticalSectionImpl::kMagic ? impl : nullptr;
}

}  // namespace

namespace platform {

void FailNextCreateThread() { failNextCreateThread = true; }
void FailNextResumeThread(DWORD answer) {
    // Stored before the flag, so a ResumeThread on another thread that sees the flag also sees
    // this answer.
    failResumeAnswer = answer;
    failNextResumeThread = true;
}
void FailNextGetExitCodeThread() { failNextGetExitCode = true; }
void FailNextCreateEvent() { failNextCreateEvent = true; }
// The stored resume answer can stay, because it is read only after its flag was found set.
void ClearFaults() {
    failNextCreateThread = false;
    failNextResumeThread = false;
    failNextGetExitCode = false;
    failNextCreateEvent = false;
}

size_t LiveHandleCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return HandleCountLocked();
}

size_t RunningThreadCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return K().runningCreatedThreads;
}

// Makes the thread's message wait return, or its modal loop ask done() again. The flag stays set
// until a wait takes it, so a wake sent before the thread goes to sleep is not lost.
BOOL WakeThread(DWORD threadId) {
    std::lock_guard<std::mutex> guard(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    if (!t) {
        SetLastErrorValue(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    t->wake = true;
    t->cv.notify_all();
    return TRUE;
}

// Pumps messages until done() answers true or WM_QUIT arrives. done() is called without the kernel
// lock, so it may use functions that take it. The wake handles only cause done() to be asked
// again; which one fired is not reported.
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
        // Asked again because PeekMessageW handles sent messages even when it finds nothing
        // posted, and those may have changed the answer.
        if (done()) return kModalDone;
        std::unique_lock<std::mutex> lock(KernelLock());
        // Catches a message sent between the peek and the lock. One posted in that gap needs no
        // check: its count differs from the one last seen, so the wait below returns at once.
        if (HandleOneSentLocked(lock, self)) continue;
        std::vector<std::shared_ptr<KernelObject>> objects;
        for (DWORD i = 0; i < handleCount; ++i) {
            // Looked up afresh each round, so a handle closed meanwhile is skipped, not treated as
            // an error.
            auto o = LookupHandleLocked(wakeHandles[i]);
            if (o && IsWaitable(*o)) objects.push_back(o);
        }
        // Leaves signals in place, so an auto-reset event that woke the loop is still signalled
        // for whoever waits on it next.
        WaitLocked(lock, self, objects, INFINITE, QS_SENDMESSAGE | QS_POSTMESSAGE, SignalUse::Leave);
    }
}

}  // namespace platform

extern "C" {

DWORD WINAPI GetLastError(void) { return tlsLastError; }
void WINAPI SetLastError(DWORD dwErrCode) { tlsLastError = dwErrCode; }

DWORD WINAPI GetCurrentThreadId(void) { return CurrentThread()->id; }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

// Refuses live handles of other kinds, such as brushes and modules. Closing a thread's handle does
// not stop the thread.
BOOL WINAPI CloseHandle(HANDLE hObject) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto o = LookupHandleLocked(hObject);
    if (!o || !IsWaitable(*o)) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveHandleLocked(hObject);
    return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    // exchange reads and clears the flag in one step, so one request fails one call even when
    // several threads create events.
    if (failNextCreateEvent.exchange(false)) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only unnamed events exist here; a null or empty name counts as none.
    if (lpName && *lpName) {
        Fail(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto e = std::make_shared<EventObject>();
    // Set without the lock, since no other thread can reach the object before it has a handle.
    e->manualReset = bManualReset != FALSE;
    e->signalled = bInitialState != FALSE;
    std::lock_guard<std::mutex> guard(KernelLock());
    HANDLE h = AddHandleLocked(e);
    if (!h)
        Fail(ERROR_NOT_ENOUGH_MEMORY);
    else
        SetLastErrorValue(ERROR_SUCCESS);
    return h;
}

// Notifies the waiters without choosing one. For an auto-reset event, the first to get the lock
// takes the signal and the others find it gone and sleep on.
BOOL WINAPI SetEvent(HANDLE hEvent) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto e = LookupAsLocked<EventObject>(hEvent, ObjectKind::Event);
    if (!e) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->signalled = true;
    e->NotifyWaitersLocked();
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto e = LookupAsLocked<EventObject>(hEvent, ObjectKind::Event);
    if (!e) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->signalled = false;
    return TRUE;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (failNextCreateThread.exchange(false)) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!lpStartAddress) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<ThreadObject>();
    t->id = NewThreadId();
    t->start = lpStartAddress;
    t->parameter = lpParameter;
    t->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    std::lock_guard<std::mutex> guard(KernelLock());
    // The handle is made before the thread starts, so a full table fails the call with nothing to
    // stop.
    HANDLE h = AddHandleLocked(t);
    if (!h) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // If the start fails, the handle is removed again, so a failed call leaves no live handle
    // behind.
    if (t->suspendCount == 0 && !StartThreadLocked(t)) {
        RemoveHandleLocked(h);
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = t->id;
    SetLastErrorValue(ERROR_SUCCESS);
    return h;
}

// Returns the count from before the call. A thread created suspended and suspended once more has
// count 2: the first call returns 2 and leaves it waiting, the second returns 1 and starts it.
// With a count of 0 nothing changes and 0 is returned.
DWORD WINAPI ResumeThread(HANDLE hThread) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return (DWORD)-1;
    }
    if (failNextResumeThread.exchange(false)) {
        Fail(ERROR_ACCESS_DENIED);
        return failResumeAnswer.load();
    }
    if (t->phase == ThreadPhase::Ended) {
        // Nothing left to resume.
        Fail(ERROR_ACCESS_DENIED);
        return (DWORD)-1;
    }
    DWORD previous = t->suspendCount;
    if (previous > 0) {
        --t->suspendCount;
        if (t->suspendCount == 0 && t->phase == ThreadPhase::Suspended && !StartThreadLocked(t)) {
            // Restores the count, so the caller can try again and still get the right previous
            // value.
            t->suspendCount = previous;
            Fail(ERROR_NOT_ENOUGH_MEMORY);
            return (DWORD)-1;
        }
    }
    return previous;
}

// Works only before the thread has started, by adding one more ResumeThread call needed to start
// it.
DWORD WINAPI SuspendThread(HANDLE hThread) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return (DWORD)-1;
    }
    if (t->phase != ThreadPhase::Suspended) {
        // A running thread cannot be stopped at an arbitrary point here.
        Fail(ERROR_NOT_SUPPORTED);
        return (DWORD)-1;
    }
    return t->suspendCount++;
}

// Ends only a thread that has not started. Its start routine then never runs, because ResumeThread
// refuses an ended thread.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (t->phase == ThreadPhase::Running) {
        Fail(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (t->phase == ThreadPhase::Ended) {
        Fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    t->phase = ThreadPhase::Ended;
    t->exitCode = dwExitCode;
    // Ends waits on the thread as a normal end would. The running count is left alone, because a
    // thread that never started was not in it.
    t->signalled = true;
    t->NotifyWaitersLocked();
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    // The handle is tested first, so a call with a bad handle does not use the pending fault up.
    if (!t || failNextGetExitCode.exchange(false)) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpExitCode) {
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = t->phase == ThreadPhase::Ended ? t->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Accepts -2 to 2 plus the two outliers -15 (idle) and 15 (time critical); 3, for example, is
    // refused.
    bool valid = (nPriority >= THREAD_PRIORITY_LOWEST && nPriority <= THREAD_PRIORITY_HIGHEST) ||
                 nPriority == THREAD_PRIORITY_IDLE || nPriority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!valid) {
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Recorded only: scheduling priorities need privileges this layer does
    // not ask for, and nothing here depends on them.
    t->priority = nPriority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return t->priority;
}

// Looks up every handle of a wait. False, with the last error set, when one
// is not an object that can be waited on.
static bool LookupWaitablesLocked(DWORD count, const HANDLE* handles,
                                  std::vector<std::shared_ptr<KernelObject>>& objects) {
    // One bad handle fails the whole wait before the thread is on any waiter list, so there is
    // nothing to undo.
    for (DWORD i = 0; i < count; ++i) {
        auto o = LookupHandleLocked(handles[i]);
        if (!o || !IsWaitable(*o)) {
            Fail(ERROR_INVALID_HANDLE);
            return false;
        }
        // The shared reference keeps the object alive if another thread closes its handle during
        // the wait.
        objects.push_back(std::move(o));
    }
    return true;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        Fail(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Has to come before the lock, which a first call on this thread takes itself.
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    std::vector<std::shared_ptr<KernelObject>> objects;
    if (!LookupWaitablesLocked(nCount, lpHandles, objects)) return WAIT_FAILED;
    if (!bWaitAll) return WaitLocked(lock, self, objects, dwMilliseconds, 0, SignalUse::Take);
    // All at once: wait until every object is signalled, then take them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (auto& o : objects) o->waiters.push_back(self);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool all = true;
        // Only looks at the signals. If A is signalled and B is not, A keeps its signal, and
        // another thread may take it before B is ready.
        for (auto& o : objects) all = all && o->signalled;
        if (all) {
            // The lock has been held since the check, so no other thread can take one of the
            // signals in between.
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
    // One entry is removed per handle passed, since a handle given twice was registered twice.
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

// Waits for any handle or for a new message, which it reports as WAIT_OBJECT_0 + nCount without
// taking it from the queue. With nCount 0 it waits for messages alone. If the mask names no kind
// supported here it becomes 0, and only the handles or the timeout end the wait.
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
                      dwWakeMask & (QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE), SignalUse::Take);
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    // Builds the object in the caller's memory, so nothing is allocated and DeleteCriticalSection
    // has to run the destructor by hand.
    new (lpCriticalSection->opaque) CriticalSectionImpl();
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return;
    cs->mutex.lock();
    // Written only once the mutex is held, so the owner is the thread that got in.
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return FALSE;
    if (!cs->mutex.try_lock()) return FALSE;
    cs->owner.store(GetCurrentThreadId());
    ++cs->recursion;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    // Leaving a section one does not own would corrupt it; refuse quietly.
    if (!cs || cs->owner.load() != GetCurrentThreadId() || cs->recursion == 0) return;
    // The owner is cleared before the unlock; done afterwards, it could wipe out the id of the
    // next thread to enter. After two entries the first leave brings the depth to 1 and keeps the
    // owner, the second clears it.
    if (--cs->recursion == 0) cs->owner.store(0);
    cs->mutex.unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CriticalSectionImpl* cs = CsOf(lpCriticalSection);
    if (!cs) return;
    cs->magic = 0;
    cs->~CriticalSectionImpl();
}

}  // extern "C"
