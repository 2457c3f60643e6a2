// ContainerWindow: the host's container window, the parent of the plug-in's
// page windows. A plain child window of the main window of a registered class;
// it draws nothing and lets its children size themselves (a page keeps itself
// filling its parent).
//
// Ownership: owns its HWND. Destroying it destroys the page windows in it,
// which deletes the pages (the host tearing down before finalising the
// plug-in is one way a page window goes away early).
// Threads: the host's user-interface thread.
#pragma once

#include "platform/win32.h"

#include "host/hostkit/BoundWindow.h"

class ContainerWindow final : private BoundWindowHandler {
public:
    // A visible child of parent at (x, y) with the given size in pixels.
    ContainerWindow(HWND parent, int x, int y, int width, int height);
    ~ContainerWindow();

    ContainerWindow(const ContainerWindow&) = delete;
    ContainerWindow& operator=(const ContainerWindow&) = delete;

    HWND Handle() const { return hwnd; }
    // Moves and sizes the container (its WM_SIZE goes to it, not to the pages).
    void Resize(int x, int y, int width, int height);
    // Destroys the window now (and with it any page window it holds).
    void Destroy();

private:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND hwnd = nullptr;
};
