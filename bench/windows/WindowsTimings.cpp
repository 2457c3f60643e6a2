// Two figures of the plug-in on a real Win32 implementation, on the real
// clock:
// - the time from LoadLibraryW to the page shown: the module loaded by path
//   and its eleven exports resolved, the host's FORMVIEWDLL_Initialize (which
//   loads the engine and makes the page from its dialog resource),
//   FORMVIEWDLL_SetDefaltDataToPluginDataMgr and FORMVIEWDLL_ChangeMenuState(2),
//   until the page has painted;
// - a successful "Set" with the simulator's default timings against the waits
//   the flow prescribes, counted from what the run did as bench_worker counts
//   them: the first restart wait (its 500 ms steps), each failed poll (the
//   restart interval), each failed open of the reconnects (500 ms), each
//   status query of the ready wait that was not ready (200 ms), the wait
//   before the first read and each read interval taken. The ratio is the wall
//   time over that sum.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/PrinterSimulator.h"
#include "formview/CommStages.h"
#include "formview/CommTiming.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t kBuzzerType = 0x1000A;
// The page's own waits (formview/CommTiming.h, formview/CommStages.h), in
// milliseconds as fractions.
constexpr double kFirstWaitMs = kDefaultRestartTiming.initialWait;
constexpr double kPollIntervalMs = kDefaultRestartTiming.interval;
constexpr double kOpenRetryMs = kReconnectPauseMs;
constexpr double kReadyPollWaitMs = kReadyPollMs;
constexpr double kVerifyWaitMs = kDefaultVerifyTiming.initialWait;
constexpr double kReadIntervalMs = kDefaultVerifyTiming.interval;

double NowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HostOptions Options() {
    HostOptions options;
    options.pluginPath = platform::Utf8ToUtf16(PLUGIN_MODULE_PATH);
    return options;
}

// Milliseconds from LoadLibraryW to the page painted; negative on failure.
double LoadToPageShown() {
    HostOptions options = Options();
    options.loadPlugin = false;
    Host host(options);
    const double start = NowMs();
    if (!host.LoadPlugin() || host.Initialize() != 0 ||
        host.Plugin()->Exports().SetDefaltDataToPluginDataMgr(kBuzzerType) != 0 || host.ChangeMenuState(2) != 1)
        return -1;
    HWND page = host.PageWindow();
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const double shown = NowMs() - start;
    if (!IsWindowVisible(page)) return -1;
    return shown;
}

struct SetRun {
    double wallMs = 0;
    double prescribedMs = 0;
};

bool RunSets(int count, std::vector<SetRun>* runs) {
    Host host(Options());
    if (!host.Plugin() || host.Initialize() != 0 ||
        host.Plugin()->Exports().SetDefaltDataToPluginDataMgr(kBuzzerType) != 0 || host.ChangeMenuState(2) != 1)
        return false;
    auto& port = *static_cast<HostPrinterPort*>(host.Port());
    HWND page = host.PageWindow();
    HWND setButton = host.PageControl(1015);
    platform::ClickButton(host.PageControl(1002));
    for (int i = 0; i < count; ++i) {
        host.Progress().Clear();
        host.MessageBoxes().Clear();
        const HostPrinterPort::Activity before = port.GetActivity();
        const uint32_t readsBefore = host.Printer().ReadRequests();
        const double start = NowMs();
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), reinterpret_cast<LPARAM>(setButton));
        SetRun run;
        run.wallMs = NowMs() - start;
        if (host.MessageBoxes().Count() != 0) return false;
        const HostPrinterPort::Activity after = port.GetActivity();
        int failedPolls = 0;
        for (int32_t v : host.Progress().Values())
            if (v >= kProgressPollBase && v < kProgressPollBase + kProgressBandWidth) ++failedPolls;
        const uint32_t reads = host.Printer().ReadRequests() - readsBefore;
        // One status query at the start and the ready one end the ready wait
        // without a pause; every other one was followed by 200 ms.
        const uint32_t statusQueries = after.statusQueries - before.statusQueries;
        const double notReady = statusQueries > 2 ? statusQueries - 2 : 0;
        run.prescribedMs = kFirstWaitMs + failedPolls * kPollIntervalMs +
                           (after.openFailures - before.openFailures) * kOpenRetryMs + notReady * kReadyPollWaitMs +
                           kVerifyWaitMs + (reads - 1) * kReadIntervalMs;
        runs->push_back(run);
    }
    return true;
}

}  // namespace

int main() {
    std::vector<double> loads;
    for (int i = 0; i < 5; ++i) loads.push_back(LoadToPageShown());
    std::printf("LoadLibraryW to page shown (ms):");
    for (double ms : loads) std::printf(" %.1f", ms);
    std::vector<double> sorted = loads;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  (first %.1f, median %.1f)\n", loads.front(), sorted[sorted.size() / 2]);
    if (sorted.front() < 0) {
        std::printf("the page could not be shown\n");
        return 1;
    }

    std::vector<SetRun> runs;
    if (!RunSets(3, &runs)) {
        std::printf("\"Set\" failed\n");
        return 1;
    }
    double wall = 0, prescribed = 0, worst = 0;
    for (const SetRun& r : runs) {
        std::printf("Set: wall %.1f ms, prescribed waits %.0f ms, ratio_to_floor %.4f\n", r.wallMs, r.prescribedMs,
                    r.wallMs / r.prescribedMs);
        wall += r.wallMs;
        prescribed += r.prescribedMs;
        worst = std::max(worst, r.wallMs / r.prescribedMs);
    }
    std::printf("Set over %zu runs: ratio_to_floor %.4f, worst %.4f\n", runs.size(), wall / prescribed, worst);
    return 0;
}
