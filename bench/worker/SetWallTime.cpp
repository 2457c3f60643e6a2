// How much a successful "Set" costs beyond its prescribed waits, on the real
// clock with the simulator's default timings. The prescribed waits are counted
// from what the run did: the first restart wait (its 500 ms steps), each failed
// poll (the restart interval), each failed open of the reconnects (500 ms),
// each status query of the ready wait that was not ready (200 ms), the wait
// before the first read and each read interval taken: that sum is the floor.
// The counter "ratio_to_floor" is the wall time over it (goal: at most 1.02),
// "worst_ratio_to_floor" the largest of one "Set". With BENCH_BRIEF set, one
// "Set" instead of three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/win32.h"

#include "bench/BesideFloor.h"
#include "engine/PrinterSimulator.h"
#include "formview/CommStages.h"
#include "formview/CommTiming.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"

namespace {

constexpr uint32_t kBuzzerType = 0x1000A;

// The restart and read-back timings of a wired interface.
// The page's own waits (formview/CommTiming.h, formview/CommStages.h), in
// milliseconds as fractions.
constexpr double kFirstWaitMs = kDefaultRestartTiming.initialWait;
constexpr double kPollIntervalMs = kDefaultRestartTiming.interval;
constexpr double kOpenRetryMs = kReconnectPauseMs;
constexpr double kReadyPollWaitMs = kReadyPollMs;
constexpr double kVerifyWaitMs = kDefaultVerifyTiming.initialWait;
constexpr double kReadIntervalMs = kDefaultVerifyTiming.interval;

void BM_SetWallTimeOverPrescribedWaits(benchmark::State& state) {
    platform::UseRealClock();
    Host host;
    if (!host.Plugin() || host.Initialize() != 0 ||
        host.Plugin()->Exports().SetDefaltDataToPluginDataMgr(kBuzzerType) != 0 || host.ChangeMenuState(2) != 1) {
        state.SkipWithError("the host could not load the plug-in");
        return;
    }
    auto& port = *static_cast<HostPrinterPort*>(host.Port());
    HWND page = host.PageWindow();
    HWND setButton = host.PageControl(1015);
    platform::ClickButton(host.PageControl(1002));

    double wallMs = 0;
    double prescribedMs = 0;
    double worst = 0;
    for (auto _ : state) {
        host.Progress().Clear();
        host.MessageBoxes().Clear();
        const HostPrinterPort::Activity before = port.GetActivity();
        const uint32_t readsBefore = host.Printer().ReadRequests();

        const auto start = std::chrono::steady_clock::now();
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), reinterpret_cast<LPARAM>(setButton));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);

        if (host.MessageBoxes().Count() != 0) {
            state.SkipWithError("\"Set\" failed");
            break;
        }
        const HostPrinterPort::Activity after = port.GetActivity();
        int failedPolls = 0;
        for (int32_t v : host.Progress().Values())
            if (v >= kProgressPollBase && v < kProgressPollBase + kProgressBandWidth) ++failedPolls;
        const uint32_t reads = host.Printer().ReadRequests() - readsBefore;
        // One status query at the start and the ready one end the ready wait
        // without a pause; every other one was followed by 200 ms.
        const uint32_t statusQueries = after.statusQueries - before.statusQueries;
        const double notReady = statusQueries > 2 ? statusQueries - 2 : 0;
        const double prescribed = kFirstWaitMs + failedPolls * kPollIntervalMs +
                                  (after.openFailures - before.openFailures) * kOpenRetryMs +
                                  notReady * kReadyPollWaitMs + kVerifyWaitMs + (reads - 1) * kReadIntervalMs;
        wallMs += ms;
        prescribedMs += prescribed;
        if (ms / prescribed > worst) worst = ms / prescribed;
    }
    state.counters["prescribed_ms"] = prescribedMs / static_cast<double>(state.iterations());
    state.counters["ratio_to_floor"] = prescribedMs > 0 ? wallMs / prescribedMs : 0;
    state.counters["worst_ratio_to_floor"] = worst;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_SetWallTimeOverPrescribedWaits", BM_SetWallTimeOverPrescribedWaits)
        ->UseManualTime()
        ->Iterations(bench::Brief() ? 1 : 3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
