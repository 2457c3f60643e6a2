// The reference host's progress window for a plug-in's worker: created, run modally and ended on the plug-in's
// messages.
#include "host/hostkit/ProgressWindow.h"

#include <utility>

#include "platform/platform.h"

#include "host/hostkit/MainWindow.h"

namespace {

constexpr const char16_t* kClassName = u"HostProgressWindow";

// The handle is signalled once the thread has ended; a handle that cannot be
// waited on (closed, not a thread) leaves nothing to wait for.
bool ThreadEnded(HANDLE thread, bool* usable) {
    DWORD state = WaitForSingleObject(thread, 0);
    if (state == WAIT_TIMEOUT) return false;
    if (state != WAIT_OBJECT_0) *usable = false;
    return true;
}

}  // namespace

ProgressWindow::ProgressWindow() = default;

ProgressWindow::~ProgressWindow() { DestroyCurrent(); }

void ProgressWindow::Attach(MainWindow& main) {
    mainWindow = main.Handle();
    MainWindow::ProgressHooks hooks;
    hooks.create = [this] { return Create(); };
    hooks.run = [this](ProgressWaitBlock* block, LPARAM parameter) { return Run(block, parameter); };
    main.SetProgressHooks(std::move(hooks));
}

HWND ProgressWindow::Create() {
    creates.fetch_add(1);
    if (refuseCreate.load()) return nullptr;
    // A window left from a run whose thread never started is replaced.
    DestroyCurrent();
    BoundWindowShape shape;
    shape.style = WS_POPUP;
    shape.title = u"Progress";
    shape.width = 300;
    shape.height = 60;
    hwnd = CreateBoundWindow(*this, kClassName, shape);
    return hwnd;
}

bool ProgressWindow::IsInputToMain(const MSG& msg) const {
    if (!mainWindow || !msg.hwnd) return false;
    const bool input = (msg.message >= WM_KEYDOWN && msg.message <= WM_CHAR) || msg.message == BM_CLICK;
    return input && (msg.hwnd == mainWindow || IsChild(mainWindow, msg.hwnd));
}

int ProgressWindow::ModalLoop(HANDLE thread, const std::function<bool()>& ended) {
    for (;;) {
        if (ended()) return platform::kModalDone;
        MSG msg{};
        // PeekMessageW handles the messages sent to this thread first.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return platform::kModalQuit;
            }
            if (IsInputToMain(msg)) {
                discardedInput.fetch_add(1);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (ended()) return platform::kModalDone;
        // Wakes for the thread's end and for every message sent or posted.
        if (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE | QS_POSTMESSAGE) == WAIT_FAILED)
            return platform::kModalDone;  // the handle went: ended() decides
    }
}

LRESULT ProgressWindow::Run(ProgressWaitBlock* block, LPARAM parameter) {
    runs.fetch_add(1);
    lastParameter.store(parameter);
    lastRunSawThreadEnd.store(false);
    lastEventSet.store(false);
    if (block) {
        lastOne.store(block->one);
        lastHundred.store(block->hundred);
    }
    HANDLE thread = (block && block->threadHandle) ? *block->threadHandle : nullptr;
    lastPriority.store(thread ? GetThreadPriority(thread) : THREAD_PRIORITY_ERROR_RETURN);
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
    // EnableWindow answers nonzero when the window was disabled already; then
    // whoever disabled it enables it again.
    const bool reenable = mainWindow && !EnableWindow(mainWindow, FALSE);
    Tell(RunEvent{});

    bool usable = thread != nullptr;
    if (usable) {
        auto ended = [&] { return ThreadEnded(thread, &usable); };
        int outcome = ModalLoop(thread, ended);
        if (outcome == platform::kModalQuit) {
            // The program is quitting (WM_QUIT was posted again for the outer
            // loop), but the worker still runs and reads our windows: keep
            // answering sent messages until it ends.
            while (!ended()) {
                DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
                if (woke == WAIT_OBJECT_0 + 1)
                    platform::PumpSentMessages();
                else if (woke != WAIT_OBJECT_0)
                    break;
            }
        }
        lastRunSawThreadEnd.store(usable && ended());
    }
    RunEvent end;
    end.kind = RunEvent::Kind::kEnded;
    HANDLE event = (block && block->progressEvent) ? *block->progressEvent : nullptr;
    lastEventSet.store(event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0);
    DestroyCurrent();
    Tell(end);
    if (reenable) EnableWindow(mainWindow, TRUE);
    return 0;
}

void ProgressWindow::SetRunObserver(RunObserver observer) {
    std::lock_guard<std::mutex> guard(mutex);
    runObserver = std::move(observer);
}

void ProgressWindow::Tell(const RunEvent& event) {
    RunObserver copy;
    {
        std::lock_guard<std::mutex> guard(mutex);
        copy = runObserver;
    }
    if (copy) copy(event);
}

void ProgressWindow::SetListener(Listener newListener) {
    std::lock_guard<std::mutex> guard(mutex);
    listener = std::move(newListener);
}

void ProgressWindow::SetWordsListener(std::function<void()> newListener) {
    std::lock_guard<std::mutex> guard(mutex);
    wordsListener = std::move(newListener);
}

std::vector<int32_t> ProgressWindow::Values() const {
    std::lock_guard<std::mutex> guard(mutex);
    return values;
}

void ProgressWindow::Clear() {
    std::lock_guard<std::mutex> guard(mutex);
    values.clear();
}

void ProgressWindow::Record(int32_t percent) {
    Listener copy;
    {
        std::lock_guard<std::mutex> guard(mutex);
        values.push_back(percent);
        copy = listener;
    }
    // Outside the mutex: a listener may read the record or draw.
    if (copy) copy(percent);
}

void ProgressWindow::DestroyCurrent() { DestroyBoundWindow(hwnd); }

LRESULT ProgressWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_SET_PROGRESS) {
        Record(static_cast<int32_t>(static_cast<INT_PTR>(wParam)));
        return 0;
    }
    if (message == kProgressWordsChanged) {
        std::function<void()> copy;
        {
            std::lock_guard<std::mutex> guard(mutex);
            copy = wordsListener;
        }
        if (copy) copy();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
