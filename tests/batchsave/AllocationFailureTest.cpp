// The page's value buffer when memory runs out: ReadSettingValue answers -10
// and the key takes its default. The buffer is the plug-in's only
// non-throwing array allocation; this program supplies that allocation
// function (exported, so the loaded module binds to it) and lets a test make
// it fail while one export runs.
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"
#include "tests/batchsave/BatchSaveTestRecords.h"
#include "tests/batchsave/PageRecord.h"

namespace {
bool failNothrowArrays = false;
size_t failedNothrowArrays = 0;
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failNothrowArrays) {
        ++failedNothrowArrays;
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using BatchSaveTest::Fields;

TEST(BatchSaveAllocation, FailedValueBufferGivesOutOfMemoryAndTheDefault) {
    platform::UseVirtualClock();
    {
        HostOptions options;
        options.withBatchSave = true;
        Host host(options);
        ASSERT_NE(host.Plugin(), nullptr);
        BatchSaveDocument& document = host.JsonBatchSave()->Document();
        const std::array<const char*, 8> values = {"Valid",    "NotSound", "PatternC", "NotSound",
                                                   "PatternD", "NotSound", "PatternE", "NotSound"};
        for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(document.Add(BatchSaveTest::kKeyPaths[i], values[i]));
        ASSERT_EQ(host.Initialize(), 0);
        const PluginExportTable& exports = host.Plugin()->Exports();

        const uint32_t writesBefore =
            host.DataManager().Stream(host.DataManager().FindIndex(PluginDataTypes::kBuzzerSettings))->WriteCount();
        failNothrowArrays = true;
        const int32_t result = exports.ReadPrinterSettings();
        failNothrowArrays = false;
        EXPECT_EQ(result, -10);
        EXPECT_EQ(failedNothrowArrays, 8u) << "one value buffer per key";
        EXPECT_EQ(BatchSaveTest::FieldsOf(BatchSaveTest::CurrentRecordOf(exports.GetActiveView())),
                  BatchSaveTest::kDefaultFields);
        EXPECT_EQ(
            host.DataManager().Stream(host.DataManager().FindIndex(PluginDataTypes::kBuzzerSettings))->WriteCount(),
            writesBefore);

        // With memory back the same store reads normally.
        EXPECT_EQ(exports.ReadPrinterSettings(), 1);
        EXPECT_EQ(BatchSaveTest::FieldsOf(BatchSaveTest::CurrentRecordOf(exports.GetActiveView())),
                  (Fields{1, 0, 3, 0, 4, 0, 5, 0}));
    }
    platform::UseRealClock();
}

}  // namespace
