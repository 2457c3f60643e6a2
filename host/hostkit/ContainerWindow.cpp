#include "host/hostkit/ContainerWindow.h"

namespace {

constexpr const char16_t* kContainerWindowClass = u"LarkspurContainerWindow";

void RegisterContainerWindowClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = kContainerWindowClass;
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
}

// The container's own child id inside the main window.
constexpr int kContainerId = 100;

}  // namespace

ContainerWindow::ContainerWindow(HWND parent, int x, int y, int width, int height) {
    RegisterContainerWindowClass(&ContainerWindow::WindowProc);
    hwnd = CreateWindowExW(0, kContainerWindowClass, u"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kContainerId)), nullptr, nullptr);
}

ContainerWindow::~ContainerWindow() { Destroy(); }

void ContainerWindow::Resize(int x, int y, int width, int height) {
    if (hwnd) MoveWindow(hwnd, x, y, width, height, TRUE);
}

void ContainerWindow::Destroy() {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    hwnd = nullptr;
}

LRESULT CALLBACK ContainerWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
