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

namespace fs = std::filesystem;
using BatchSaveTest::Fields;

namespace {

// Runs a program with its arguments (no shell), answering its exit status and
// what it wrote to standard output.
int RunProgram(const std::vector<std::string>& args, std::string& output)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        output.append(chunk, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finds "label RESULT F1..F8" in the probe's output.
bool ParseLine(const std::string& output, const std::string& label, int32_t& result, Fields& fields)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != label)
            continue;
        words >> result;
        for (uint16_t& field : fields)
            words >> field;
        return !words.fail();
    }
    return false;
}

class BatchRoundTrip : public ::testing::TestWithParam<Fields> {
protected:
    void SetUp() override
    {
        platform::UseVirtualClock();
        std::string pattern = (fs::temp_directory_path() / "batch-roundtrip-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override
    {
        fs::remove_all(directory);
        platform::UseRealClock();
    }

    fs::path directory;
};

TEST_P(BatchRoundTrip, ExportFileNewProcessImportGivesTheSameSettings)
{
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
        ASSERT_EQ(manager->Document().SaveFile(file.string()), kBatchSaveOk) << manager->Document().LastError();
    }

    const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "batchsave-import-probe";
    std::string output;
    ASSERT_EQ(RunProgram({probe.string(), file.string()}, output), 0) << output;

    // With no buzzer only Select travels; the other keys take their defaults.
    Fields expected = settings;
    if (settings[0] == 0)
        expected = BatchSaveTest::kDefaultFields;
    int32_t result = 0;
    Fields fields{};
    ASSERT_TRUE(ParseLine(output, "import", result, fields)) << output;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields, expected);
    ASSERT_TRUE(ParseLine(output, "read", result, fields)) << output;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields, expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, BatchRoundTrip,
                         ::testing::Values(Fields{1, 0, 5, 0, 3, 1, 4, 0}, Fields{2, 0xFFFF, 2, 1, 5, 0, 1, 1},
                                           Fields{1, 1, 4, 1, 2, 1, 3, 1}, Fields{0, 0, 5, 0, 5, 0, 5, 0}));

}  // namespace
