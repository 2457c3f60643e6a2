// WindowMap: which toolkit object stands for which window, on the system's
// window manager. Internal to the Windows build of the toolkit.
//
// Two kinds of entries:
// - the attached object (Attach, SubclassWindow, CWnd::Create): owned by its
//   creator, removed by Detach or at the window's last message;
// - a wrapper that CWnd::FromHandle made for a window nobody attached: owned
//   here. The system does not tell a bystander when a window dies, so wrappers
//   of dead windows are deleted the next time a wrapper is made (and when the
//   library unloads). A wrapper holds nothing but the handle, so one that is
//   found again for a handle the system gave out anew still answers for the
//   window that now has it.
//
// Every function may be called from any thread.
#pragma once

#include "platform/win32.h"

class CWnd;

namespace platform::win {

// The attached object, or null.
CWnd* AttachedObject(HWND window);
// Makes `object` the window's attached object. FALSE when the window is
// invalid or already has one.
bool AttachObject(HWND window, CWnd* object);
// Removes the entry when `object` is the window's attached object.
void DetachObject(HWND window, CWnd* object);
// The attached object, else the wrapper (made with `make` when there is none).
// Null for an invalid window.
CWnd* ObjectOrWrapper(HWND window, CWnd* (*make)(HWND window));
// Deletes every wrapper (the library is unloading).
void DeleteAllWrappers();

}  // namespace platform::win
