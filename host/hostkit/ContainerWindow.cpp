// The host's container window, the parent of the plug-in's page windows.
#include "host/hostkit/ContainerWindow.h"

namespace {

constexpr const char16_t* kContainerWindowClass = u"LarkspurContainerWindow";

// The container's own child id inside the main window.
constexpr int kContainerId = 100;

}  // namespace

ContainerWindow::ContainerWindow(HWND parent, int x, int y, int width, int height) {
    BoundWindowShape shape;
    shape.style = WS_CHILD | WS_VISIBLE;
    shape.x = x;
    shape.y = y;
    shape.width = width;
    shape.height = height;
    shape.parent = parent;
    shape.childId = kContainerId;
    // The handle stays null when the window cannot be made; Resize and Destroy then do nothing.
    hwnd = CreateBoundWindow(*this, kContainerWindowClass, shape);
}

ContainerWindow::~ContainerWindow() { Destroy(); }

void ContainerWindow::Resize(int x, int y, int width, int height) {
    if (hwnd) MoveWindow(hwnd, x, y, width, height, TRUE);
}

// Clears hwnd too, so the destructor may call this again after an explicit Destroy.
void ContainerWindow::Destroy() { DestroyBoundWindow(hwnd); }

LRESULT ContainerWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}
