// Windows form only: the plug-in's, engine's and simulator's time imports pointed at a virtual clock, for automation.
#include "host/winhost/VirtualClock.h"

#include <atomic>
#include <ctime>
#include <string_view>

#include "host/winhost/ImportPatch.h"

namespace winhost {
namespace {

constexpr uint64_t kStartTickMs = 100000;
constexpr int64_t kStartCalendarSeconds = 1767225600;  // 2026-01-01 00:00:00 UTC

std::atomic<uint64_t> ticks{kStartTickMs};
std::atomic<uint64_t> slept{0};
std::atomic<bool> running{false};

// The real Sleep, for giving up the processor.
using SleepFn = void(WINAPI*)(DWORD);
std::atomic<SleepFn> realSleep{nullptr};

void WINAPI VirtualSleep(DWORD ms) {
    if (ms != INFINITE) {
        ticks.fetch_add(ms);
        slept.fetch_add(ms);
    }
    // A waiting loop still lets the threads it waits for run.
    if (SleepFn yield = realSleep.load()) yield(0);
}

DWORD WINAPI VirtualTickCount() { return static_cast<DWORD>(ticks.load()); }

DWORD WINAPI VirtualTimeGetTime() { return static_cast<DWORD>(ticks.load()); }

// The C runtime's time(): 32-bit seconds in the runtime this program uses.
int32_t __cdecl VirtualTime(int32_t* out) {
    const int64_t now = kStartCalendarSeconds + static_cast<int64_t>((ticks.load() - kStartTickMs) / 1000);
    if (out) *out = static_cast<int32_t>(now);
    return static_cast<int32_t>(now);
}

}  // namespace

VirtualClock::VirtualClock(HMODULE plugin, HMODULE engine, HMODULE toolkit) {
    ticks.store(kStartTickMs);
    slept.store(0);
    running.store(true);
    auto patch = [&](HMODULE module, const char* library, const char* function, const void* replacement) {
        if (!module || !ImportsFunction(module, library, function)) return true;  // nothing to patch there
        patches.push_back(std::make_unique<ImportPatch>(module, library, function, replacement));
        if (function == std::string_view("Sleep") && !realSleep.load())
            realSleep.store(reinterpret_cast<SleepFn>(const_cast<void*>(patches.back()->Original())));
        return patches.back()->Patched();
    };
    coversPlugin =
        ImportsFunction(plugin, "KERNEL32.dll", "Sleep") && ImportsFunction(plugin, "KERNEL32.dll", "GetTickCount");
    for (HMODULE module : {plugin, engine}) {
        coversPlugin =
            patch(module, "KERNEL32.dll", "Sleep", reinterpret_cast<const void*>(&VirtualSleep)) && coversPlugin;
        coversPlugin =
            patch(module, "KERNEL32.dll", "GetTickCount", reinterpret_cast<const void*>(&VirtualTickCount)) &&
            coversPlugin;
        coversPlugin = patch(module, "WINMM.dll", "timeGetTime", reinterpret_cast<const void*>(&VirtualTimeGetTime)) &&
                       coversPlugin;
    }
    patch(toolkit, "msvcrt.dll", "time", reinterpret_cast<const void*>(&VirtualTime));
    // The simulator's restart runs on the program's tick count.
    patch(GetModuleHandleW(nullptr), "KERNEL32.dll", "GetTickCount", reinterpret_cast<const void*>(&VirtualTickCount));
}

VirtualClock::~VirtualClock() {
    patches.clear();
    running.store(false);
}

uint64_t VirtualClock::SleptMs() { return slept.load(); }
uint64_t VirtualClock::NowTickMs() { return ticks.load(); }
void VirtualClock::Advance(uint64_t ms) { ticks.fetch_add(ms); }

}  // namespace winhost
