// Linux form; the Windows form is win/Clock.cpp.
//
// The one clock behind Sleep, the tick counts and the calendar time.
//
// Under the virtual clock, time moves only when a thread sleeps or a test
// advances it; the calendar follows the tick count in whole seconds from the
// last time it was set.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

struct ClockState {
    std::mutex lock;
    bool isVirtual = false;
    uint64_t virtualTickMs = 0;
    int64_t calendarBaseSeconds = 0;  // calendar at calendarBaseTickMs
    uint64_t calendarBaseTickMs = 0;
    uint64_t sleptMs = 0;
};

ClockState& State() {
    static ClockState* state = new ClockState;  // never destroyed: threads may outlive main
    return *state;
}

uint64_t RealTickMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t RealCalendarSeconds() {
    using namespace std::chrono;
    return static_cast<int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

void UseRealClock() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.isVirtual = false;
}

void UseVirtualClock(uint64_t startTickMs, int64_t startCalendarSeconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.isVirtual = true;
    s.virtualTickMs = startTickMs;
    s.calendarBaseSeconds = startCalendarSeconds;
    s.calendarBaseTickMs = startTickMs;
    s.sleptMs = 0;
}

bool IsVirtualClock() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.isVirtual;
}

void AdvanceVirtualClock(uint64_t ms) {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.isVirtual) s.virtualTickMs += ms;
}

void SetVirtualCalendarSeconds(int64_t seconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.isVirtual) return;
    s.calendarBaseSeconds = seconds;
    s.calendarBaseTickMs = s.virtualTickMs;
}

uint64_t NowTickMs() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.isVirtual ? s.virtualTickMs : RealTickMs();
}

int64_t CalendarSeconds() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.isVirtual) return RealCalendarSeconds();
    return s.calendarBaseSeconds + static_cast<int64_t>((s.virtualTickMs - s.calendarBaseTickMs) / 1000);
}

uint64_t VirtualSleptMs() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.sleptMs;
}

}  // namespace platform

extern "C" {

void WINAPI Sleep(DWORD dwMilliseconds) {
    platform::ClockState& s = platform::State();
    if (dwMilliseconds != INFINITE) {
        std::unique_lock<std::mutex> guard(s.lock);
        if (s.isVirtual) {
            s.virtualTickMs += dwMilliseconds;
            s.sleptMs += dwMilliseconds;
            guard.unlock();
            // Let other threads run, as a real sleep would.
            std::this_thread::yield();
            return;
        }
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
        return;
    }
    // Sleep(INFINITE) never returns, under either clock.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(platform::NowTickMs()); }

DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(platform::NowTickMs()); }

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (!lpSystemTimeAsFileTime) return;
    // 100-nanosecond intervals since 1601-01-01.
    const uint64_t kEpochDifference = 116444736000000000ull;
    uint64_t value = static_cast<uint64_t>(platform::CalendarSeconds()) * 10000000ull + kEpochDifference;
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

}  // extern "C"
