// Threads: the registry of the threads the layer knows (each with its queues
// and waiting), and the thread objects CreateThread makes.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/FaultHooks.h"
#include "platform/Handles.h"
#include "platform/Threads.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

struct ThreadRegistry {
    std::map<DWORD, std::shared_ptr<ThreadState>> threads;
    std::atomic<DWORD> nextThreadId{0x1000};
    size_t runningCreatedThreads = 0;
};

ThreadRegistry& Registry() {
    static ThreadRegistry* registry = new ThreadRegistry;  // never destroyed: detached threads may outlive main
    return *registry;
}

bool IsProcessMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

// Owns the calling thread's registration; retires it when the thread ends.
// A thread the platform did not start ends here: its windows go with it, as
// CreateThread's threads' do, except on the main thread, whose end is the
// process's (a process that ends takes its windows without a word).
struct ThreadRegistration {
    std::shared_ptr<ThreadState> state;
    ~ThreadRegistration() {
        if (!state) return;
        if (state->alive && !IsProcessMainThread()) DestroyThreadWindows();
        RetireCurrentThread();
    }
};
thread_local ThreadRegistration tlsThread;
thread_local DWORD tlsAdoptedId = 0;

}  // namespace

DWORD NewThreadId() { return Registry().nextThreadId.fetch_add(4); }

void AdoptThreadId(DWORD id) { tlsAdoptedId = id; }

ThreadState* CurrentThread() {
    if (!tlsThread.state) {
        auto state = std::make_shared<ThreadState>();
        state->id = tlsAdoptedId ? tlsAdoptedId : NewThreadId();
        std::lock_guard<std::mutex> guard(KernelLock());
        Registry().threads[state->id] = state;
        tlsThread.state = state;
    }
    return tlsThread.state.get();
}

ThreadState* FindThreadLocked(DWORD id) {
    auto it = Registry().threads.find(id);
    if (it == Registry().threads.end() || !it->second->alive) return nullptr;
    return it->second.get();
}

void RetireCurrentThread() {
    std::shared_ptr<ThreadState> state = tlsThread.state;
    if (!state) return;
    std::lock_guard<std::mutex> guard(KernelLock());
    if (!state->alive) return;
    state->alive = false;
    // Senders must not wait for a thread that will never answer.
    AbandonSentMessagesLocked(state.get());
    state->posted.clear();
    Registry().threads.erase(state->id);
}

}  // namespace platform::detail

using namespace platform::detail;

namespace {

enum class ThreadPhase { Suspended, Running, Ended };

struct ThreadObject : KernelObject {
    ThreadObject() : KernelObject(ObjectKind::Thread) {}
    DWORD id = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD suspendCount = 0;
    ThreadPhase phase = ThreadPhase::Suspended;
    DWORD exitCode = STILL_ACTIVE;
};

void Fail(DWORD error) { SetLastErrorValue(error); }

// Starts the OS thread of a thread object; false when the system has no
// thread to give. Lock held.
bool StartThreadLocked(const std::shared_ptr<ThreadObject>& t) {
    t->phase = ThreadPhase::Running;
    ++Registry().runningCreatedThreads;
    try {
        std::thread([t]() {
            AdoptThreadId(t->id);
            CurrentThread();
            DWORD code = t->start(t->parameter);
            // A thread's windows end with it; then its queue goes, so that nobody
            // sends to it once its handle says it has ended.
            DestroyThreadWindows();
            RetireCurrentThread();
            std::lock_guard<std::mutex> guard(KernelLock());
            t->exitCode = code;
            t->phase = ThreadPhase::Ended;
            t->SignalLocked();
            --Registry().runningCreatedThreads;
        }).detach();
    } catch (...) {
        t->phase = ThreadPhase::Suspended;
        --Registry().runningCreatedThreads;
        return false;
    }
    return true;
}

}  // namespace

namespace platform {

size_t RunningThreadCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return Registry().runningCreatedThreads;
}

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

}  // namespace platform

extern "C" {

DWORD WINAPI GetCurrentThreadId(void) { return CurrentThread()->id; }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (TakeFault(Fault::CreateThread)) {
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
    HANDLE h = AddHandleLocked(t);
    if (!h) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (t->suspendCount == 0 && !StartThreadLocked(t)) {
        RemoveHandleLocked(h);
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = t->id;
    SetLastErrorValue(ERROR_SUCCESS);
    return h;
}
DWORD WINAPI ResumeThread(HANDLE hThread) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return (DWORD)-1;
    }
    if (TakeFault(Fault::ResumeThread)) {
        Fail(ERROR_ACCESS_DENIED);
        return FailedResumeAnswer();
    }
    // As on Win32, an ended thread keeps the count it ended with: 0 when its
    // routine returned, the count it was created with when it was terminated
    // before it started, which resuming still brings down (without starting
    // anything).
    DWORD previous = t->suspendCount;
    if (previous > 0) {
        --t->suspendCount;
        if (t->suspendCount == 0 && t->phase == ThreadPhase::Suspended && !StartThreadLocked(t)) {
            t->suspendCount = previous;
            Fail(ERROR_NOT_ENOUGH_MEMORY);
            return (DWORD)-1;
        }
    }
    return previous;
}

DWORD WINAPI SuspendThread(HANDLE hThread) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t) {
        Fail(ERROR_INVALID_HANDLE);
        return (DWORD)-1;
    }
    if (t->phase == ThreadPhase::Ended) {
        // Nothing left to suspend, as Win32 answers.
        Fail(ERROR_ACCESS_DENIED);
        return (DWORD)-1;
    }
    if (t->phase != ThreadPhase::Suspended) {
        // A running thread cannot be stopped at an arbitrary point here.
        Fail(ERROR_NOT_SUPPORTED);
        return (DWORD)-1;
    }
    return t->suspendCount++;
}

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
    t->SignalLocked();
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto t = LookupAsLocked<ThreadObject>(hThread, ObjectKind::Thread);
    if (!t || TakeFault(Fault::GetExitCodeThread)) {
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

}  // extern "C"
