// internal.h: what the parts of the platform library share among themselves.
// Not for use outside platform/.
//
// Locking: one process-wide mutex (KernelLock) guards every handle table,
// every window, every thread's message queue and every waitable object. It is
// never held while user code runs (window procedures, thread routines,
// presenters, module hooks): callers copy what they need, unlock, call, and
// look the handle up again afterwards.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {

std::mutex& KernelLock();
void SetLastErrorValue(DWORD error);

// ---------------------------------------------------------------------------
// Per-thread state: identity, message queues, focus, waiting.
// ---------------------------------------------------------------------------

struct ThreadState;

// A cross-thread send waiting for the owner thread. Lives on the sender's
// stack; the sender does not return before `done` is set.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    ThreadState* sender = nullptr;
};

struct ThreadState {
    DWORD id = 0;
    bool alive = true;
    std::condition_variable cv;     // waits of this thread, under KernelLock
    std::deque<SentMessage*> sent;  // cross-thread sends to handle
    std::deque<MSG> posted;         // posted messages, in order
    // Posts counted, and the count when GetMessageW/PeekMessageW last looked:
    // MsgWaitForMultipleObjects wakes for posted messages that are new since.
    uint64_t postCount = 0;
    uint64_t postCountSeen = 0;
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

// Handles one message sent to the calling thread, if any. The lock is held on
// entry and on return (released while the window procedure runs). Answers
// whether it handled one. (SendMessage.cpp holds the whole send path.)
bool HandleOneSentLocked(std::unique_lock<std::mutex>& lock, ThreadState* self);
// Completes every message still sent to a thread that ends, with 0. Lock held.
void AbandonSentMessagesLocked(ThreadState* self);

// ---------------------------------------------------------------------------
// Waitable objects (events, threads) and the handle table.
// ---------------------------------------------------------------------------

enum class ObjectKind { Event, Thread, Module, Brush, DeviceContext };

struct KernelObject {
    explicit KernelObject(ObjectKind k) : kind(k) {}
    virtual ~KernelObject() = default;
    ObjectKind kind;
    // Waitable objects only.
    bool signalled = false;
    bool manualReset = true;
    std::vector<ThreadState*> waiters;
    void NotifyWaitersLocked() {
        for (ThreadState* t : waiters) t->cv.notify_all();
    }
};

// Lock held for all four.
HANDLE AddHandleLocked(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandleLocked(HANDLE handle);
bool RemoveHandleLocked(HANDLE handle);
size_t HandleCountLocked();

// Is a waitable object ready for a waiter, and take it (auto-reset events).
bool ConsumeSignalLocked(KernelObject& object);

// The wait behind MsgWaitForMultipleObjects and the modal loops. Lock held.
// Returns WAIT_OBJECT_0 + i, WAIT_OBJECT_0 + count for a message or a
// WakeThread, WAIT_TIMEOUT. wakeMask: QS_SENDMESSAGE wakes for pending sent
// messages, QS_POSTMESSAGE/QS_ALLPOSTMESSAGE for posts new since the queue
// was last looked at; 0 waits for the objects only.
enum class SignalUse {
    Take,   // a wait: an auto-reset event's signal is taken
    Leave,  // a modal loop's wake-up: the signal stays for whoever waits on it
};
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, ThreadState* self,
                 const std::vector<std::shared_ptr<KernelObject>>& objects, DWORD milliseconds, DWORD wakeMask,
                 SignalUse signalUse);

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

struct ComboItem {
    std::u16string text;
    DWORD_PTR data = 0;
};

struct WindowClass {
    std::u16string name;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool builtIn = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;
    std::vector<HWND> children;  // creation order
    int id = 0;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // in the parent's client coordinates
    DWORD ownerThread = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    bool destroying = false;
    bool needsPaint = true;
    bool hasDialogUnits = false;
    DialogBaseUnits dialogUnits{};
    // Toolkit objects bound to the window.
    void* cwnd = nullptr;     // the attached CWnd
    void* wrapper = nullptr;  // the wrapper FromHandle made
    // Built-in control state.
    int check = BST_UNCHECKED;
    bool pushed = false;
    std::vector<ComboItem> items;
    int curSel = CB_ERR;
    bool droppedDown = false;
};

// Lock held.
Window* LookupWindowLocked(HWND hwnd);
size_t WindowCountLocked();

// The built-in classes' procedures (Controls.cpp).
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);

// Calls the window's current procedure on the calling thread. Lock not held.
LRESULT CallWindowDirect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Toolkit hooks (toolkit/CWnd.cpp installs them at static initialisation).
// Called on the creating thread right after the window exists and before it
// receives WM_NCCREATE. Lock not held.
using CreateHook = void (*)(HWND hwnd);
void SetCreateHook(CreateHook hook);
// Called when a window's slot is freed, with its bound objects. Lock not held.
using WindowFreedHook = void (*)(void* cwnd, void* wrapper);
void SetWindowFreedHook(WindowFreedHook hook);

// Bound toolkit objects. Lock not held.
void* GetWindowCWnd(HWND hwnd);
bool SetWindowCWnd(HWND hwnd, void* cwnd);
// Answers the existing wrapper or stores make()'s result. Lock not held; make
// runs under the lock and must not call the platform.
void* GetOrCreateWindowWrapper(HWND hwnd, void* (*make)(HWND));

// Built-in class names.
inline constexpr char16_t kFormViewClass[] = u"PlatformFormView";
inline constexpr char16_t kToolkitWindowClass[] = u"PlatformWnd";

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
char16_t AsciiLower(char16_t c);
// "\" to "/", UTF-16 to UTF-8.
std::string PathToNative(const char16_t* path);

// Thread affinity. A window procedure runs only on its window's owner thread,
// and a few calls change a window in ways only that thread may (binding a
// toolkit object, re-parenting, creating a template's controls, the toolkit
// members that run the window's own handlers). In checked builds
// (PLATFORM_CHECK_THREAD_AFFINITY, or without NDEBUG) such a call from another
// thread aborts with a message naming the call and both threads. Calls that
// Win32 allows from any thread (sending, posting, reading) are never checked;
// nor are those whose cross-thread result Win32 defines (DestroyWindow and
// SetFocus fail with ERROR_ACCESS_DENIED). Lock not held.
#if defined(PLATFORM_CHECK_THREAD_AFFINITY) || !defined(NDEBUG)
#define PLATFORM_THREAD_AFFINITY_CHECKS 1
void RequireOwnerThread(HWND hwnd, const char* call);
#else
#define PLATFORM_THREAD_AFFINITY_CHECKS 0
inline void RequireOwnerThread(HWND, const char*) {}
#endif

// Destroys every window the calling thread owns, as a thread's end does.
// Lock not held.
void DestroyThreadWindows();

// Records the dialog base units of a window made from a template.
void SetDialogUnits(HWND hwnd, const DialogBaseUnits& units);

}  // namespace platform::detail
