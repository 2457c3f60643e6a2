// How a sent message reaches a window procedure.
//
// A window procedure runs only on the thread that owns its window. A send
// from the owner calls it at once. A send from any other thread takes the one
// path below, SendAcrossThreadsLocked: the message is queued to the owner and
// the sender waits, answering meanwhile whatever other threads send to it, so
// that a chain or a circle of sends always makes progress. The owner handles
// the message in HandleOneSentLocked whenever it waits for messages
// (GetMessageW, PeekMessageW, a modal loop, a message box, or a send of its
// own). A thread that ends completes whatever was still sent to it with 0.
//
// Each side wakes the other only after it has released the kernel lock (the
// sender as it goes to sleep, the owner as soon as the answer is in), so a
// woken thread finds the lock free: a round trip costs a wake and a sleep on
// each side, as two threads handing a word to each other do.
#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Lock held on entry and on return; released while this thread handles what
// is sent to it.
LRESULT SendAcrossThreadsLocked(std::unique_lock<std::mutex>& lock, ThreadState* self, ThreadState* owner, HWND hwnd,
                                UINT message, WPARAM wParam, LPARAM lParam) {
    SentMessage m{hwnd, message, wParam, lParam};
    m.sender = self;
    owner->sent.push_back(&m);
    // Kept until the owner has been woken: it may end meanwhile.
    std::shared_ptr<ThreadState> toWake = owner->shared_from_this();
    auto wakeOwner = [&toWake] {
        if (!toWake) return;
        toWake->cv.notify_all();
        toWake.reset();
    };
    while (!m.done) {
        if (!self->sent.empty()) {
            // What is sent to this thread may wait for the owner in turn.
            wakeOwner();
            HandleOneSentLocked(lock, self);
            continue;
        }
        self->cv.wait(lock, wakeOwner);
    }
    return m.result;
}

}  // namespace

LRESULT CallWindowDirect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    RequireOwnerThread(hwnd, "a direct call of a window procedure");
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool HandleOneSentLocked(std::unique_lock<std::mutex>& lock, ThreadState* self) {
    if (self->sent.empty()) return false;
    SentMessage* m = self->sent.front();
    self->sent.pop_front();
    lock.unlock();
    LRESULT result = CallWindowDirect(m->hwnd, m->message, m->wParam, m->lParam);
    lock.lock();
    // Once done is set, the sender may return and end at any moment.
    const std::shared_ptr<ThreadState> sender = m->sender->shared_from_this();
    m->result = result;
    m->done = true;
    lock.unlock();
    sender->cv.notify_all();
    lock.lock();
    return true;
}

void AbandonSentMessagesLocked(ThreadState* self) {
    for (SentMessage* m : self->sent) {
        m->result = 0;
        m->done = true;
        m->sender->cv.notify_all();
    }
    self->sent.clear();
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

void PumpSentMessages() {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    while (HandleOneSentLocked(lock, self)) {}
}

}  // namespace platform

extern "C" {

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    Window* w = LookupWindowLocked(hWnd);
    if (!w) {
        FailInvalidWindow();
        return 0;
    }
    if (w->ownerThread == self->id) {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
    }
    ThreadState* owner = FindThreadLocked(w->ownerThread);
    if (!owner) return 0;
    return SendAcrossThreadsLocked(lock, self, owner, hWnd, Msg, wParam, lParam);
}

}  // extern "C"
