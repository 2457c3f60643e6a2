// ModalLoopStep.h: the step both forms of RunModalLoop (ModalLoop.cpp,
// win/ModalLoop.cpp) take before they wait: one posted message taken from the
// calling thread's queue and dispatched, or WM_QUIT posted again for the loop
// that owns the thread. Looking at the queue also handles what other threads
// sent. Internal to the platform library.
#pragma once

#include "platform/win32.h"

namespace platform::detail {

enum class ModalStep { Empty, Handled, Quit };

inline ModalStep HandleOnePostedMessage() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return ModalStep::Empty;
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return ModalStep::Quit;
    }
    // A WM_NULL to the thread itself only wakes a wait (WakeThread on
    // Windows): there is nothing to dispatch.
    if (msg.hwnd != nullptr || msg.message != WM_NULL) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return ModalStep::Handled;
}

}  // namespace platform::detail
