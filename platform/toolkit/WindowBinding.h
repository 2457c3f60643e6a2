// WindowBinding: what the toolkit's CWnd needs from the window system beyond
// Win32 itself: which object stands for which window, a wrapper object for a
// window nobody attached, a look at each window a thread creates before the
// window's first message, the class of plain toolkit windows, and the
// owner-thread check. Internal to the toolkit.
//
// Our own window layer keeps the objects in its window table and tells the
// toolkit when a window is freed (toolkit/WindowBinding.cpp). On Windows the
// toolkit keeps a handle map of its own and watches creation with a CBT hook
// (win/WindowBinding.cpp).
//
// Every function may be called from any thread.
#pragma once

#include "platform/win32.h"

class CWnd;

namespace platform::toolkit {

// The attached object, or null.
CWnd* AttachedObject(HWND window);
// Makes `object` the window's attached object: false when the window is
// invalid or already has one.
bool AttachObject(HWND window, CWnd* object);
// Removes the binding when `object` is the window's attached object.
void DetachObject(HWND window, CWnd* object);
// The attached object, else a wrapper (a plain CWnd holding the handle) that
// the layer owns. A caller may keep a wrapper: it stays a valid object after
// its window is gone, on any thread, and its calls then fail, until the next
// wrapper is made (for any window, on any thread), which frees the wrappers of
// every window that is gone. Null for an invalid window.
CWnd* ObjectOrWrapper(HWND window);

// While one lives on a thread, `created` is called on that thread with each
// window the thread creates, after the window exists and before its first
// message. Scopes nest; the callback of the innermost applies.
class CreationScope {
public:
    using Callback = void (*)(HWND window);
    explicit CreationScope(Callback created);
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

private:
    Callback outer_;
};

// The class, and the instance to name with it, of a CWnd made without a
// class name.
LPCWSTR ToolkitWindowClass();
HINSTANCE ToolkitWindowInstance();

// Aborts, naming the call, when the calling thread is not the window's owner
// (checked builds only, see platform::ThreadAffinityChecked).
void RequireOwnerThread(HWND window, const char* call);

// Runs `make`, which creates a window on the calling thread, so that the
// first window it creates is `object`'s from that window's first message on
// (attached and subclassed). Answers what `make` answered. (CWnd.cpp)
HWND CreateAttached(CWnd* object, HWND (*make)(void* context), void* context);

}  // namespace platform::toolkit
