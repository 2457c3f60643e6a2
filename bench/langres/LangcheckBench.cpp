// langcheck on a language file of many sections (the shipped English texts,
// then sections of other plug-ins, as a file shared by many pages holds),
// beside its floor in the same run: reading the file once, decoding it once
// and hashing every section's entries, the least any check of every section
// must do. Goal: at most 1.2 of the floor (ratio_to_floor). Counters:
// ratio_to_floor, floor_ms (bench/BesideFloor.h), sections, file_bytes.
//
// Run: bench_langcheck [--benchmark_repetitions=5]; BENCH_BRIEF=1 takes
// 1,000 and 10,000 sections.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "bench/BesideFloor.h"
#include "langres/langcheck/LangCheckReport.h"
#include "platform/ProfileReader.h"
#include "platform/TextConversion.h"

namespace {

std::filesystem::path BenchDir() {
    return std::filesystem::temp_directory_path() / ("langcheck-bench-" + std::to_string(getpid()));
}

// One read of the whole file, of the size it has.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The shipped English file with `sections` sections of another plug-in after
// it, as UTF-16LE with its byte-order mark.
std::filesystem::path FileOf(int64_t sections) {
    const auto path = BenchDir() / (std::to_string(sections) + ".DAT");
    if (std::filesystem::exists(path)) return path;
    std::filesystem::create_directories(BenchDir());
    std::string bytes = ReadAll(std::filesystem::path(LANG_SOURCE_DIR) / "0409.DAT");
    std::u16string more;
    for (int64_t i = 0; i < sections; ++i)
        more += platform::Utf8ToUtf16("\r\n[OTHER_" + std::to_string(i) + "_STR]\r\nIDS_1=Text " + std::to_string(i) +
                                      "\r\nIDS_2=More\r\n");
    for (char16_t unit : more) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void BM_LangcheckBesideFloor(benchmark::State& state) {
    const int64_t sections = bench::Brief() ? state.range(0) / 10 : state.range(0);
    const std::filesystem::path path = FileOf(sections);
    const std::u16string widePath = platform::Utf8ToUtf16(path.string());
    int problems = 0;
    size_t hash = 0;
    bench::RunBesideFloor(
        state, 1,
        [&] {
            std::ostringstream report;
            LangCheckReport check(report, true);
            problems = check.CheckFile(widePath, path.string());
        },
        [&] {
            const std::string bytes = ReadAll(path);
            for (const platform::ProfileSection& section :
                 platform::ParseProfileText(platform::DecodeProfileBytes(bytes))) {
                hash ^= std::hash<std::u16string>{}(section.name);
                for (const std::u16string& entry : section.entries)
                    hash = hash * 31 + std::hash<std::u16string>{}(entry);
            }
            benchmark::DoNotOptimize(hash);
        });
    if (problems != 0) state.SkipWithError("the file has problems; the check would not be the usual one");
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_LangcheckBesideFloor)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(BenchDir(), ignored);
    return 0;
}
