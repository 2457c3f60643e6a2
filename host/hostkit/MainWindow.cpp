// The reference host's main window: the answers to the plug-in's host messages and the modal progress loop of a Set.
#include "host/hostkit/MainWindow.h"

#include "formview/PrinterPort.h"

namespace {

constexpr const char16_t* kMainWindowClass = u"LarkspurMainWindow";

}  // namespace

MainWindow::MainWindow(int width, int height) {
    BoundWindowShape shape;
    shape.style = WS_OVERLAPPEDWINDOW;
    shape.title = kUtilityName;
    shape.width = width;
    shape.height = height;
    hwnd = CreateBoundWindow(*this, kMainWindowClass, shape);
    // Shown, because a page is visible only while every ancestor is.
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
}

MainWindow::~MainWindow() { DestroyBoundWindow(hwnd); }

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
    lastPrinterState.store(answer);
    *state = answer;
    return 0;
}

LRESULT MainWindow::RunProgress(ProgressWaitBlock* block, LPARAM parameter) {
    progressRuns.fetch_add(1);
    lastExitKnown.store(false);
    // The plug-in closes the handle only after this message returns.
    HANDLE thread = (block && block->threadHandle) ? *block->threadHandle : nullptr;
    LRESULT result = progressHooks.run ? progressHooks.run(block, parameter) : 0;
    DWORD code = 0;
    if (readExitCodes.load() && thread && WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 &&
        GetExitCodeThread(thread, &code)) {
        lastExit.store(static_cast<int32_t>(code));
        lastExitKnown.store(true);
    }
    return result;
}

bool MainWindow::LastExitCode(int32_t* code) const {
    if (!lastExitKnown.load()) return false;
    if (code) *code = lastExit.load();
    return true;
}

LRESULT MainWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UWM_GET_PRINTER_STATE:
            return AnswerPrinterState(wParam);
        case UWM_CREATE_PROGRESS:
            return progressHooks.create ? reinterpret_cast<LRESULT>(progressHooks.create()) : 0;
        case UWM_RUN_PROGRESS:
            return RunProgress(reinterpret_cast<ProgressWaitBlock*>(wParam), lParam);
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
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
