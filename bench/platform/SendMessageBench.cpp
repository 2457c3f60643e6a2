// SendMessageW round trips. Cross-thread: the window's owner waits in
// platform::RunModalLoop, as the host's progress dialog does while the worker
// of "Set" reports progress; measured beside its floor, two threads that hand
// a word to each other with futex wait and wake, the least a round trip
// through the kernel costs (goal: ratio_to_floor at most 1.1). Same-thread:
// the direct call.
#include <benchmark/benchmark.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "bench/BesideFloor.h"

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

// Two threads passing a counter back and forth: the caller makes it odd and
// wakes the partner, which makes it even and wakes the caller; each waits
// with FUTEX_WAIT while the word is not yet its turn.
class FutexPingPong {
public:
    FutexPingPong() : partner([this] { Serve(); }) {}
    ~FutexPingPong() {
        Pass(kStop);
        partner.join();
    }
    void RoundTrip() {
        const uint32_t sent = word.load() + 1;
        Pass(sent);
        Await(sent + 1);
    }

private:
    static constexpr uint32_t kStop = UINT32_MAX;
    static long Futex(std::atomic<uint32_t>* address, int op, uint32_t value) {
        return syscall(SYS_futex, reinterpret_cast<uint32_t*>(address), op, value, nullptr, nullptr, 0);
    }
    void Pass(uint32_t value) {
        word.store(value);
        Futex(&word, FUTEX_WAKE_PRIVATE, 1);
    }
    uint32_t Await(uint32_t wanted) {
        for (;;) {
            const uint32_t seen = word.load();
            if (seen == wanted || seen == kStop) return seen;
            Futex(&word, FUTEX_WAIT_PRIVATE, seen);
        }
    }
    void Serve() {
        for (uint32_t expected = 1;; expected += 2) {
            if (Await(expected) == kStop) return;
            Pass(expected + 1);
        }
    }

    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    std::atomic<uint32_t> word{0};
    std::thread partner;
};

void BM_CrossThreadSendToModalLoop(benchmark::State& state) {
    ModalOwner owner;
    FutexPingPong floor;
    HWND target = owner.window.load();
    WPARAM i = 0;
    bool wrong = false;
    bench::RunBesideFloor(
        state, 100,
        [&] {
            if (SendMessageW(target, kPing, i, 0) != static_cast<LRESULT>(i + 1)) wrong = true;
            ++i;
        },
        [&] { floor.RoundTrip(); });
    if (wrong) state.SkipWithError("wrong answer");
}
BENCHMARK(BM_CrossThreadSendToModalLoop)->UseManualTime();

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
