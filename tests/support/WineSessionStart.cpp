// wine-session-start: makes the Wine session that the Windows build's tests
// run in start its desktop, and ends. scripts/wine-ctest runs it, with its
// output going nowhere, before ctest starts the first test: the desktop
// process Wine starts for the first program that shows a window outlives
// that program and keeps its standard output open, and had a test been that
// program, ctest would have waited for that output to close until the
// test's timeout.
#include "platform/win32.h"

int main() {
    // Asking for the desktop window starts the desktop; a window shown and
    // destroyed makes sure the display is reached.
    GetDesktopWindow();
    HWND window =
        CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return 1;
    DestroyWindow(window);
    return 0;
}
