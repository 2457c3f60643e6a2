// Waits.h: the wait that MsgWaitForMultipleObjects and the modal loops share.
// Not for use outside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Handles.h"
#include "platform/Threads.h"
#include "platform/win32.h"

namespace platform::detail {

// Is a waitable object ready for a waiter, and take it (auto-reset events).
// Lock held.
bool ConsumeSignalLocked(KernelObject& object);

// Lock held. Returns WAIT_OBJECT_0 + i, WAIT_OBJECT_0 + count for a message
// or a WakeThread, WAIT_TIMEOUT. wakeMask: QS_SENDMESSAGE wakes for pending
// sent messages, QS_POSTMESSAGE for posts new since the queue was last looked
// at, QS_ALLPOSTMESSAGE for posts new since it was last looked at without a
// filter; 0 waits for the objects only.
//
// An auto-reset event's signal is always taken. With `seenSignals` (one
// entry per object, the signalCount last woken for), a manual-reset event or
// a thread wakes the wait only for a signal newer than that, and the entry
// is brought up to date: a modal loop must not spin on an object that stays
// signalled. Without it, a signalled object is ready, as for
// WaitForMultipleObjects.
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, ThreadState* self,
                 const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD milliseconds, DWORD wakeMask,
                 std::vector<uint64_t>* seenSignals = nullptr);

}  // namespace platform::detail
