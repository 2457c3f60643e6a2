// GuiParts: small pieces the Windows host's windows share.
//
// - The font of message boxes and dialogs (the system's choice, from its
//   non-client metrics), for the controls the host creates itself.
// - Subclassing: a window that another piece created (the host kit's main
//   window and container) gets a procedure of ours in front of its own, which
//   sees every message first and passes on what it does not handle.
//
// Threads: the thread that owns the windows.
#pragma once

#include <functional>

#include "platform/win32.h"

namespace winhost {

// A new font the caller deletes with DeleteObject; null when the system
// gives no metrics (the controls then keep the system font).
HFONT CreateMessageFont();

// Fills `rect` of the window's device context with the colour of dialogs and
// buttons (COLOR_BTNFACE).
void FillWithFaceColour(HDC dc, const RECT& rect);

// What a subclass does with a message: `handled` false passes it on to the
// window's own procedure.
struct SubclassAnswer {
    bool handled = false;
    LRESULT result = 0;
};
using SubclassHandler = std::function<SubclassAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// Puts `handler` in front of the window's procedure until Remove (or the
// window's destruction). One subclass of this kind per window.
class Subclass {
public:
    Subclass() = default;
    ~Subclass() { Remove(); }
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    bool Install(HWND window, SubclassHandler handler);
    void Remove();
    HWND Window() const { return window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    WNDPROC previous = nullptr;
    SubclassHandler handler;
};

}  // namespace winhost
