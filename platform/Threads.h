// Threads.h: the platform library's per-thread state and the registry of the
// threads it knows. Not for use outside platform/.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>

#include "platform/win32.h"

namespace platform::detail {

struct SentMessage;

// Identity, message queues, focus, waiting. Guarded by the kernel lock.
struct ThreadState {
    DWORD id = 0;
    bool alive = true;
    std::condition_variable cv;     // waits of this thread, under KernelLock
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
