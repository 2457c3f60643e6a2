// The batch round trip across processes: this process exports the page's
// eight settings into the host's store and saves it as a JSON file; a NEW
// host process (batchsave-import-probe) loads that file, imports it and reads
// the printer settings, and must give back the same eight settings.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"
#include "tests/batchsave/BatchSaveTestRecords.h"
#include "tests/support/LeakCheckedTest.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using BatchSaveTest::Fields;

namespace {

// Runs a program with its arguments (no shell) and `input` on its standard
// input, answering its exit status and what it wrote to standard output.
int RunProgram(const std::vector<std::string>& args, std::string& output, const std::string& input = {}) {
    int pipeFds[2];
    int inputFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    if (::pipe(inputFds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(inputFds[0], STDIN_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::close(inputFds[0]);
        ::close(inputFds[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::close(inputFds[0]);
    // Scripts are small: they fit the pipe, so writing all before reading
    // cannot block on a child waiting for its output to be read.
    const ssize_t written = ::write(inputFds[1], input.data(), input.size());
    ::close(inputFds[1]);
    if (written != static_cast<ssize_t>(input.size())) return -1;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finds "label RESULT F1..F8" in the probe's output.
bool ParseLine(const std::string& output, const std::string& label, int32_t& result, Fields& fields) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != label) continue;
        words >> result;
        for (uint16_t& field : fields) words >> field;
        return !words.fail();
    }
    return false;
}

class BatchRoundTrip : public testsupport::LeakCheckedTest, public ::testing::WithParamInterface<Fields> {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        platform::UseVirtualClock();
    }
    void TearDown() override {
        platform::UseRealClock();
        LeakCheckedTest::TearDown();
    }

    testsupport::TempFolder folder{"batch-roundtrip"};
    const fs::path directory = folder.Path();
};

TEST_P(BatchRoundTrip, ExportFileNewProcessImportGivesTheSameSettings) {
    const Fields settings = GetParam();
    const fs::path file = directory / "buzzer.json";
    {
        HostOptions options;
        options.withBatchSave = true;
        Host host(options);
        ASSERT_NE(host.Plugin(), nullptr);
        PluginDataManager& data = host.DataManager();
        const int32_t index = data.FindIndex(PluginDataTypes::kBuzzerSettings);
        const BuzzerSettingData record = BatchSaveTest::MakeRecord(settings);
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        data.Stream(index)->SetBytes(bytes);
        data.Entry(index)->dataSize = sizeof record;
        ASSERT_EQ(host.Initialize(), 0);
        ASSERT_EQ(host.Plugin()->Exports().CallFunction(32, 0), 1);
        auto* manager = host.JsonBatchSave();
        ASSERT_TRUE(manager->Document().SaveFile(file.string()));
    }

    const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "batchsave-import-probe";
    std::string output;
    ASSERT_EQ(RunProgram({probe.string(), file.string()}, output), 0) << output;

    // With no buzzer only Select travels; the other keys take their defaults.
    Fields expected = settings;
    if (settings[0] == 0) expected = BatchSaveTest::kDefaultFields;
    int32_t result = 0;
    Fields fields{};
    ASSERT_TRUE(ParseLine(output, "import", result, fields)) << output;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields, expected);
    ASSERT_TRUE(ParseLine(output, "read", result, fields)) << output;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields, expected);
}

#ifdef LARKSPUR_PROGRAM
// The eight fields of a "record: HEX" line of larkspur's script output.
bool ParseRecordLine(const std::string& output, size_t occurrence, Fields& fields) {
    size_t at = std::string::npos;
    for (size_t i = 0, from = 0; i <= occurrence; ++i, from = at + 1) {
        at = output.find("record: ", from);
        if (at == std::string::npos) return false;
    }
    const std::string hex = output.substr(at + 8, 128);
    if (hex.size() != 128) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t offset = (32 + 2 * i) * 2;
        const auto low = static_cast<uint16_t>(std::stoul(hex.substr(offset, 2), nullptr, 16));
        const auto high = static_cast<uint16_t>(std::stoul(hex.substr(offset + 2, 2), nullptr, 16));
        fields[i] = static_cast<uint16_t>(low | (high << 8));
    }
    return true;
}

// The same round trip with the utility program itself: one run edits the page
// and exports to a file, a second run with fresh plug-in data imports the
// file and reads the printer settings into its data.
TEST(BatchRoundTripUtility, ExportInOneRunImportInAnother) {
    const testsupport::TempFolder folder{"batch-larkspur"};
    const fs::path& directory = folder.Path();
    const std::string file = (directory / "buzzer.json").string();
    const std::vector<std::string> common = {LARKSPUR_PROGRAM, "--script", "--clock", "virtual", "--data"};

    std::vector<std::string> first = common;
    first.push_back((directory / "first.dat").string());
    std::string output;
    ASSERT_EQ(RunProgram(first, output,
                         "menu 2\nclick 1002\nselect 1014 0\nselect 1018 4\nselect 1009 0\n"
                         "select 1020 5\nmenu 1\nrecord\nexport " +
                             file + "\n"),
              0)
        << output;
    EXPECT_NE(output.find("export " + file + ": 1"), std::string::npos) << output;
    Fields exported{};
    ASSERT_TRUE(ParseRecordLine(output, 0, exported)) << output;
    EXPECT_EQ(exported, (Fields{1, 0, 4, 1, 1, 0, 5, 1})) << output;

    std::vector<std::string> second = common;
    second.push_back((directory / "second.dat").string());
    output.clear();
    ASSERT_EQ(RunProgram(second, output, "record\nimport " + file + "\nread-printer-settings\nrecord\n"), 0) << output;
    Fields before{};
    Fields imported{};
    ASSERT_TRUE(ParseRecordLine(output, 0, before)) << output;
    ASSERT_TRUE(ParseRecordLine(output, 1, imported)) << output;
    EXPECT_NE(before, exported) << "the second run must start from other settings";
    EXPECT_NE(output.find("read-printer-settings: 1"), std::string::npos) << output;
    EXPECT_EQ(imported, exported) << output;
}
#endif

INSTANTIATE_TEST_SUITE_P(Settings, BatchRoundTrip,
                         ::testing::Values(Fields{1, 0, 5, 0, 3, 1, 4, 0}, Fields{2, 0xFFFF, 2, 1, 5, 0, 1, 1},
                                           Fields{1, 1, 4, 1, 2, 1, 3, 1}, Fields{0, 0, 5, 0, 5, 0, 5, 0}));

}  // namespace
