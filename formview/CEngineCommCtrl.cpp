// The run of one worker routine under the host's progress dialog, and the
// progress callback the routine reports through.
#include "formview/CEngineCommCtrl.h"

#include "formview/CCommonFormView.h"
#include "formview/HostMessages.h"
#include "plugin/HostContext.h"

namespace {

// Holds the host's printer lock for the scope of a run. A host that names no
// lock gets none taken (there is nothing to serialise against).
class PrinterLockGuard {
public:
    explicit PrinterLockGuard(CRITICAL_SECTION* lock) : lock_(lock) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~PrinterLockGuard() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    PrinterLockGuard(const PrinterLockGuard&) = delete;
    PrinterLockGuard& operator=(const PrinterLockGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// A thread handle is signalled once the thread has ended. Waiting on it (not
// asking for the exit code) leaves GetExitCodeThread to the one call whose
// answer is the result.
bool ThreadHasEnded(HANDLE thread) { return WaitForSingleObject(thread, 0) != WAIT_TIMEOUT; }

// A host must return from UWM_RUN_PROGRESS only after the worker has ended.
// Should one return early, closing the handle and reading the exit code now
// would report STILL_ACTIVE as the result and leave the worker running without
// the lock; so finish the wait here, still answering messages sent to this
// thread's windows (the worker reads the page's controls through them).
// Posted messages stay queued for the host's own loop.
void FinishWaitForWorker(HANDLE thread) {
    while (!ThreadHasEnded(thread)) {
        DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles the sent messages
        } else if (woke != WAIT_OBJECT_0) {
            break;  // the handle cannot be waited on
        }
    }
}

}  // namespace

CEngineCommCtrl::CEngineCommCtrl() : progressCallback(&NotifyProgress) {}

CEngineCommCtrl::~CEngineCommCtrl() = default;

int32_t CEngineCommCtrl::RunWorker(CCommonFormView* page, void* parameter) {
    HWND mainWnd = page ? page->GetMainWindow() : nullptr;
    if (!mainWnd) return EngineCommResult::kNoWindowOrThread;

    // The state query comes before the lock: a printer that is not ready costs
    // nothing more than this one message.
    int32_t state = 0;
    SendMessageW(mainWnd, UWM_GET_PRINTER_STATE, reinterpret_cast<WPARAM>(&state), 0);
    if (!IsReadyState(state)) return EngineCommResult::kNotReady;

    HostContext* context = page->GetHostContext();
    PrinterLockGuard lock(context ? context->printerLock : nullptr);

    HWND window = reinterpret_cast<HWND>(SendMessageW(mainWnd, UWM_CREATE_PROGRESS, 0, 0));
    if (!window) return EngineCommResult::kNoWindowOrThread;
    progressWnd = window;

    HANDLE thread = nullptr;
    DWORD id = 0;
    if (threadRoutine) thread = CreateThread(nullptr, 0, threadRoutine, parameter, CREATE_SUSPENDED, &id);
    if (!thread) {
        progressWnd = nullptr;
        return EngineCommResult::kNoWindowOrThread;
    }
    threadId = id;
    threadHandle = thread;
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);

    progressEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(progressEvent);

    ProgressWaitBlock block{&threadHandle, &progressEvent, 1, 100};

    // Anything but a previous count of exactly 1 means the thread is not
    // running our routine as started; end it so the host's wait finishes.
    if (ResumeThread(thread) != 1) TerminateThread(thread, static_cast<DWORD>(EngineCommResult::kNoExitCode));

    SendMessageW(mainWnd, UWM_RUN_PROGRESS, reinterpret_cast<WPARAM>(&block), reinterpret_cast<LPARAM>(parameter));
    FinishWaitForWorker(thread);

    int32_t result = EngineCommResult::kNoExitCode;
    DWORD exitCode = 0;
    if (GetExitCodeThread(thread, &exitCode) && exitCode != STILL_ACTIVE) result = static_cast<int32_t>(exitCode);

    CloseHandle(threadHandle);
    CloseHandle(progressEvent);
    progressWnd = nullptr;
    return result;  // the lock is left here, after the handles are closed
}

int32_t WINAPI NotifyProgress(int32_t percent, void* context) {
    auto* ctrl = static_cast<CEngineCommCtrl*>(context);
    if (!ctrl) return 0;
    // Outside a run progressWnd is 0 and progressEvent a closed handle: both
    // calls fail harmlessly and the answer is 0.
    SendMessageW(ctrl->progressWnd, UWM_SET_PROGRESS, static_cast<WPARAM>(static_cast<INT_PTR>(percent)), 0);
    return SetEvent(ctrl->progressEvent) ? 1 : 0;
}
