// BesideFloor: a cost measured beside its floor in the same run, so that a
// figure means the same on a fast machine and a slow one, on a quiet disk and
// a busy one.
//
// Each iteration of the benchmark runs `ours` and then `floor` (in turns, the
// other one first every second iteration, so neither always finds the caches
// the other left), each `batch` times, and times them apart. The benchmark's
// time is ours (use it with ->UseManualTime()); the counters are
//   ratio_to_floor  the median of our times over the median of the floor's
//                   (medians, so that a moment when another program had the
//                   machine does not count for one side only),
//   floor_ms        the floor's median time per iteration.
// Each benchmark with a goal names it in its comment (for example "at most 2.0
// of the floor"); nothing here asserts it.
//
// Small sizes: bench::Brief() is true when BENCH_BRIEF is set in the
// environment (scripts/test's benchmark stage), for benchmarks whose full
// size would take long; the figures are then only a sign of life.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace bench {

inline bool Brief() {
    const char* brief = std::getenv("BENCH_BRIEF");
    return brief != nullptr && *brief != '\0' && *brief != '0';
}

template <typename Ours, typename Floor>
void RunBesideFloor(benchmark::State& state, int64_t batch, Ours&& ours, Floor&& floor) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [batch](auto& run) {
        const auto start = Clock::now();
        for (int64_t i = 0; i < batch; ++i) run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> oursTimes;
    std::vector<double> floorTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursTime = 0;
        double floorTime = 0;
        if (oursFirst) {
            oursTime = seconds(ours);
            floorTime = seconds(floor);
        } else {
            floorTime = seconds(floor);
            oursTime = seconds(ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursTime);
        oursTimes.push_back(oursTime);
        floorTimes.push_back(floorTime);
    }
    auto median = [](std::vector<double>& times) {
        if (times.empty()) return 0.0;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    };
    const double oursMedian = median(oursTimes);
    const double floorMedian = median(floorTimes);
    state.counters["ratio_to_floor"] = floorMedian > 0 ? oursMedian / floorMedian : 0;
    state.counters["floor_ms"] = floorMedian * 1000;
    state.SetItemsProcessed(state.iterations() * batch);
}

}  // namespace bench
