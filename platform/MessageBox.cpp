// Linux only: on Windows message boxes are the system's own MessageBoxW.
//
// MessageBoxW through the presenter the host installs.
//
// The presenter runs on a helper thread that owns no windows, so it may block
// for as long as the user takes (or send to the front end's window); the
// calling thread meanwhile runs a modal loop, as a real message box does, and
// keeps handling what other threads send to its windows.
#include <atomic>
#include <memory>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

std::mutex& PresenterLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::shared_ptr<MessageBoxPresenter>& CurrentPresenter() {
    static auto* presenter = new std::shared_ptr<MessageBoxPresenter>;
    return *presenter;
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> guard(PresenterLock());
    if (presenter)
        CurrentPresenter() = std::make_shared<MessageBoxPresenter>(std::move(presenter));
    else
        CurrentPresenter().reset();
}

}  // namespace platform

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    std::shared_ptr<platform::MessageBoxPresenter> presenter;
    {
        std::lock_guard<std::mutex> guard(platform::PresenterLock());
        presenter = platform::CurrentPresenter();
    }
    if (!presenter) return 0;
    // Win32 treats a null caption as "Error".
    std::u16string text = lpText ? std::u16string(lpText) : std::u16string();
    std::u16string caption = lpCaption ? std::u16string(lpCaption) : std::u16string(u"Error");
    DWORD caller = GetCurrentThreadId();
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread helper;
    try {
        helper = std::thread([&]() {
            int result = 0;
            try {
                result = (*presenter)(hWnd, text, caption, uType);
            } catch (...) {
                result = 0;  // a presenter that fails shows nothing
            }
            answer = result;
            done.store(true);
            platform::WakeThread(caller);
        });
    } catch (...) {
        return 0;  // no thread to present the box on: it cannot be shown
    }
    // A WM_QUIT that arrives meanwhile waits for the box to close, then goes
    // back to the outer loop.
    bool quit = false;
    int quitCode = 0;
    while (!done.load()) {
        if (platform::RunModalLoop([&] { return done.load(); }) == platform::kModalQuit) {
            MSG msg;
            PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            // Only sent messages until the box is answered.
            auto* self = platform::detail::CurrentThread();
            std::unique_lock<std::mutex> lock(platform::detail::KernelLock());
            while (!done.load()) {
                if (platform::detail::HandleOneSentLocked(lock, self)) continue;
                self->wake = false;
                if (done.load()) break;
                self->cv.wait(lock);
            }
        }
    }
    helper.join();
    if (quit) PostQuitMessage(quitCode);
    return answer;
}
