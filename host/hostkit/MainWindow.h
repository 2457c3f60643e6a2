// MainWindow: the reference host's main window, a real platform window that
// answers the messages the plug-in sends to its host:
//   UWM_GET_PRINTER_STATE  writes the port's GetStatus state into *wParam
//                          (-1 when the query fails or no port is attached),
//                          opening the port first when it is closed;
//   UWM_CREATE_PROGRESS    forwarded to the progress hooks (0 without them);
//   UWM_RUN_PROGRESS       forwarded to the progress hooks, which run the host's
//                          modal progress loop until the worker thread ends,
//                          with this window disabled meanwhile (ProgressWindow);
//                          counted, and the worker's exit code read afterwards
//                          when ReadExitCodes asked for it;
//   UWM_SETTINGS_SAVED     counted (and an optional observer is told);
//   WM_CLOSE (posted)      recorded; the window is marked closed and the
//                          close observer is told. The window itself stays until
//                          its owner destroys it, so the plug-in can still be
//                          finalised against it.
//
// Ownership: owns its HWND (destroyed with the object). The port and the hooks
// belong to whoever attaches them and must outlive the window.
// Threads: create, use and destroy on one thread, the host's user-interface
// thread; the plug-in's worker reaches it only by cross-thread sends, which the
// platform delivers on this thread. The counters are atomic so a test thread
// may read them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/win32.h"

#include "formview/HostMessages.h"
#include "host/hostkit/BoundWindow.h"

class PrinterPort;

class MainWindow final : private BoundWindowHandler {
public:
    // What UWM_CREATE_PROGRESS and UWM_RUN_PROGRESS do; the progress window
    // pieces (host/hostkit/ProgressWindow.h) supply them.
    struct ProgressHooks {
        std::function<HWND()> create;                                            // 0 = no progress window
        std::function<LRESULT(ProgressWaitBlock* block, LPARAM parameter)> run;  // returns after the worker ended
    };

    // Creates the window (a shown top-level window of a registered class, so
    // that pages inside it can be visible) of width x height pixels.
    MainWindow(int width = 800, int height = 600);
    ~MainWindow();

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return hwnd; }

    void AttachPrinterPort(PrinterPort* port) { printerPort = port; }
    void SetProgressHooks(ProgressHooks hooks) { progressHooks = std::move(hooks); }
    // Called inside the handling of UWM_SETTINGS_SAVED, before it returns.
    void SetSettingsSavedObserver(std::function<void()> observer) { settingsSavedObserver = std::move(observer); }
    // Called when a posted WM_CLOSE is handled.
    void SetCloseObserver(std::function<void()> observer) { closeObserver = std::move(observer); }

    int SettingsSavedCount() const { return settingsSaved.load(); }
    int PrinterStateQueries() const { return printerStateQueries.load(); }
    // The state the last UWM_GET_PRINTER_STATE answered (-1: the query
    // failed, or no port), so a host can say why the plug-in found the
    // printer not ready.
    int32_t LastPrinterState() const { return lastPrinterState.load(); }
    // How many UWM_RUN_PROGRESS arrived.
    int ProgressRuns() const { return progressRuns.load(); }
    // Whether the worker's exit code is read once the progress hooks return
    // (off by default: the plug-in reads it right after, and a test's fault
    // hook on that one read must reach the plug-in). Reading does not take it.
    void ReadExitCodes(bool read) { readExitCodes.store(read); }
    // The exit code of the last run's worker; false when it was not read or
    // could not be (no usable thread handle, the thread still running).
    bool LastExitCode(int32_t* code) const;
    int CloseRequests() const { return closeRequests.load(); }
    bool IsClosed() const { return closeRequests.load() > 0; }

    // Dispatches every message already queued for this thread's windows (posted
    // WM_CLOSE among them) and returns how many were dispatched.
    static int PumpPending();

private:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT AnswerPrinterState(WPARAM wParam);
    LRESULT RunProgress(ProgressWaitBlock* block, LPARAM parameter);

    HWND hwnd = nullptr;
    PrinterPort* printerPort = nullptr;
    ProgressHooks progressHooks;
    std::function<void()> settingsSavedObserver;
    std::function<void()> closeObserver;
    std::atomic<int> settingsSaved{0};
    std::atomic<int> printerStateQueries{0};
    std::atomic<int32_t> lastPrinterState{-1};
    std::atomic<int> progressRuns{0};
    std::atomic<bool> readExitCodes{false};
    std::atomic<bool> lastExitKnown{false};
    std::atomic<int32_t> lastExit{0};
    std::atomic<int> closeRequests{0};
};
