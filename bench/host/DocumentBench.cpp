// The batch document near its caps (61 MiB, 99,000 values in objects of
// 1,000 members, under BatchSaveDocument's limits): the utility's export into
// it and import from it, each beside the JSON library's own work on the same
// file. Export's floor: read, parse, dump and write with fsync (goal:
// ratio_to_floor at most 1.1); import's: read and parse. With BENCH_BRIEF
// set, a document of about 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BesideFloor.h"
#include "bench/host/BenchFiles.h"
#include "host/hostkit/BatchSaveDocument.h"
#include "host/session/LarkspurSession.h"
#include "platform/win32.h"

namespace {

using Json = nlohmann::ordered_json;

// Other pages' keys: `objects` objects of 1,000 text members each.
std::string OthersText(size_t objects, size_t valueBytes) {
    Json document = Json::object();
    const std::string value(valueBytes, 'v');
    for (size_t o = 0; o < objects; ++o) {
        Json& object = document["Page" + std::to_string(o)];
        object = Json::object();
        for (size_t m = 0; m < BatchSaveDocument::kMaxMembers; ++m) object["Key" + std::to_string(m)] = value;
    }
    return document.dump(2) + "\n";
}

// A started session and the document file, with the page's keys in it.
struct DocumentSetup {
    bench::ScratchFolder folder{"bench-document"};
    std::string file = folder.File("settings.json");
    std::string copy = folder.File("copy.json");
    larkspur::LarkspurSession session{bench::SessionOptions(folder.File("buzzer.dat"))};
    std::string problem;

    DocumentSetup() {
        const bool brief = bench::Brief();
        session.SetMessageBoxHandler([](const MessageBoxRecorder::Box&) { return IDOK; });
        int32_t result = 0;
        if (!bench::WriteDurably(file, OthersText(brief ? 8 : 99, brief ? 100 : 630)))
            problem = "the document could not be written";
        else if (HostResult started = session.Start(); !started)
            problem = "the utility did not start: " + started.Message();
        else if (HostResult exported = session.Export(file, result); !exported)
            problem = "the first export failed: " + exported.Message();
    }
    ~DocumentSetup() { (void)session.Shutdown(); }
};

void BM_ExportIntoALargeDocument(benchmark::State& state) {
    DocumentSetup setup;
    if (!setup.problem.empty()) {
        state.SkipWithError(setup.problem.c_str());
        return;
    }
    bool failed = false;
    bench::RunBesideFloor(
        state, 1,
        [&] {
            int32_t result = 0;
            if (!setup.session.Export(setup.file, result)) failed = true;
        },
        [&] {
            const Json parsed = Json::parse(bench::ReadAll(setup.file));
            if (!bench::WriteDurably(setup.copy, parsed.dump(2) + "\n")) failed = true;
        });
    if (failed) state.SkipWithError("a run failed");
    state.counters["file_mib"] = static_cast<double>(bench::ReadAll(setup.file).size()) / (1 << 20);
}
BENCHMARK(BM_ExportIntoALargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportFromALargeDocument(benchmark::State& state) {
    DocumentSetup setup;
    if (!setup.problem.empty()) {
        state.SkipWithError(setup.problem.c_str());
        return;
    }
    bool failed = false;
    bench::RunBesideFloor(
        state, 1,
        [&] {
            int32_t result = 0;
            if (!setup.session.Import(setup.file, result)) failed = true;
        },
        [&] {
            const Json parsed = Json::parse(bench::ReadAll(setup.file));
            benchmark::DoNotOptimize(parsed.size());
        });
    if (failed) state.SkipWithError("a run failed");
}
BENCHMARK(BM_ImportFromALargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
