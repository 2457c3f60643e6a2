// The host's files as the batch-save document and the data manager read and
// write them (AtomicFile): only regular files, never blocking on a named
// pipe; writes through symbolic links reach the file they name; temporary
// files of killed saves are cleared on the next save unless a save is still
// at work on them; two paths to one file resolve to one target.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/hostkit/AtomicFile.h"
#include "host/hostkit/BatchSaveDocument.h"
#include "host/hostkit/PluginDataManager.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using E = HostError;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Sets the file's modification time `seconds` into the past.
void BackDate(const fs::path& path, int seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::set<std::string> Names(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

class HostFiles : public ::testing::Test {
protected:
    testsupport::TempFolder folder{"hostfiles"};
    const fs::path directory = folder.Path();
};

}  // namespace

// A named pipe, a folder and a device are refused at once, for reading and
// for writing, and are left as they were; none of it waits for a writer.
TEST_F(HostFiles, OnlyRegularFilesAreReadOrWritten) {
    const fs::path pipe = directory / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folderPath = directory / "folder.json";
    fs::create_directory(folderPath);
    static const struct {
        const char* name;
        std::string path;
        const char* kind;
    } cases[] = {
        {"named pipe", pipe.string(), "is a named pipe, not a regular file"},
        {"folder", folderPath.string(), "is a folder, not a regular file"},
        {"device", "/dev/null", "is a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        BatchSaveDocument document;
        ASSERT_TRUE(document.Add("Setting/Buzzer/Select", "Valid"));
        HostResult loaded = document.LoadFile(c.path);
        EXPECT_EQ(loaded.Error(), E::kUnreadable);
        EXPECT_NE(loaded.Message().find(c.kind), std::string::npos) << loaded;
        HostResult saved = document.SaveFile(c.path);
        EXPECT_EQ(saved.Error(), E::kTargetRefused);
        EXPECT_NE(saved.Message().find(c.kind), std::string::npos) << saved;

        PluginDataManager data;
        data.AddEntry(0x1000A);
        HostResult dataLoaded = data.LoadFromFile(c.path);
        EXPECT_EQ(dataLoaded.Error(), E::kUnreadable);
        EXPECT_NE(dataLoaded.Message().find(c.kind), std::string::npos) << dataLoaded;
        HostResult dataSaved = data.SaveToFile(c.path);
        EXPECT_EQ(dataSaved.Error(), E::kTargetRefused);
        EXPECT_NE(dataSaved.Message().find(c.kind), std::string::npos) << dataSaved;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(fs::is_directory(folderPath));
    EXPECT_EQ(Names(directory), (std::set<std::string>{"pipe.json", "folder.json"}));
}

// Writing through a link replaces the file it names and keeps the link; so
// does a chain of links, a relative link and a link to a file not yet there.
// A loop of links is refused.
TEST_F(HostFiles, WritesGoThroughSymbolicLinks) {
    fs::create_directory(directory / "real");
    const fs::path target = directory / "real" / "settings.json";
    WriteFile(target, "{}");
    fs::create_symlink(target, directory / "absolute.json");
    fs::create_symlink("real/settings.json", directory / "relative.json");
    fs::create_symlink("absolute.json", directory / "chain.json");
    fs::create_symlink("real/later.json", directory / "dangling.json");
    static const struct {
        const char* link;
        const char* target;
    } cases[] = {
        {"absolute.json", "real/settings.json"},
        {"relative.json", "real/settings.json"},
        {"chain.json", "real/settings.json"},
        {"dangling.json", "real/later.json"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        BatchSaveDocument document;
        ASSERT_TRUE(document.Add("Round", std::to_string(++round)));
        const fs::path link = directory / c.link;
        HostResult saved = document.SaveFile(link.string());
        ASSERT_TRUE(saved) << saved;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadFile(directory / c.target), document.ToText());
        BatchSaveDocument read;
        HostResult loaded = read.LoadFile(link.string());
        ASSERT_TRUE(loaded) << loaded;
        EXPECT_EQ(read.ToText(), document.ToText());

        std::string resolved;
        ASSERT_TRUE(ResolveFileTarget(link.string(), resolved));
        EXPECT_EQ(resolved, fs::weakly_canonical(directory / c.target).string());
    }
    // The data file too.
    PluginDataManager data;
    data.AddEntry(0x1000A, PluginDataManager::StreamKind::Memory, std::vector<uint8_t>(64, 7));
    fs::create_symlink("real/buzzer.dat", directory / "buzzer.dat");
    ASSERT_TRUE(data.SaveToFile(directory / "buzzer.dat"));
    EXPECT_TRUE(fs::is_symlink(directory / "buzzer.dat"));
    EXPECT_TRUE(fs::is_regular_file(directory / "real" / "buzzer.dat"));
    PluginDataManager again;
    ASSERT_TRUE(again.LoadFromFile(directory / "buzzer.dat"));
    EXPECT_EQ(again.Data(0x1000A), std::vector<uint8_t>(64, 7));
    EXPECT_EQ(Names(directory / "real"), (std::set<std::string>{"settings.json", "later.json", "buzzer.dat"}));

    fs::create_symlink("loop-b.json", directory / "loop-a.json");
    fs::create_symlink("loop-a.json", directory / "loop-b.json");
    BatchSaveDocument document;
    HostResult looped = document.SaveFile((directory / "loop-a.json").string());
    EXPECT_FALSE(looped);
    EXPECT_NE(looped.Message().find("symbolic links"), std::string::npos) << looped;
    EXPECT_TRUE(fs::is_symlink(directory / "loop-a.json"));
}

// Two spellings of one file's path resolve to one target.
TEST_F(HostFiles, TwoPathsToOneFileHaveOneTarget) {
    fs::create_directories(directory / "a" / "b");
    WriteFile(directory / "a" / "file.dat", "x");
    fs::create_symlink(directory / "a", directory / "alias");
    const std::string expected = fs::canonical(directory / "a" / "file.dat").string();
    for (const fs::path& path : {directory / "a" / "file.dat", directory / "a" / "b" / ".." / "file.dat",
                                 directory / "alias" / "file.dat", directory / "." / "a" / "./file.dat"}) {
        std::string target;
        ASSERT_TRUE(ResolveFileTarget(path.string(), target)) << path;
        EXPECT_EQ(target, expected) << path;
    }
}

// Temporary files that killed saves left beside a target are removed by the
// next save of that target: only names of our own pattern for this target,
// not locked by a save at work, and not just made.
TEST_F(HostFiles, StaleTemporaryFilesAreRemovedOnTheNextSave) {
    const fs::path target = directory / "out.json";
    WriteFile(target, "{}");
    const std::set<std::string> stale = {".out.json.tmp-a1B2c3", ".out.json.tmp-ZZZZZZ"};
    const std::set<std::string> kept = {
        ".out.json.tmp-abc",      // not six characters
        "out.json.tmp-abcdef",    // not hidden
        ".other.json.tmp-abcdef"  // another target's
    };
    for (const std::string& name : stale) WriteFile(directory / name, std::string(4096, 'p'));
    for (const std::string& name : kept) WriteFile(directory / name, "keep");
    for (const std::string& name : stale) BackDate(directory / name, 3600);
    for (const std::string& name : kept) BackDate(directory / name, 3600);
    // A save at work: locked, however old.
    const fs::path working = directory / ".out.json.tmp-Wrk123";
    WriteFile(working, "busy");
    BackDate(working, 3600);
    const int lockFd = ::open(working.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    // One just made, not locked yet.
    const fs::path fresh = directory / ".out.json.tmp-New456";
    WriteFile(fresh, "new");
    // A link of the pattern is not ours to remove.
    fs::create_symlink("out.json", directory / ".out.json.tmp-Lnk789");
    BackDate(directory / ".out.json.tmp-Lnk789", 3600);

    BatchSaveDocument document;
    ASSERT_TRUE(document.Add("Setting/Buzzer/Select", "Valid"));
    HostResult saved = document.SaveFile(target.string());
    ASSERT_TRUE(saved) << saved;
    ::close(lockFd);

    std::set<std::string> expected = kept;
    expected.insert({"out.json", ".out.json.tmp-Wrk123", ".out.json.tmp-New456", ".out.json.tmp-Lnk789"});
    EXPECT_EQ(Names(directory), expected);
    EXPECT_EQ(ReadFile(target), document.ToText());

    // Once unlocked and old, the next save clears it.
    BackDate(fresh, 3600);
    saved = document.SaveFile(target.string());
    ASSERT_TRUE(saved) << saved;
    expected.erase(".out.json.tmp-Wrk123");
    expected.erase(".out.json.tmp-New456");
    EXPECT_EQ(Names(directory), expected);
}

// The temporary file a save writes is closed on exec, so a program started
// meanwhile holds no copy of it. A second thread looks at the process's open
// files while large saves go on, until it has seen the temporary file.
TEST_F(HostFiles, TemporaryFilesAreCloseOnExec) {
    const fs::path target = directory / "big.json";
    BatchSaveDocument document;
    ASSERT_TRUE(document.Add("Filler", std::string(16 * 1024 * 1024, 'x')));
    std::atomic<bool> saving{true};
    std::atomic<int> seen{0};
    std::atomic<int> inherited{0};
    std::thread watcher([&] {
        const std::string marker = "/.big.json.tmp-";
        while (saving.load()) {
            for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
                std::error_code ec;
                const std::string named = fs::read_symlink(entry.path(), ec).string();
                if (ec || named.find(marker) == std::string::npos) continue;
                const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
                if (flags < 0) continue;  // closed meanwhile
                ++seen;
                if ((flags & FD_CLOEXEC) == 0) ++inherited;
            }
        }
    });
    for (int attempt = 0; attempt < 50 && seen.load() == 0; ++attempt) {
        HostResult saved = document.SaveFile(target.string());
        ASSERT_TRUE(saved) << saved;
    }
    saving = false;
    watcher.join();
    EXPECT_GT(seen.load(), 0) << "the watcher never saw a temporary file";
    EXPECT_EQ(inherited.load(), 0);
}
