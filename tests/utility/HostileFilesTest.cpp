// The built utility run as a process against hostile files, where the faults
// were seen: batch documents nested far too deep, with duplicate keys, or
// whose keys do not take the page's settings; named pipes where files are
// expected; files reached through symbolic links; temporary files of killed
// saves; a file-size limit; data files far larger than any real one. Each run
// must end normally, say what is wrong, and leave the files as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = LARKSPUR_PROGRAM;
const std::string kLangDir = LARKSPUR_LANG_DIR;

std::vector<std::string> ScriptArgs(const std::string& dataFile) {
    return {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dataFile};
}

ProcessResult RunScript(const std::string& dataFile, const std::string& script) {
    // A run that hangs fails the test long before the suite's timeout.
    return RunProcess(kProgram, ScriptArgs(dataFile), script, 30000);
}

std::string Describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exitStatus) + " signal " + std::to_string(r.signal) +
           (r.timedOut ? " (timed out)" : "") + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// A run that ended by itself, with status 0.
void ExpectCleanExit(const ProcessResult& r) {
    EXPECT_FALSE(r.timedOut) << Describe(r);
    EXPECT_EQ(r.signal, 0) << Describe(r);
    EXPECT_EQ(r.exitStatus, 0) << Describe(r);
}

std::vector<std::string> LinesStarting(const ProcessResult& r, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : r.OutLines())
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

