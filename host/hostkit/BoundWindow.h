// BoundWindow: how the host's own windows (the main window, the container, the
// progress window, the utility's front end) are tied to the objects that
// answer their messages. The window's GWLP_USERDATA holds the object; the one
// window procedure of these classes hands every message to the object's
// OnMessage, and to DefWindowProcW while no object is bound (during
// CreateWindowExW, and once the window is being destroyed).
//
// Ownership: the object owns its window and destroys it with DestroyBoundWindow
// (which unbinds it first, so no message reaches an object that is going).
// Threads: create and destroy on the thread that owns the window, where its
// messages are handled.
#pragma once

#include "platform/win32.h"

class BoundWindowHandler {
public:
    // Every message of the window, after its creation.
    virtual LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~BoundWindowHandler() = default;
};

// Where and how a bound window is made; the arguments of CreateWindowExW.
struct BoundWindowShape {
    DWORD style = 0;
    const char16_t* title = u"";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    int childId = 0;  // for a WS_CHILD window
};

// Creates a window of the class `className` (registered on first use; a
// second registration of the same name keeps the first) bound to `handler`.
// Null when the window cannot be made.
HWND CreateBoundWindow(BoundWindowHandler& handler, const char16_t* className, const BoundWindowShape& shape);

// Unbinds and destroys the window, when there is one, and clears the handle.
void DestroyBoundWindow(HWND& hwnd);
