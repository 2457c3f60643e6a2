// ProgressWindow: the reference host's progress dialog for a plug-in's worker.
//   UWM_CREATE_PROGRESS -> Create(): makes the progress window, a real platform
//                          window owned by the calling (user-interface) thread,
//                          and answers its handle; 0 when the test hook says so.
//   UWM_RUN_PROGRESS    -> Run(block, parameter): the modal progress loop. It
//                          reads the worker's thread handle through the block
//                          and handles this thread's messages (sent and posted)
//                          until that thread has ended, so the worker can read
//                          the page's controls and report progress meanwhile.
//                          As under a modal dialog, the main window is disabled
//                          for the run, and what stands for the user's input to
//                          it or to a window inside it (posted key messages and
//                          BM_CLICK, which is how this platform's front ends
//                          click) is thrown away, not kept for later: the real
//                          system never delivers input to a disabled window. So
//                          nothing the user does reaches the page while the
//                          worker reads it. The main window is enabled again
//                          (when it was before) and the progress window
//                          destroyed when the loop ends. The run observer hears
//                          of the start and of the end.
//   UWM_SET_PROGRESS    -> to the progress window: the value is recorded (every
//                          value, in arrival order) and the listener is told.
//   kProgressWordsChanged -> to the progress window, from the host itself: the
//                          words of the run's stage changed without a new value
//                          (the page reconnecting); the words listener is told.
// Attach(main) installs Create and Run as the main window's progress hooks.
//
// Ownership: owns the progress window it made (destroyed at the end of Run, at
// the next Create, or with the object). The main window belongs to its owner
// and must outlive the attachment.
// Threads: Create, Run and the destructor run on the user-interface thread
// (the main window's thread). The record and the counters may be read from any
// thread; the listener is called on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/win32.h"

#include "formview/HostMessages.h"
#include "host/hostkit/BoundWindow.h"

class MainWindow;

// The host's own note to a run's progress window (not the plug-in's): what the
// window shows changed without a value. Sent by whoever watches the port.
inline constexpr UINT kProgressWordsChanged = WM_APP + 0x2A0;

class ProgressWindow final : private BoundWindowHandler {
public:
    using Listener = std::function<void(int32_t percent)>;

    // The start or the end of a run of the modal loop.
    struct RunEvent {
        enum class Kind { kStarted, kEnded };
        Kind kind = Kind::kStarted;
    };
    using RunObserver = std::function<void(const RunEvent& event)>;

    ProgressWindow();
    ~ProgressWindow();

    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Makes this object the main window's answer to UWM_CREATE_PROGRESS and
    // UWM_RUN_PROGRESS. The object must outlive the main window's use of it.
    void Attach(MainWindow& main);

    // UWM_CREATE_PROGRESS: the new progress window, or 0 (test hook, or the
    // window could not be made).
    HWND Create();
    // UWM_RUN_PROGRESS: returns once the thread whose handle *block->threadHandle
    // holds has ended (at once for a null block or an unusable handle). Answers 0.
    LRESULT Run(ProgressWaitBlock* block, LPARAM parameter);

    // Test hook: while set, Create answers 0 and makes nothing.
    void SetRefuseCreate(bool refuse) { refuseCreate.store(refuse); }
    // Called with every recorded value, on the user-interface thread.
    void SetListener(Listener listener);
    // Called on kProgressWordsChanged, on the user-interface thread.
    void SetWordsListener(std::function<void()> listener);
    // Called when a run starts (the main window is already disabled) and when
    // it ends (before the main window is enabled again), on the
    // user-interface thread.
    void SetRunObserver(RunObserver observer);

    // Every UWM_SET_PROGRESS value the window received since the last Clear.
    std::vector<int32_t> Values() const;
    void Clear();

    // The progress window of the current (or last unfinished) run, or null.
    HWND Handle() const { return hwnd; }
    int CreateCount() const { return creates.load(); }
    int RunCount() const { return runs.load(); }
    // Whether the last Run ended because its worker thread had ended (false
    // when the block or the handle was unusable).
    bool LastRunSawThreadEnd() const { return lastRunSawThreadEnd.load(); }
    // The parameter and the block's two numbers (1 and 100) of the last Run.
    LPARAM LastRunParameter() const { return lastParameter.load(); }
    int32_t LastBlockOne() const { return lastOne.load(); }
    int32_t LastBlockHundred() const { return lastHundred.load(); }
    // Whether the block's progress event was set when the last Run ended
    // (the plug-in sets it at every report).
    bool LastRunEventSet() const { return lastEventSet.load(); }
    // The worker thread's priority when the last Run began
    // (THREAD_PRIORITY_ERROR_RETURN when it could not be read).
    int LastThreadPriority() const { return lastPriority.load(); }
    // Posted input to the main window's windows thrown away during runs.
    int DiscardedInput() const { return discardedInput.load(); }

private:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Record(int32_t percent);
    void DestroyCurrent();
    void Tell(const RunEvent& event);
    // Handles this thread's messages until `ended` holds (platform::kModalDone)
    // or WM_QUIT arrives (platform::kModalQuit, posted again for the outer
    // loop), throwing away posted input to the main window's windows.
    int ModalLoop(HANDLE thread, const std::function<bool()>& ended);
    bool IsInputToMain(const MSG& msg) const;

    HWND hwnd = nullptr;
    HWND mainWindow = nullptr;  // disabled during a run; null before Attach
    std::atomic<bool> refuseCreate{false};
    mutable std::mutex mutex;  // guards values, the listeners and runObserver
    std::vector<int32_t> values;
    Listener listener;
    std::function<void()> wordsListener;
    RunObserver runObserver;
    std::atomic<int> creates{0};
    std::atomic<int> runs{0};
    std::atomic<bool> lastRunSawThreadEnd{false};
    std::atomic<LPARAM> lastParameter{0};
    std::atomic<int32_t> lastOne{0};
    std::atomic<int32_t> lastHundred{0};
    std::atomic<int> lastPriority{THREAD_PRIORITY_ERROR_RETURN};
    std::atomic<bool> lastEventSet{false};
    std::atomic<int> discardedInput{0};
};
