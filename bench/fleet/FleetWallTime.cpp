// The many-printers mode on the real clock: `larkspur --printers` on N
// printers with N at once, beside one Set (one `larkspur --script` doing
// what each of the mode's children does, against one printer) in the same
// run. The printers are one printer-sim process simulating N + 1 printers
// with its usual restart (3000 + 600 ms), so the printers cost the machine
// little and the figures are the utility's.
//
// Counters:
//   ratio_to_floor      the mode's wall time over one Set's (goal at 256: at
//                       most 1.02)
//   floor_ms            one Set's wall time
//   peak_rss_mb         the largest process of the run (the mode's own or one
//                       of its children) at its peak, in MiB: what one
//                       printer costs in memory at most (goal: at most 6)
//   cpu_s_per_printer   user and system time of the mode and its children,
//                       over N
//   stored              printers stored in the last run (N when all went well)
//
// With BENCH_BRIEF set (scripts/test's benchmark stage), N = 1 and 4 on the
// virtual clock with printers that restart at once: a sign of life in about a
// second, whose figures mean nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BesideFloor.h"

extern char** environ;

namespace {

// How one child program ended, with what it and its children used.
struct Ended {
    bool ok = false;  // exited with status 0
    int status = -1;  // exit status; -1 when ended by a signal or not started
    rusage usage{};   // its own and its reaped children's
};

// Runs `program` with `args`, standard input from `input` (a file) or none,
// standard output to `output` (a file) or nowhere, and waits for it.
Ended Run(const std::string& program, const std::vector<std::string>& args, const std::string& input = {},
          const std::string& output = {}) {
    Ended ended;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return ended;
    int status = 0;
    // wait4's usage holds the child's own and that of every descendant it
    // waited for: the mode's children are in it.
    while (::wait4(pid, &status, 0, &ended.usage) < 0 && errno == EINTR) {}
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.ok = ended.status == 0;
    return ended;
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// printer-sim with `count` printers, for the whole program; its addresses.
class Printers {
public:
    Printers(int count, bool brief) {
        std::vector<std::string> args = {PRINTER_SIM_PROGRAM, "--port", "0", "--printers", std::to_string(count)};
        if (brief) args.insert(args.end(), {"restart-ms=0", "ready-ms=0"});
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (pid > 0) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0 || ::read(out[0], &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        ::close(out[0]);
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "listening")
            while (words >> word) addresses.push_back("tcp://" + word);
    }
    ~Printers() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    Printers(const Printers&) = delete;
    Printers& operator=(const Printers&) = delete;

    std::vector<std::string> addresses;

private:
    pid_t pid = -1;
};

constexpr int kMostPrinters = 256;
constexpr int kBriefPrinters = 4;

// What every benchmark of the program shares: the printers, a folder with
// the document, a list of the first N printers for each N, and the floor's
// script. The last printer is the floor's alone.
struct Fleet {
    explicit Fleet(bool brief) : brief(brief), printers((brief ? kBriefPrinters : kMostPrinters) + 1, brief) {
        char pattern[] = "/tmp/bench_fleet.XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) folder = made;
        document = folder + "/doc.json";
        std::ofstream(document) << R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
            "AutoCutPattern": "PatternB", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
            "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})";
        script = folder + "/set.script";
        // What one of the mode's children is given: the import, then the Set.
        std::ofstream(script) << "import " << document << "\nread-printer-settings\ncall 49 0\nset\n";
    }
    ~Fleet() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    bool Ready() const { return !folder.empty() && !printers.addresses.empty(); }

    std::string List(int n) {
        const std::string path = folder + "/printers" + std::to_string(n) + ".txt";
        std::ofstream list(path);
        for (int i = 0; i < n; ++i) list << "p" << i + 1 << " " << printers.addresses[static_cast<size_t>(i)] << "\n";
        return path;
    }
    std::string Clock() const { return brief ? "virtual" : "real"; }

    const bool brief;
    Printers printers;
    std::string folder;
    std::string document;
    std::string script;
};

Fleet& TheFleet() {
    static Fleet fleet(bench::Brief());
    return fleet;
}

void BM_ManyPrintersBesideOneSet(benchmark::State& state) {
    Fleet& fleet = TheFleet();
    const int n = static_cast<int>(state.range(0));
    if (!fleet.Ready() || fleet.printers.addresses.size() < static_cast<size_t>(n) + 1) {
        state.SkipWithError("printer-sim did not give enough printers");
        return;
    }
    const std::string list = fleet.List(n);
    const std::string report = fleet.folder + "/report.json";
    const std::vector<std::string> mode = {"--printers", list,
                                           "--document", fleet.document,
                                           "--data-dir", fleet.folder + "/data" + std::to_string(n),
                                           "--report",   report,
                                           "--jobs",     std::to_string(n),
                                           "--clock",    fleet.Clock(),
                                           "--lang-dir", LARKSPUR_LANG_DIR};
    const std::vector<std::string> one = {"--script",   "--printer=" + fleet.printers.addresses.back(),
                                          "--data",     fleet.folder + "/floor.dat",
                                          "--clock",    fleet.Clock(),
                                          "--lang-dir", LARKSPUR_LANG_DIR};
    long peakKb = 0;
    double cpu = 0;
    int runs = 0;
    bool failed = false;
    bench::RunBesideFloor(
        state, 1,
        [&] {
            const Ended ended = Run(LARKSPUR_PROGRAM, mode);
            failed = failed || !ended.ok;
            peakKb = std::max(peakKb, ended.usage.ru_maxrss);
            cpu += CpuSeconds(ended.usage);
            ++runs;
        },
        [&] {
            const std::string said = fleet.folder + "/floor.out";
            const bool ran = Run(LARKSPUR_PROGRAM, one, fleet.script, said).ok;
            std::ifstream in(said);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            failed = failed || !ran || text.find("\nset: stored\n") == std::string::npos;
        });
    if (failed) {
        state.SkipWithError("a printer did not store, or a run failed");
        return;
    }
    std::ifstream in(report);
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    state.counters["stored"] = r.is_object() && r.contains("stored") ? r["stored"].get<double>() : 0;
    state.counters["printers"] = n;
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["cpu_s_per_printer"] = runs > 0 ? cpu / runs / n : 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto* b = benchmark::RegisterBenchmark("BM_ManyPrintersBesideOneSet", BM_ManyPrintersBesideOneSet)
                  ->UseManualTime()
                  ->Unit(benchmark::kMillisecond);
    if (bench::Brief()) {
        b->Arg(1)->Arg(kBriefPrinters)->Iterations(1);
    } else {
        b->Arg(1)->Arg(16)->Arg(64)->Arg(kMostPrinters)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
