// The snapshot the terminal face takes at every redraw (every 100 ms while
// idle), of a page with a combo box of 650,000 items (what a 15 MB language
// file can give), beside its floor: the same page with a list of three
// items. Goal: an idle redraw costs about what the floor costs, whatever the
// list's length (ratio_to_floor near 1), and allocates no copy of the list.
// Counters: ratio_to_floor and floor_ms (bench/BesideFloor.h),
// bytes_per_redraw (allocated by our snapshot), items_read_per_redraw.
//
// Run: bench_terminal [--benchmark_repetitions=5]; BENCH_BRIEF=1 uses 20,000
// items.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/BesideFloor.h"
#include "host/session/WindowSnapshot.h"
#include "platform/win32.h"

namespace {

std::atomic<size_t> gAllocated{0};

HWND MakePage(int items) {
    HWND page = CreateWindowExW(0, u"Static", u"page", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        CreateWindowExW(0, u"Button", u"Optional Buzzer", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 20 * i, 80, 20,
                        page, reinterpret_cast<HMENU>(static_cast<intptr_t>(1000 + i)), nullptr, nullptr);
    HWND combo = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 100, 80, 90,
                                 page, reinterpret_cast<HMENU>(1014), nullptr, nullptr);
    for (int i = 0; i < items; ++i) {
        std::u16string text = u"Pattern number ";
        for (char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    return page;
}

void BM_IdleSnapshotOfAHugeList(benchmark::State& state) {
    const int items = bench::Brief() ? 20000 : 650000;
    static HWND huge = MakePage(items);
    static HWND small = MakePage(3);
    // The first snapshot of each reads its lists whole; the redraws after it
    // are what an idle page costs.
    (void)larkspur::SnapshotWindows(huge);
    (void)larkspur::SnapshotWindows(small);
    size_t ourBytes = 0;
    size_t ourRedraws = 0;
    size_t itemsRead = 0;
    bench::RunBesideFloor(
        state, 10,
        [&] {
            const size_t allocatedBefore = gAllocated.load();
            const size_t readBefore = larkspur::ComboItemTextsRead();
            benchmark::DoNotOptimize(larkspur::SnapshotWindows(huge));
            ourBytes += gAllocated.load() - allocatedBefore;
            itemsRead += larkspur::ComboItemTextsRead() - readBefore;
            ++ourRedraws;
        },
        [&] { benchmark::DoNotOptimize(larkspur::SnapshotWindows(small)); });
    state.counters["items"] = items;
    state.counters["bytes_per_redraw"] = ourRedraws ? static_cast<double>(ourBytes) / ourRedraws : 0;
    state.counters["items_read_per_redraw"] = ourRedraws ? static_cast<double>(itemsRead) / ourRedraws : 0;
}
BENCHMARK(BM_IdleSnapshotOfAHugeList)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts what the snapshot allocates. The replaced operator new takes its
// memory from malloc, so free gives it back (which GCC cannot see).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    gAllocated.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
