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

#include "platform/AsciiCase.h"
#include "platform/Handles.h"
#include "platform/Threads.h"
#include "platform/Waits.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {

std::mutex& KernelLock();
void SetLastErrorValue(DWORD error);

// ---------------------------------------------------------------------------
// The cross-thread send (SendMessage.cpp holds the whole send path).
// ---------------------------------------------------------------------------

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

// Handles one message sent to the calling thread, if any. The lock is held on
// entry and on return (released while the window procedure runs). Answers
// whether it handled one.
bool HandleOneSentLocked(std::unique_lock<std::mutex>& lock, ThreadState* self);
// Completes every message still sent to a thread that ends, with 0. Lock held.
void AbandonSentMessagesLocked(ThreadState* self);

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

using platform::AsciiLower;
using platform::EqualsIgnoreAsciiCase;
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
