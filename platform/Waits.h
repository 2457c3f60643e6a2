// Waits.h: the wait that MsgWaitForMultipleObjects and the modal loops share.
// Not for use outside platform/.
#pragma once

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
// sent messages, QS_POSTMESSAGE/QS_ALLPOSTMESSAGE for posts new since the
// queue was last looked at; 0 waits for the objects only.
enum class SignalUse {
    Take,   // a wait: an auto-reset event's signal is taken
    Leave,  // a modal loop's wake-up: the signal stays for whoever waits on it
};
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, ThreadState* self,
                 const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD milliseconds, DWORD wakeMask,
                 SignalUse signalUse);

}  // namespace platform::detail
