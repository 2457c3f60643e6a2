// The data file at its limit (1,024 entries, 16 MiB): the utility starts on
// it, one setting is changed and stored ("Set" on the embedded simulator, on
// the virtual clock), and the utility ends; beside it the floor, a copy of the
// same file with fsync. Goal: ratio_to_floor at most 2.0. With BENCH_BRIEF
// set, 64 entries in 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BesideFloor.h"
#include "bench/host/BenchFiles.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/session/LarkspurSession.h"
#include "platform/win32.h"

namespace {

constexpr int kBuzzerOn = 1002;
constexpr int kBuzzerSelect = 1008;

// Other pages' entries that leave room for exactly the page's record (its
// entry and 64 bytes), so that the file the utility keeps is at the limit.
bool WriteOthers(const std::string& path, uint32_t entries, uint64_t fileBytes) {
    constexpr uint64_t kFixed = 16, kPerEntry = 21, kPageEntry = kPerEntry + 64;
    const uint64_t others = entries - 1;
    const uint64_t bytes = fileBytes - kFixed - others * kPerEntry - kPageEntry;
    PluginDataManager manager;
    for (uint64_t i = 0; i < others; ++i) {
        const uint64_t size = bytes / others + (i < bytes % others ? 1 : 0);
        manager.AddEntry(0x20000 + static_cast<uint32_t>(i), PluginDataManager::StreamKind::Memory,
                         std::vector<uint8_t>(size, static_cast<uint8_t>(i)));
    }
    return manager.SaveToFile(path).Ok();
}

// One run of the utility: start, change the buzzer's kind, "Set", end.
bool ChangeOneSetting(const std::string& dataFile, int32_t select) {
    larkspur::LarkspurSession session(bench::SessionOptions(dataFile));
    session.SetMessageBoxHandler([](const MessageBoxRecorder::Box&) { return IDOK; });
    bool ok = session.Start().Ok() && session.Click(kBuzzerOn).Ok();
    int index = 0;
    std::u16string text;
    larkspur::SetReport report;
    ok = ok && session.Select(kBuzzerSelect, select, index, text).Ok() && session.SendSetCommand(report).Ok() &&
         report.stored;
    return session.Shutdown().Ok() && ok;
}

void BM_DataFileAtItsLimit(benchmark::State& state) {
    const bool brief = bench::Brief();
    const uint32_t entries = brief ? 64 : PluginDataManager::kMaxEntries;
    const uint64_t fileBytes = brief ? 1u << 20 : PluginDataManager::kMaxFileBytes;
    bench::ScratchFolder folder("bench-data-file");
    const std::string file = folder.File("buzzer.dat");
    const std::string copy = folder.File("copy.dat");
    if (!WriteOthers(file, entries, fileBytes) || !ChangeOneSetting(file, 0)) {
        state.SkipWithError("the data file could not be made");
        return;
    }
    PluginDataManager check;
    if (!check.LoadFromFile(file).Ok() || check.Count() != static_cast<int32_t>(entries) ||
        bench::ReadAll(file).size() != fileBytes) {
        state.SkipWithError("the data file is not at the limit");
        return;
    }
    int32_t select = 0;
    bool failed = false;
    bench::RunBesideFloor(
        state, 1,
        [&] {
            select = 1 - select;
            if (!ChangeOneSetting(file, select)) failed = true;
        },
        [&] {
            if (!bench::WriteDurably(copy, bench::ReadAll(file))) failed = true;
        });
    if (failed) state.SkipWithError("a run failed");
    state.counters["file_mib"] = static_cast<double>(fileBytes) / (1 << 20);
}
BENCHMARK(BM_DataFileAtItsLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
