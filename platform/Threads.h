// Threads.h: the platform library's per-thread state and the registry of the
// threads it knows. Not for use outside platform/.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/win32.h"

namespace platform::detail {

struct SentMessage;

// The wait of one thread, with the calls of std::condition_variable that the
// layer makes (waits under the kernel lock, which they release while they
// sleep). The thread sleeps on a word of its own that every notify changes,
// with a futex: a notify between the thread's last look under the lock and
// its sleep is never lost, a notifier need not hold the lock (so that the
// thread it wakes does not wake only to wait for the lock), and a notify of a
// thread that does not sleep makes no system call. Only the thread itself
// waits on its word.
class ThreadWaitWord {
public:
    void wait(std::unique_lock<std::mutex>& lock) {
        wait(lock, [] {});
    }
    // Runs afterUnlock once the lock is released, before the thread sleeps.
    template <typename AfterUnlock>
    void wait(std::unique_lock<std::mutex>& lock, AfterUnlock&& afterUnlock) {
        const uint32_t seen = word.load();
        lock.unlock();
        afterUnlock();
        Sleep(seen, nullptr);
        lock.lock();
    }
    std::cv_status wait_until(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
        // The steady clock is CLOCK_MONOTONIC, the clock of the futex's
        // absolute timeout; the kernel's timespec is the C library's.
        static_assert(sizeof(timespec::tv_sec) == sizeof(long));
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
        timespec until{};
        until.tv_sec = static_cast<time_t>(ns <= 0 ? 0 : ns / 1000000000);
        until.tv_nsec = static_cast<long>(ns <= 0 ? 0 : ns % 1000000000);
        const uint32_t seen = word.load();
        lock.unlock();
        Sleep(seen, &until);
        lock.lock();
        return std::chrono::steady_clock::now() >= deadline ? std::cv_status::timeout : std::cv_status::no_timeout;
    }
    // With or without the kernel lock.
    void notify_all() {
        word.fetch_add(1);
        if (sleeping.load()) syscall(SYS_futex, Address(), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }

private:
    uint32_t* Address() { return reinterpret_cast<uint32_t*>(&word); }
    // Sleeps unless the word changed since `seen`; wakes for a notify, the
    // deadline, a signal, or for nothing (the callers look again).
    void Sleep(uint32_t seen, const timespec* until) {
        sleeping.store(true);
        if (word.load() == seen)
            syscall(SYS_futex, Address(), until ? FUTEX_WAIT_BITSET_PRIVATE : FUTEX_WAIT_PRIVATE, seen, until, nullptr,
                    FUTEX_BITSET_MATCH_ANY);
        sleeping.store(false);
    }

    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
    std::atomic<uint32_t> word{0};
    std::atomic<bool> sleeping{false};
};

// Identity, message queues, focus, waiting. Guarded by the kernel lock. Held
// by shared pointers, so that a thread that wakes another after releasing the
// lock keeps the other's state while it does.
struct ThreadState : std::enable_shared_from_this<ThreadState> {
    DWORD id = 0;
    bool alive = true;
    ThreadWaitWord cv;              // waits of this thread, under KernelLock
    std::deque<SentMessage*> sent;  // cross-thread sends to handle
    std::deque<MSG> posted;         // posted messages, in order
    // Posts counted, and the count when GetMessageW/PeekMessageW last looked
    // (with or without a filter) and last looked without a filter:
    // MsgWaitForMultipleObjects wakes for posted messages that are new since
    // (QS_POSTMESSAGE and QS_ALLPOSTMESSAGE, as Win32 clears them).
    uint64_t postCount = 0;
    uint64_t postCountSeen = 0;
    uint64_t postCountSeenUnfiltered = 0;
    bool quitPosted = false;
    int quitCode = 0;
    bool wake = false;  // WakeThread
    HWND focus = nullptr;
    HWND active = nullptr;
};

// The calling thread's state (created on first use). Lock not needed.
ThreadState* CurrentThread();
// A live thread by id, or null. Lock held.
ThreadState* FindThreadLocked(DWORD id);
// Ends the calling thread's participation: pending sends complete with 0.
// Lock not held.
void RetireCurrentThread();
// Gives the calling thread the id CreateThread announced. Called first thing
// on a thread started by CreateThread.
void AdoptThreadId(DWORD id);
DWORD NewThreadId();

}  // namespace platform::detail
