#include "host/hostkit/MainWindow.h"

#include "formview/PrinterPort.h"

namespace {

constexpr const char16_t* kMainWindowClass = u"LarkspurMainWindow";

void RegisterMainWindowClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = kMainWindowClass;
        // A class that already exists (a second host in one process) is fine.
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
}

}  // namespace

MainWindow::MainWindow(int width, int height) {
    RegisterMainWindowClass(&MainWindow::WindowProc);
    hwnd = CreateWindowExW(0, kMainWindowClass, kUtilityName, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                           nullptr, nullptr, this);
    if (hwnd) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Shown, because a page is visible only while every ancestor is.
        ShowWindow(hwnd, SW_SHOW);
    }
}

MainWindow::~MainWindow() {
    if (hwnd && IsWindow(hwnd)) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
}

int MainWindow::PumpPending() {
    int dispatched = 0;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the loop that owns the thread.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    return dispatched;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::AnswerPrinterState(WPARAM wParam) {
    printerStateQueries.fetch_add(1);
    auto* state = reinterpret_cast<int32_t*>(wParam);
    if (!state) return 0;
    int32_t answer = -1;
    if (printerPort) {
        // A "Set" that failed after the printer's restart leaves the port
        // closed (the plug-in closes it to wait for the printer and gives up
        // before reopening it). The host owns the connection, so it opens it
        // again before it answers; otherwise every later "Set" would find the
        // printer "not ready" until the program restarts.
        if (!printerPort->IsOpen()) (void)printerPort->Open(0);
        if (printerPort->GetStatus(&answer) != 0) answer = -1;
    }
    *state = answer;
    return 0;
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UWM_GET_PRINTER_STATE:
            return AnswerPrinterState(wParam);
        case UWM_CREATE_PROGRESS:
            return progressHooks.create ? reinterpret_cast<LRESULT>(progressHooks.create()) : 0;
        case UWM_RUN_PROGRESS:
            return progressHooks.run ? progressHooks.run(reinterpret_cast<ProgressWaitBlock*>(wParam), lParam) : 0;
        case UWM_SETTINGS_SAVED:
            settingsSaved.fetch_add(1);
            if (settingsSavedObserver) settingsSavedObserver();
            return 0;
        case WM_CLOSE:
            // The plug-in still holds this window; the owner finalises the
            // plug-in and then destroys the window.
            closeRequests.fetch_add(1);
            if (closeObserver) closeObserver();
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