std::string After(const ProcessResult& r, const std::string& prefix) {
    std::vector<std::string> lines = LinesStarting(r, prefix);
    return lines.empty() ? "(none)" : lines.front().substr(prefix.size());
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The eight keys of the page with a value each, as an export writes them.
std::string Document(const std::string& select, const std::string& errorCount = "\"OnlyOnce\"") {
    return "{\"Setting\": {\"Buzzer\": {\"Select\": " + select + ", \"ErrorCount\": " + errorCount +
           ", \"AutoCutPattern\": \"PatternC\", \"AutoCutCount\": \"OnlyOnce\", \"PulseCommand1Pattern\": "
           "\"PatternD\", \"PulseCommand1Count\": \"OnlyOnce\", \"PulseCommand2Pattern\": \"PatternE\", "
           "\"PulseCommand2Count\": \"NotSound\"}}}\n";
}

// Sets the file's modification time an hour into the past.
void BackDate(const std::string& path) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

// Nesting far past the limit: the import is refused at the place the text
// goes too deep, and the export leaves such a file alone; the program goes on.
TEST(LarkspurHostileDocuments, DeepDocumentsAreRefusedAndLeftAlone) {
    TempFolder dir;
    const std::string deepImport = dir.File("deep-import.json");
    WriteFileText(deepImport, "{\"Setting\": " + std::string(50000, '[') + std::string(50000, ']') + ", \"b\": 1}");
    const std::string deepExport = dir.File("deep-export.json");
    std::string deepText = "{\"a\": ";
    for (int i = 0; i < 100000; ++i) deepText += "{\"k\":";
    deepText += "1" + std::string(100000, '}') + "}";
    WriteFileText(deepExport, deepText);
    const std::string twice = dir.File("twice.json");
    WriteFileText(twice, "{\"Setting\": {\"Buzzer\": {\"Select\": \"Valid\",\n  \"Select\": \"Invalid\"}}}\n");

    ProcessResult r = RunScript(dir.File("buzzer.dat"), "record\nimport " + deepImport + "\nexport " + deepExport +
                                                            "\nimport " + twice + "\nrecord\n");
    ExpectCleanExit(r);
    std::vector<std::string> errors = LinesStarting(r, "error: ");
    ASSERT_EQ(errors.size(), 3u) << Describe(r);
    EXPECT_TRUE(Has(errors[0], deepImport + ": refused at line 1, column 76: objects and arrays nested deeper than 64"))
        << errors[0];
    // The export reads the file it would replace first.
    EXPECT_TRUE(Has(errors[1], deepExport + ": refused at line 1, column 322: objects and arrays nested deeper"))
        << errors[1];
    EXPECT_TRUE(Has(errors[2], twice + ": refused at line 2, column 3: the key \"Select\" appears twice")) << errors[2];
    EXPECT_EQ(ReadFileText(deepExport), deepText);
    std::vector<std::string> records = LinesStarting(r, "record: ");
    ASSERT_EQ(records.size(), 2u) << Describe(r);
    EXPECT_EQ(records[0], records[1]);
}

// An export whose keys do not go into the file names the keys and why, and
// writes nothing; so does an import whose values cannot be read, which also
// leaves nothing for a later step to store.
TEST(LarkspurBatchKeys, FailedKeysAreNamedAndNothingIsTaken) {
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    ProcessResult first = RunScript(data, "click 1002\nselect 1014 65535\nset\nrecord\n");
    ExpectCleanExit(first);
    const std::string stored = After(first, "record: ");

    const std::string settingIsText = dir.File("setting-text.json");
    WriteFileText(settingIsText, "{\"Setting\": \"text\"}\n");
    const std::string selectIsNumber = dir.File("select-number.json");
    WriteFileText(selectIsNumber, Document("3"));
    ProcessResult exported = RunScript(data, "export " + settingIsText + "\nexport " + selectIsNumber + "\nimport " +
                                                 selectIsNumber + "\nread-printer-settings\ncall 50 0\nrecord\n");
    ExpectCleanExit(exported);
    std::vector<std::string> errors = LinesStarting(exported, "error: ");
    ASSERT_EQ(errors.size(), 3u) << Describe(exported);
    EXPECT_TRUE(Has(errors[0], settingIsText + ": not written, the page's settings did not go in: "
                                               "Setting/Buzzer/Select: no such key (\"Setting\" holds string, "
                                               "not an object)"))
        << errors[0];
    EXPECT_TRUE(Has(errors[0], "Setting/Buzzer/PulseCommand2Count")) << errors[0];
    EXPECT_TRUE(Has(errors[1], selectIsNumber + ": not written")) << errors[1];
    EXPECT_TRUE(Has(errors[1], "Setting/Buzzer/Select: holds number, not text")) << errors[1];
    EXPECT_FALSE(Has(errors[1], "ErrorCount")) << "the other keys were written\n" << errors[1];
    EXPECT_TRUE(
        Has(errors[2], selectIsNumber + ": nothing was imported: Setting/Buzzer/Select: holds number, not text"))
        << errors[2];
    EXPECT_TRUE(LinesStarting(exported, "export ").empty()) << Describe(exported);
    EXPECT_TRUE(LinesStarting(exported, "import ").empty()) << Describe(exported);
    EXPECT_EQ(ReadFileText(settingIsText), "{\"Setting\": \"text\"}\n");
    EXPECT_EQ(ReadFileText(selectIsNumber), Document("3"));
    // The later steps found nothing to take: the record is what "Set" stored.
    EXPECT_NE(After(exported, "read-printer-settings: "), "1") << Describe(exported);
    EXPECT_EQ(After(exported, "record: "), stored);
}

// What the page does not know is named: a value outside a key's values, a
// key missing from a document that holds others. A document complete with
// Select alone gives no warning; one with none of the keys is refused.
TEST(LarkspurBatchKeys, UnknownValuesAndMissingKeysAreWarned) {
    TempFolder dir;
    const std::string unknown = dir.File("unknown.json");
    WriteFileText(unknown, Document("\"Valid\"", "\"Continuous\""));
    const std::string partial = dir.File("partial.json");
    WriteFileText(partial, "{\"Setting\": {\"Buzzer\": {\"Select\": \"Valid\", \"ErrorCount\": \"OnlyOnce\"}}}");
    const std::string alone = dir.File("alone.json");
    WriteFileText(alone, "{\"Setting\": {\"Buzzer\": {\"Select\": \"Invalid\"}}}");
    const std::string empty = dir.File("empty.json");
    WriteFileText(empty, "{}");

    ProcessResult r = RunScript(dir.File("buzzer.dat"), "import " + unknown + "\nimport " + partial + "\nimport " +
                                                            alone + "\nimport " + empty + "\n");
    ExpectCleanExit(r);
    EXPECT_EQ(LinesStarting(r, "warning: import " + unknown),
              std::vector<std::string>{"warning: import " + unknown +
                                       ": Setting/Buzzer/ErrorCount: \"Continuous\" is not one of its values "
                                       "(NotSound, OnlyOnce, ContinueSounds); the page takes \"NotSound\" instead"})
        << Describe(r);
    EXPECT_EQ(After(r, "import " + unknown + ": "), "1") << Describe(r);
    std::vector<std::string> missing = LinesStarting(r, "warning: import " + partial);
    ASSERT_EQ(missing.size(), 6u) << Describe(r);
    EXPECT_EQ(missing[0], "warning: import " + partial +
                              ": Setting/Buzzer/AutoCutPattern: not in the document; the page took its default");
    EXPECT_TRUE(LinesStarting(r, "warning: import " + alone).empty()) << Describe(r);
    EXPECT_EQ(After(r, "import " + alone + ": "), "1") << Describe(r);
    EXPECT_EQ(LinesStarting(r, "error: "),
              std::vector<std::string>{"error: " + empty +
                                       ": nothing was imported: the document holds none of the page's settings "
                                       "(Setting/Buzzer/Select, ...)"})
        << Describe(r);
}

// A named pipe in place of a document or of the data file is refused at once
// instead of waiting for a writer.
TEST(LarkspurFiles, NamedPipesAreRefusedWithoutWaiting) {
    TempFolder dir;
    const std::string pipe = dir.File("pipe.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    ProcessResult r = RunScript(dir.File("buzzer.dat"), "import " + pipe + "\nexport " + pipe + "\n");
    ExpectCleanExit(r);
    std::vector<std::string> errors = LinesStarting(r, "error: ");
    ASSERT_EQ(errors.size(), 2u) << Describe(r);
    EXPECT_TRUE(Has(errors[0], pipe + ": is a named pipe, not a regular file")) << errors[0];
    EXPECT_TRUE(Has(errors[1], pipe + ": is a named pipe, not a regular file")) << errors[1];

    const std::string dataPipe = dir.File("pipe.dat");
    ASSERT_EQ(::mkfifo(dataPipe.c_str(), 0600), 0);
    ProcessResult refused = RunScript(dataPipe, "record\n");
    EXPECT_FALSE(refused.timedOut) << Describe(refused);
    EXPECT_EQ(refused.exitStatus, 1) << Describe(refused);
    EXPECT_TRUE(Has(refused.err, "is a named pipe, not a regular file")) << Describe(refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    struct stat info {};
    ASSERT_EQ(::lstat(dataPipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The data file and a batch file reached through symbolic links: the files
// they name are written and the links stay; a second utility on the same data
// file through another path is turned away while the first runs.
TEST(LarkspurFiles, LinksAreFollowedAndOneFileHasOneLock) {
    TempFolder dir;
    fs::create_directory(dir.File("real"));
    const std::string real = dir.File("real/buzzer.dat");
    const std::string link = dir.File("link.dat");
    fs::create_symlink("real/buzzer.dat", link);
    const std::string json = dir.File("real/settings.json");
    WriteFileText(json, "{}");
    const std::string jsonLink = dir.File("settings.json");
    fs::create_symlink(json, jsonLink);

    ProcessResult r = RunScript(link, "click 1002\nset\nexport " + jsonLink + "\nrecord\n");
    ExpectCleanExit(r);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_regular_file(real));
    EXPECT_TRUE(fs::is_symlink(jsonLink));
    EXPECT_TRUE(Has(ReadFileText(json), "\"Select\": \"Valid\"")) << ReadFileText(json);

    InteractiveProcess holder(kProgram, ScriptArgs(link));
    ASSERT_TRUE(holder.Running());
    holder.Send("record");
    ASSERT_TRUE(holder.WaitForLine("record: ")) << Describe(holder.Result());
    for (const std::string& other : {real, dir.File("real/../real/buzzer.dat")}) {
        ProcessResult second = RunScript(other, "record\n");
        EXPECT_EQ(second.exitStatus, 1) << Describe(second);
        EXPECT_TRUE(Has(second.err, "another larkspur is using the data file " + other)) << Describe(second);
    }
    const ProcessResult& done = holder.Finish();
    ExpectCleanExit(done);
    EXPECT_EQ(After(done, "record: "), After(r, "record: "));
}

// Temporary files that killed saves left beside the data file and beside an
// export's file are removed by the next save of each.
TEST(LarkspurFiles, StaleTemporaryFilesAreRemovedByTheNextSave) {
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    const std::string json = dir.File("out.json");
    const std::vector<std::string> stale = {dir.File(".buzzer.dat.tmp-Kill01"), dir.File(".out.json.tmp-Kill02")};
    for (const std::string& path : stale) {
        WriteFileText(path, std::string(65536, 'x'));
        BackDate(path);
    }
    const std::string foreign = dir.File(".notes.txt.tmp-Kill03");
    WriteFileText(foreign, "not ours");
    BackDate(foreign);

    ProcessResult r = RunScript(data, "click 1002\nexport " + json + "\n");
    ExpectCleanExit(r);
    for (const std::string& path : stale) EXPECT_FALSE(FileExists(path)) << path;
    EXPECT_TRUE(FileExists(foreign));
    EXPECT_TRUE(FileExists(data));
    EXPECT_TRUE(FileExists(json));
}

// Under a file-size limit a save fails with the system's reason; the program
// is not ended by the signal, and the files keep what they held.
TEST(LarkspurFiles, AFileSizeLimitIsReportedAsAWriteError) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the ThreadSanitizer runtime ends a program under a file-size limit of 0 before its main runs";
#endif
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    ExpectCleanExit(RunScript(data, "record\n"));
    const std::string before = ReadFileText(data);
    const std::string json = dir.File("out.json");

    std::string command = "ulimit -f 0 && exec '" + kProgram + "'";
    for (const std::string& arg : ScriptArgs(data)) command += " '" + arg + "'";
    ProcessResult r = RunProcess("/bin/sh", {"-c", command}, "export " + json + "\nclick 1002\nset\nrecord\n", 30000);
    // The run ends by itself, with the status that says the settings were
    // not kept (and why, on standard error).
    EXPECT_FALSE(r.timedOut) << Describe(r);
    EXPECT_EQ(r.signal, 0) << Describe(r);
    EXPECT_EQ(r.exitStatus, 3) << Describe(r);
    EXPECT_TRUE(Has(r.err, "the settings could not be saved in " + data)) << r.err;
    std::vector<std::string> errors = LinesStarting(r, "error: ");
    ASSERT_GE(errors.size(), 2u) << Describe(r);
    EXPECT_TRUE(Has(errors[0], json + ": cannot write: File too large")) << errors[0];
    EXPECT_TRUE(Has(errors[1], "the settings could not be saved in " + data)) << errors[1];
    EXPECT_TRUE(Has(errors[1], "File too large")) << errors[1];
    EXPECT_FALSE(FileExists(json));
    EXPECT_EQ(ReadFileText(data), before);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Data files no real one approaches, or whose entries could never hold the
// plug-in's record, stop the start with the reason, quickly, and are left as
// they are.
TEST(LarkspurFiles, DataFilesBeyondTheBoundsAreRefusedAtStart) {
    TempFolder dir;
    const std::string huge = dir.File("huge.dat");
    {
        std::string zeros(60u << 20, '\0');
        WriteFileText(huge, zeros);
    }
    // One entry without a stream, sealed with its checksum.
    std::string bare = "LKPD";
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bare += static_cast<char>(v >> (8 * i));
    };
    put(1);
    put(1);
    bare += '\1';
    for (uint32_t v : {0x1000Au, 0u, 0u, 64u}) put(v);
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bare) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(~crc);
    const std::string bareFile = dir.File("bare.dat");
    WriteFileText(bareFile, bare);

    static const struct {
        const char* name;
        const char* says;
    } cases[] = {{"huge.dat", "larger than 16777216 bytes"}, {"bare.dat", "without a stream for its data"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        const uintmax_t size = fs::file_size(path);
        const auto start = std::chrono::steady_clock::now();
        ProcessResult r = RunScript(path, "record\n");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(r.exitStatus, 1) << Describe(r);
        EXPECT_TRUE(Has(r.err, c.says)) << Describe(r);
        EXPECT_TRUE(Has(r.err, "it was left as it is")) << Describe(r);
        EXPECT_EQ(fs::file_size(path), size);
    }
    EXPECT_EQ(ReadFileText(bareFile), bare);
}

namespace {

// Whether a lock file of this name is beside `path`.
bool HasLockFile(const std::string& path) { return FileExists(path + ".lock"); }

// Runs the utility with its data file in `folder` made read-only for that
// run. Root writes into any folder whatever its mode, so as root the folder
// is bound read-only onto itself in a mount namespace of the run's own
// (unshare); otherwise its mode is taken away for the run. Empty `why` when
// neither is possible here.
ProcessResult RunInReadOnlyFolder(const std::string& folder, const std::vector<std::string>& args,
                                  const std::string& script, std::string& why) {
    why.clear();
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        ProcessResult r = RunProcess(kProgram, args, script, 30000);
        fs::permissions(folder, fs::perms::owner_all);
        return r;
    }
    const std::string unshare = "/usr/bin/unshare";
    ProcessResult probe = FileExists(unshare) ? RunProcess(unshare, {"-m", "true"}, "", 10000) : ProcessResult{};
    if (!FileExists(unshare) || probe.exitStatus != 0) {
        why = "running as root without a mount namespace of its own (unshare -m) to make a folder read-only";
        return {};
    }
    std::vector<std::string> wrapped = {
        "-m", "/bin/sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh", folder, kProgram};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return RunProcess(unshare, wrapped, script, 30000);
}

}  // namespace

// A data file the utility refuses at start (a file that is not a data file, a
// folder, a device) leaves no lock file behind, and a device is refused before
// anything is made beside it: no "/dev/null.lock".
TEST(LarkspurFiles, RefusedDataFilesLeaveNoLockFile) {
    TempFolder dir;
    WriteFileText(dir.File("notes.txt"), "my notes, not settings\n");
    fs::create_directory(dir.File("folder"));
    const bool devNullLockWasThere = FileExists("/dev/null.lock");
    static const struct {
        const char* path;  // relative to the test's folder, or absolute
        const char* says;
    } cases[] = {
        {"notes.txt", "it was left as it is"},
        {"folder", "is a folder, not a regular file"},
        {"/dev/null", "is a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path[0] == '/' ? std::string(c.path) : dir.File(c.path);
        ProcessResult r = RunScript(path, "record\n");
        EXPECT_EQ(r.exitStatus, 1) << Describe(r);
        EXPECT_TRUE(Has(r.err, c.says)) << Describe(r);
        if (path == "/dev/null" && devNullLockWasThere) continue;
        EXPECT_FALSE(HasLockFile(path)) << Describe(r);
        if (path == "/dev/null" && HasLockFile(path)) fs::remove("/dev/null.lock");  // made by a faulty run
    }
    EXPECT_EQ(ReadFileText(dir.File("notes.txt")), "my notes, not settings\n");
    // A data file that is taken keeps its lock file beside it, as before.
    const std::string good = dir.File("buzzer.dat");
    ExpectCleanExit(RunScript(good, "record\n"));
    ASSERT_TRUE(HasLockFile(good));
}

// A hard link is another name of the same file: a utility on one name turns
// away a second one on the other (and on any spelling of either), and a save
// through the link writes the one file, so both names still show one file.
TEST(LarkspurFiles, AHardLinkSharesTheLockAndTheSavesKeepIt) {
    TempFolder dir;
    fs::create_directory(dir.File("a"));
    fs::create_directory(dir.File("b"));
    const std::string data = dir.File("a/buzzer.dat");
    ExpectCleanExit(RunScript(data, "record\n"));
    const std::string link = dir.File("b/second-name.dat");
    fs::create_hard_link(data, link);

    InteractiveProcess holder(kProgram, ScriptArgs(link));
    ASSERT_TRUE(holder.Running());
    holder.Send("record");
    ASSERT_TRUE(holder.WaitForLine("record: ")) << Describe(holder.Result());
    for (const std::string& other : {data, dir.File("b/../a/buzzer.dat"), dir.File("a//buzzer.dat")}) {
        SCOPED_TRACE(other);
        ProcessResult second = RunScript(other, "record\n");
        EXPECT_EQ(second.exitStatus, 1) << Describe(second);
        EXPECT_TRUE(Has(second.err, "another larkspur is using the data file " + other)) << Describe(second);
    }
    holder.Send("click 1002");
    holder.Send("set");
    const ProcessResult& done = holder.Finish();
    ExpectCleanExit(done);

    struct stat first {};
    struct stat secondName {};
    ASSERT_EQ(::stat(data.c_str(), &first), 0);
    ASSERT_EQ(::stat(link.c_str(), &secondName), 0);
    EXPECT_EQ(first.st_ino, secondName.st_ino) << "the save replaced one name with a new file";
    EXPECT_EQ(first.st_nlink, 2u);
    EXPECT_EQ(ReadFileText(data), ReadFileText(link));
    ProcessResult check = RunScript(data, "tree\n");
    EXPECT_TRUE(Has(check.out, "1002 Button \"Optional Buzzer\" shown enabled checked")) << Describe(check);
}

// `data-file FILE` replaces only a data file: a JSON export, a text or a
// folder there is refused with the reason and left as it is, and the
// utility keeps its data file; a data file there, or no file, takes the data.
TEST(LarkspurFiles, DataFileReplacesOnlyADataFile) {
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    const std::string json = dir.File("export.json");
    const std::string text = dir.File("notes.txt");
    WriteFileText(text, "my notes\n");
    fs::create_directory(dir.File("folder"));
    ProcessResult exported = RunScript(data, "export " + json + "\n");
    ExpectCleanExit(exported);
    const std::string exportText = ReadFileText(json);

    ProcessResult r = RunScript(data, "click 1002\ndata-file " + json + "\ndata-file " + text + "\ndata-file " +
                                          dir.File("folder") + "\nrecord\n");
    ExpectCleanExit(r);
    std::vector<std::string> errors = LinesStarting(r, "error: ");
    ASSERT_EQ(errors.size(), 3u) << Describe(r);
    EXPECT_TRUE(Has(errors[0], json + " is not a data file of this utility")) << errors[0];
    EXPECT_TRUE(Has(errors[1], text + " is not a data file of this utility")) << errors[1];
    EXPECT_TRUE(Has(errors[2], "is a folder, not a regular file")) << errors[2];
    EXPECT_TRUE(LinesStarting(r, "data-file ").empty()) << Describe(r);
    EXPECT_EQ(ReadFileText(json), exportText);
    EXPECT_EQ(ReadFileText(text), "my notes\n");
    for (const std::string& refused : {json, text, dir.File("folder")}) EXPECT_FALSE(HasLockFile(refused)) << refused;
    // The data file is still the one the run started with, and holds the edit.
    ProcessResult kept = RunScript(data, "record\n");
    EXPECT_EQ(After(kept, "record: "), After(r, "record: "));

    // Another spelling of the data file in use is that file, not another one.
    ProcessResult same = RunScript(data, "data-file " + dir.File("./buzzer.dat") + "\n");
    ExpectCleanExit(same);
    EXPECT_TRUE(Has(same.out, "data-file " + dir.File("./buzzer.dat") + ": saved")) << Describe(same);

    const std::string other = dir.File("other.dat");
    ExpectCleanExit(RunScript(other, "record\n"));
    ProcessResult moved = RunScript(data, "data-file " + other + "\ndata-file " + dir.File("new.dat") + "\n");
    ExpectCleanExit(moved);
    EXPECT_EQ(LinesStarting(moved, "data-file ").size(), 2u) << Describe(moved);
    EXPECT_EQ(After(RunScript(dir.File("new.dat"), "record\n"), "record: "), After(r, "record: "));
}

// A data folder that takes no file: the utility starts and shows what the
// file holds, says at once that the settings cannot be saved there and how
// to keep them, and `data-file` keeps them elsewhere. Without one the run
// ends with the status of settings not kept.
TEST(LarkspurFiles, AReadOnlyDataFolderStartsAndOffersAnotherFile) {
    TempFolder dir;
    const std::string folder = dir.File("settings");
    fs::create_directory(folder);
    const std::string data = folder + "/buzzer.dat";
    ExpectCleanExit(RunScript(data, "click 1002\nset\n"));
    fs::remove(data + ".lock");
    const std::string before = ReadFileText(data);
    const std::string other = dir.File("other.dat");

    std::string why;
    ProcessResult r =
        RunInReadOnlyFolder(folder, ScriptArgs(data), "tree\nselect 1014 1\nmenu 1\ndata-file " + other + "\n", why);
    if (!why.empty()) GTEST_SKIP() << why;
    ExpectCleanExit(r);
    std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty()) << Describe(r);
    EXPECT_EQ(lines[0].rfind("error: the settings cannot be saved in " + data + ": ", 0), 0u) << Describe(r);
    EXPECT_TRUE(Has(lines[0], "data-file FILE")) << lines[0];
    EXPECT_TRUE(Has(r.out, "1002 Button \"Optional Buzzer\" shown enabled checked")) << Describe(r);
    EXPECT_TRUE(Has(r.out, "data-file " + other + ": saved")) << Describe(r);
    EXPECT_EQ(ReadFileText(data), before);
    EXPECT_FALSE(HasLockFile(data));
    ProcessResult check = RunScript(other, "tree\n");
    EXPECT_TRUE(Has(check.out, "1014 ComboBox \"Once\"")) << Describe(check);

    // A folder that cannot even be made: the same start, and without another
    // file the run says that the settings are lost.
    const std::string nowhere = "/proc/larkspur-no-such-folder/buzzer.dat";
    ProcessResult lost = RunProcess(kProgram, ScriptArgs(nowhere), "click 1002\n", 30000);
    EXPECT_EQ(lost.exitStatus, 3) << Describe(lost);
    ASSERT_FALSE(lost.OutLines().empty()) << Describe(lost);
    EXPECT_EQ(lost.OutLines()[0].rfind("error: the settings cannot be saved in " + nowhere + ": ", 0), 0u)
        << Describe(lost);
    EXPECT_TRUE(Has(lost.err, "the settings could not be saved in " + nowhere)) << Describe(lost);
}

// scripts/demo keeps its settings in a data file of its own in the build
// folder and says which; the utility data of the person who runs it (the
// default data file under HOME) is not touched.
TEST(LarkspurFiles, TheDemoUsesItsOwnDataFileAndSaysWhich) {
    TempFolder dir;
    fs::create_directories(dir.File("home"));
    fs::create_directories(dir.File("build"));
    // The demo's build folder: this build's programs, the demo's file beside them.
    fs::create_directory_symlink(fs::path(kProgram).parent_path(), dir.File("build/bin"));
    const std::string command = "unset XDG_DATA_HOME; HOME='" + dir.File("home") + "' DEMO_NO_BUILD=1 DEMO_BUILD='" +
                                dir.File("build") + "' exec bash '" + DEMO_SCRIPT + "' --script --clock virtual";
    ProcessResult r = RunProcess("/bin/sh", {"-c", command}, "click 1002\nset\nrecord\n", 30000);
    ExpectCleanExit(r);
    const std::string data = dir.File("build/demo/buzzer.dat");
    EXPECT_TRUE(Has(r.out, "scripts/demo: the settings are kept in " + data)) << Describe(r);
    EXPECT_TRUE(FileExists(data)) << Describe(r);
    EXPECT_FALSE(fs::exists(dir.File("home/.local/share/larkspur"))) << Describe(r);
    EXPECT_TRUE(fs::is_empty(dir.File("home")));
}

// A lock file that is there but cannot be opened (here a folder of that
// name) may belong to a utility at work: the start stops with the reason,
// rather than going on without the lock as for a folder that takes no file.
TEST(LarkspurFiles, ALockFileThatCannotBeOpenedStopsTheStart) {
    TempFolder dir;
    const std::string data = dir.File("buzzer.dat");
    fs::create_directory(data + ".lock");
    ProcessResult r = RunScript(data, "record\n");
    EXPECT_EQ(r.exitStatus, 1) << Describe(r);
    EXPECT_TRUE(Has(r.err, "the lock file " + data + ".lock")) << Describe(r);
    EXPECT_FALSE(FileExists(data));
}
