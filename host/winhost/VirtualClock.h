// VirtualClock: the plug-in's waits on a clock of the program's own, for
// automation: the Windows host's --clock virtual, and the tests that drive
// the plug-in under Wine. While one exists, the time functions the plug-in imports (Sleep, GetTickCount,
// timeGetTime), the calendar time the toolkit reads for it (the C runtime's
// time) and the tick count the in-process printer simulator reads are
// patched in those modules' import tables to read this clock: every Sleep
// returns at once (after giving up the processor) and moves the clock on, so
// a 60-second timeout passes in a moment. The plug-in's code is not changed;
// the rest of the process keeps the real clock, but for the program's own
// tick count. The modules must stay loaded while the clock exists.
//
// The clock starts at tick 100000 ms and the calendar at 2026-01-01 00:00:00
// UTC; the calendar moves with the tick count. One at a time; construct and
// destroy on the thread that drives the plug-in, while no worker runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32.h"

namespace winhost {

class ImportPatch;

class VirtualClock {
public:
    // `plugin` and `engine` are the loaded modules; `toolkit` the toolkit
    // library; the program's own imports are patched for the simulator.
    VirtualClock(HMODULE plugin, HMODULE engine, HMODULE toolkit);
    ~VirtualClock();

    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // Whether the plug-in's own time imports were all found and patched.
    bool CoversPlugin() const { return coversPlugin; }

    // Milliseconds slept through the patched Sleep since the clock began.
    static uint64_t SleptMs();
    static uint64_t NowTickMs();
    static void Advance(uint64_t ms);

private:
    std::vector<std::unique_ptr<ImportPatch>> patches;
    bool coversPlugin = false;
};

}  // namespace winhost
