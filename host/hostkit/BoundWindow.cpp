// Ties the host's own windows to their objects, so a window procedure reaches the object without a static pointer.
#include "host/hostkit/BoundWindow.h"

namespace {

LRESULT CALLBACK BoundWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<BoundWindowHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!handler) return DefWindowProcW(hwnd, message, wParam, lParam);
    return handler->OnMessage(hwnd, message, wParam, lParam);
}

// A class that already exists (a second host in one process) is fine: every
// one of these classes has the same procedure.
void RegisterBoundClass(const char16_t* className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &BoundWindowProc;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

}  // namespace

HWND CreateBoundWindow(BoundWindowHandler& handler, const char16_t* className, const BoundWindowShape& shape) {
    RegisterBoundClass(className);
    // The menu argument of CreateWindowExW carries the child id for a WS_CHILD window and a real
    // menu otherwise.
    HMENU id = (shape.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(shape.childId)) : nullptr;
    HWND hwnd = CreateWindowExW(0, className, shape.title, shape.style, shape.x, shape.y, shape.width, shape.height,
                                shape.parent, id, nullptr, nullptr);
    if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handler));
    return hwnd;
}

void DestroyBoundWindow(HWND& hwnd) {
    HWND window = hwnd;
    // Cleared before the destruction, so code that runs during it finds no handle to use or
    // destroy again.
    hwnd = nullptr;
    // The window may already have gone with its parent.
    if (!window || !IsWindow(window)) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}
