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
    owner->cv.notify_all();
    while (!m.done) {
        if (HandleOneSentLocked(lock, self)) continue;
        self->cv.wait(lock);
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
    m->result = result;
    m->done = true;
    m->sender->cv.notify_all();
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
