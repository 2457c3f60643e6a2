// CEngineCommCtrl: the engine communication block embedded in every page
// (CCommonFormView::commCtrl). It runs one worker routine on a new thread while
// the host shows its progress dialog: it asks the host whether the printer is
// ready, takes the host's printer lock, has the host make its progress window,
// starts the routine suspended at below-normal priority, hands the thread and
// an event to the host and waits inside the host's progress dialog until the
// thread has ended. NotifyProgress forwards the routine's (or the engine's)
// percentages to the host's progress window.
//
// Ownership: the page owns the block. The handles it creates are its own and
// are closed before RunWorker returns; threadHandle and progressEvent keep the
// (closed) values afterwards, which is harmless because every operation on a
// closed handle fails in the platform layer. The progress window, the main
// window and the printer lock belong to the host.
//
// Threads: RunWorker runs on the user-interface thread that owns the page and
// the host's main window. NotifyProgress may be called from any thread while
// RunWorker runs (the worker, or the engine on the worker's behalf); a call
// after the run fails safely and answers 0.
#pragma once

#include <cstdint>
#include <string>  // before win32.h: its UTF-16 wcstol must come after the standard one
#include <type_traits>

#include "formview/EngineTypes.h"
#include "platform/win32.h"

class CCommonFormView;

// RunWorker's own results; any other result is the routine's exit code.
namespace EngineCommResult {
inline constexpr int32_t kNoExitCode = -24;        // resume failed (thread terminated) or exit code unreadable
inline constexpr int32_t kNoWindowOrThread = -25;  // no main window, no progress window, no thread
inline constexpr int32_t kNotReady = -64;          // printer state not in ReadyStates
}  // namespace EngineCommResult

// The progress callback: sends UWM_SET_PROGRESS with percent to
// context->progressWnd and waits for it, then sets context->progressEvent.
// Answers the result of setting the event (nonzero = set). context is the
// page's CEngineCommCtrl. Callee-pops on 32-bit x86, so the engine can call it.
int32_t WINAPI NotifyProgress(int32_t percent, void* context);

// The engine takes it as its callback type: same arguments, same convention.
static_assert(std::is_same_v<decltype(&NotifyProgress), EngineProgressCallback>);

class CEngineCommCtrl {
public:
    CEngineCommCtrl();
    virtual ~CEngineCommCtrl();

    CEngineCommCtrl(const CEngineCommCtrl&) = delete;
    CEngineCommCtrl& operator=(const CEngineCommCtrl&) = delete;

    // Runs threadRoutine(parameter) on a new thread under the host's progress
    // dialog (reached through the page's GetMainWindow) with the host's printer
    // lock (the HostContext's printerLock) held from before the
    // progress window is made until the thread's handles are closed. Answers
    // the routine's exit code, or -25, -64 or -24 (EngineCommResult).
    // User-interface thread only.
    int32_t RunWorker(CCommonFormView* page, void* parameter);

    // Fields, in this order.
    HWND progressWnd = nullptr;                      // host's progress window during a run; 0 otherwise
    LPTHREAD_START_ROUTINE threadRoutine = nullptr;  // set by the page before RunWorker
    DWORD threadId = 0;                              // last worker thread
    HANDLE threadHandle = nullptr;                   // last worker thread (closed after the run)
    HANDLE progressEvent = nullptr;                  // event of the last run (closed after the run)
    EngineProgressCallback progressCallback;         // NotifyProgress
    EngineHandle engineHandle = 0;                   // the controller's engine handle, copied in
};
