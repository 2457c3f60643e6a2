// SendMessageW round trips. Cross-thread: the window's owner waits in
// platform::RunModalLoop, as the host's progress dialog does while the worker
// of "Set" reports progress. Same-thread: the direct call.
#include <benchmark/benchmark.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/win32.h"

namespace {

constexpr UINT kPing = WM_USER + 1;

LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The reply differs from the 0 that DefWindowProcW gives an unknown message: wParam 0 must
    // come back as 1.
    if (message == kPing) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const char16_t* EchoClass() {
    // The static initializer runs once even when threads race here; registering the same class
    // name again would fail.
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = EchoProc;
        wc.lpszClassName = u"BenchEcho";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"BenchEcho";
}

struct ModalOwner {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    // Manual reset, initially unsignalled. Member initializers run before the constructor body, so
    // the event exists when Run starts.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD threadId = 0;
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(LPVOID p) {
        auto* self = static_cast<ModalOwner*>(p);
        // Created on this thread, because a window's messages are handled by the thread that made
        // it.
        self->window = CreateWindowExW(0, EchoClass(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetEvent(self->ready);
        platform::RunModalLoop([self] { return self->stop.load(); });
        // Only the owning thread may destroy the window.
        DestroyWindow(self->window.load());
        return 0;
    }
    ModalOwner() {
        thread = CreateThread(nullptr, 0, Run, this, 0, &threadId);
        // Until this returns, window may still be null.
        WaitForSingleObject(ready, INFINITE);
    }
    ~ModalOwner() {
        // The flag is set before the wake, so the woken loop finds it true. The thread must end
        // before the handles close and the members it uses go away.
        stop = true;
        platform::WakeThread(threadId);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(ready);
    }
};

void BM_CrossThreadSendToModalLoop(benchmark::State& state) {
    ModalOwner owner;
    HWND target = owner.window.load();
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT r = SendMessageW(target, kPing, i, 0);
        if (r != static_cast<LRESULT>(i + 1)) state.SkipWithError("wrong answer");
        ++i;
    }
}
// The sender blocks while the other thread answers, so its CPU time alone would understate the
// round trip.
BENCHMARK(BM_CrossThreadSendToModalLoop)->UseRealTime();

void BM_SameThreadSend(benchmark::State& state) {
    // Made on the sending thread, so SendMessageW calls EchoProc directly, without a message loop.
    HWND w = CreateWindowExW(0, EchoClass(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    WPARAM i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(w, kPing, i, 0));
        ++i;
    }
    DestroyWindow(w);
}
BENCHMARK(BM_SameThreadSend);

}  // namespace

BENCHMARK_MAIN();
