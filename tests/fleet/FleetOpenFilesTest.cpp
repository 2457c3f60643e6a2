// The many-printers mode under a low limit of open files: each running
// child holds three pipe ends in the mode, so --jobs 40 needs some 130 open
// files. A soft limit below that is raised towards the hard one; a hard
// limit below it runs fewer at once, says so, and still stores every
// printer. No printer fails for the mode's own want of files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fleet/FleetFixture.h"

namespace {

constexpr int kPrinters = 40;

// Runs the program with the given limit of open files (soft and hard),
// standard input empty and its outputs in files; waits up to a minute.
ProcessResult RunWithFileLimit(const TempFolder& folder, rlim_t soft, rlim_t hard,
                               const std::vector<std::string>& args) {
    const std::string outFile = folder.File("limited.out"), errFile = folder.File("limited.err");
    std::vector<std::string> all = {LARKSPUR_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProcessResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
        ::close(in), ::close(out), ::close(err);
        const rlimit files{soft, hard};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return result;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileText(outFile);
    result.err = ReadFileText(errFile);
    return result;
}

// The most children that ran at once, from the events in any language: a
// printer runs from its first event line (its start) to its last (its end);
// the stage lines between are neither.
int MostAtOnce(const ProcessResult& r) {
    std::map<std::string, std::pair<size_t, size_t>> spans;  // name: first and last line
    const std::vector<std::string> lines = r.OutLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t address = line.find(" (tcp://");
        if (line.rfind("p", 0) != 0 || address == std::string::npos || line.find("): ") == std::string::npos) continue;
        auto [span, fresh] = spans.try_emplace(line.substr(0, address), i, i);
        if (!fresh) span->second.second = i;
    }
    int most = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        int now = 0;
        for (const auto& [name, span] : spans) now += span.first <= i && i < span.second;
        most = std::max(most, now);
    }
    return most;
}

class ManyPrintersFewFiles : public ManyPrintersProgram {
protected:
    void SetUp() override {
        ManyPrintersProgram::SetUp();
        rlimit files{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
        hardNow = files.rlim_max;
        sim = std::make_unique<BackgroundProcess>(
            PRINTER_SIM_PROGRAM, std::vector<std::string>{"--port", "0", "--printers", std::to_string(kPrinters),
                                                          "restart-ms=0", "ready-ms=0"});
        std::istringstream words(sim->FirstLine());
        std::string word, text;
        words >> word;
        for (int i = 1; words >> word; ++i) text += "p" + std::to_string(i) + " tcp://" + word + "\n";
        WriteFileText(list, text);
        ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), kPrinters) << sim->FirstLine();
    }
    std::vector<std::string> Args(const std::string& language, const std::string& clock = "virtual") const {
        return {"--printers", list,  "--document", document, "--data-dir", dataDir,           "--report", report,
                "--clock",    clock, "--jobs",     "40",     "--lang-dir", LARKSPUR_LANG_DIR, "--lang",   language};
    }
    void ExpectEveryPrinterStored(const ProcessResult& r) {
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("Too many open files"), std::string::npos) << r.out;
        const nlohmann::json got = Report();
        EXPECT_EQ(got["stored"], kPrinters) << r.out;
        EXPECT_EQ(got["failed"], 0) << r.out;
    }

    rlim_t hardNow = 0;
    std::unique_ptr<BackgroundProcess> sim;
};

TEST_F(ManyPrintersFewFiles, ASoftLimitTooLowIsRaisedAndEveryPrinterRunsAtOnce) {
    if (hardNow != RLIM_INFINITY && hardNow < 256) GTEST_SKIP() << "the hard limit here is " << hardNow;
    // On the real clock each Set lasts the page's restart wait, so that every
    // printer is seen running at once however the starts are spread.
    const ProcessResult r = RunWithFileLimit(folder, 64, hardNow, Args("en", "real"));
    ExpectEveryPrinterStored(r);
    EXPECT_EQ(MostAtOnce(r), kPrinters) << r.out;
    EXPECT_EQ(r.out.find("open files"), std::string::npos) << r.out;
}

TEST_F(ManyPrintersFewFiles, AHardLimitTooLowRunsFewerAtOnceAndSaysSo) {
    const struct {
        std::string language;
        std::string says;  // the start of the line, up to the limit
        std::string then;  // what follows the number that run at once
    } cases[] = {
        {"en", "40 printers at once need more open files than this system allows (64): ", " run at once."},
        {"de", "40 Drucker gleichzeitig brauchen mehr offene Dateien, als dieses System erlaubt (64): ",
         " laufen gleichzeitig."},
        {"ja", "40 台を同時に扱うには、このシステムで開けるファイルの数 (64) が足りません。同時に扱うのは ",
         " 台です。"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunWithFileLimit(folder, 64, 64, Args(c.language));
        ExpectEveryPrinterStored(r);
        std::string line;
        for (const std::string& l : r.OutLines())
            if (l.rfind(c.says, 0) == 0) line = l;
        ASSERT_FALSE(line.empty()) << c.language << "\n" << r.out;
        const std::string rest = line.substr(c.says.size());
        ASSERT_GT(rest.size(), c.then.size()) << line;
        EXPECT_EQ(rest.substr(rest.size() - c.then.size()), c.then) << line;
        const int atOnce = std::stoi(rest);
        EXPECT_GT(atOnce, 1) << line;
        EXPECT_LT(atOnce, kPrinters) << line;
        EXPECT_EQ(MostAtOnce(r), atOnce) << r.out;
    }
}

}  // namespace
