// WindowTable.h: the window table and the helpers that the window functions
// of the platform library share. Not for use outside platform/.
//
// Every function here expects the kernel lock to be held, unless its comment
// says otherwise.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"

namespace platform::detail {

struct WindowSlot {
    uint32_t generation = 1;
    std::unique_ptr<Window> window;
};

struct WindowTable {
    std::vector<WindowSlot> slots;
    std::deque<uint32_t> freeSlots;
    size_t live = 0;
    std::vector<HWND> topLevel;                                      // creation order
    std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
    ATOM nextAtom = 0xC000;
    CreateHook createHook = nullptr;
    WindowFreedHook freedHook = nullptr;
};

WindowTable& Windows();

// Gives the window a slot and its handle; null when the table is full.
HWND AddWindowLocked(std::unique_ptr<Window> window);
// Frees a live window's slot; its handle value never works again.
void FreeWindowLocked(HWND hwnd);

// Sets the last error Win32 gives for a bad window handle. Lock not needed.
void FailInvalidWindow();
// The window, or null with the last error set.
Window* NeedWindowLocked(HWND hwnd);

// The list the window is kept in: its parent's children, or the top-level
// windows.
std::vector<HWND>& SiblingsLocked(Window* w);
bool IsDescendantLocked(HWND ancestor, HWND hwnd);
// Every descendant, depth first, in creation order.
void CollectDescendantsLocked(Window* w, std::vector<HWND>& out);

// A registered or built-in class by name (ASCII case ignored), or null.
std::shared_ptr<WindowClass> FindClassLocked(const char16_t* name);

// Destroys the window and its children, as DestroyWindow does. Owner thread;
// lock not held.
void DestroyTree(HWND hwnd);

// Makes a top-level window of the calling thread its active window and gives
// it the focus, unless the focus is inside it already, as showing it does on
// Win32. Lock not held.
void ActivateTopLevel(HWND hwnd);

}  // namespace platform::detail
