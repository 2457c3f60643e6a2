// The buzzer page's batch save, driven as a host drives it: the real plug-in
// module loaded by path into the assembled reference host, its exports
// FORMVIEWDLL_CallFunction (16 export, 32 export, 48 import, 50 commit) and
// FORMVIEWDLL_ReadPrinterSettings, the host's real JSON store behind a
// recording manager, and the host's data manager holding the record.
//
// The page's current record is looked at through FORMVIEWDLL_GetActiveView
// where no export shows it (a restore that did not write the data manager).
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batchsave/BatchSaveHost.h"
#include "buzzer/BuzzerSettingData.h"
#include "host/hostkit/BatchSaveResult.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"
#include "tests/batchsave/BatchSaveTestRecords.h"
#include "tests/batchsave/PageRecord.h"
#include "tests/batchsave/RecordingBatchSave.h"
#include "tests/support/HostTest.h"

namespace {

using Fields = BatchSaveTest::Fields;
using BatchSaveTest::FieldsOf;
using BatchSaveTest::kDefaultFields;
using BatchSaveTest::kKeyPaths;
using BatchSaveTest::MakeRecord;

constexpr int32_t kExportOnCode = 16;
constexpr int32_t kExportCode = 32;
constexpr int32_t kImportCode = 48;
constexpr int32_t kCommitCode = 50;
constexpr int32_t kNoStore = -5000;

const char* const kSelectKey = "Setting/Buzzer/Select";
const char* const kPulse2CountKey = "Setting/Buzzer/PulseCommand2Count";

enum class Manager {
    Recording,
    None,                   // HostContext.batchSaveMgr is null
    AcquireFails,           // AcquireStore answers a failure and no store
    AcquireFailsWithStore,  // AcquireStore answers a failure but sets a store pointer
};

class PageBatchSave : public testsupport::HostTest {
protected:
    // Builds the host, puts `stored` into its data manager and initialises
    // the plug-in (which creates the page window hidden, never shown).
    void Start(const BuzzerSettingData& stored, Manager manager = Manager::Recording) {
        ASSERT_NO_FATAL_FAILURE(BuildHost());
        if (manager == Manager::AcquireFails || manager == Manager::AcquireFailsWithStore) batch.acquireFailure = -77;
        batch.failureHandsStore = manager == Manager::AcquireFailsWithStore;
        host->Context().batchSaveMgr = manager == Manager::None ? nullptr : &batch;
        Store(stored);
        ASSERT_EQ(host->Initialize(), 0);
        ASSERT_NE(Exports().GetActiveView(), nullptr);
    }

    const PluginExportTable& Exports() const { return host->Plugin()->Exports(); }
    int32_t Call(int32_t code, int32_t argument = 0) { return Exports().CallFunction(code, argument); }
    int32_t ReadPrinterSettings() { return Exports().ReadPrinterSettings(); }

    // The page's current record, which no export shows.
    BuzzerSettingData& Current() { return BatchSaveTest::CurrentRecordOf(Exports().GetActiveView()); }

    void Store(const BuzzerSettingData& record) {
        PluginDataManager& data = host->DataManager();
        const int32_t index = data.FindIndex(PluginDataTypes::kBuzzerSettings);
        ASSERT_GE(index, 0);
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        data.Stream(index)->SetBytes(bytes);
        data.Entry(index)->dataSize = sizeof record;
    }

    BuzzerSettingData Stored() const {
        const std::vector<uint8_t> bytes = host->DataManager().Data(PluginDataTypes::kBuzzerSettings);
        BuzzerSettingData record{};
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }

    uint32_t StoredWrites() const {
        PluginDataManager& data = host->DataManager();
        return data.Stream(data.FindIndex(PluginDataTypes::kBuzzerSettings))->WriteCount();
    }

    // Fills the store with the eight keys (values by key order).
    void FillStore(const std::array<const char*, 8>& values) {
        for (size_t i = 0; i < kKeyPaths.size(); ++i) {
            if (values[i] != nullptr) {
                ASSERT_TRUE(batch.Document().Add(kKeyPaths[i], values[i])) << kKeyPaths[i];
            }
        }
    }

    // The keys written (AddValue or a successful SetValue), in order.
    std::vector<std::pair<std::string, std::string>> Written() const {
        std::vector<std::pair<std::string, std::string>> written;
        for (const auto& call : batch.Calls()) {
            if ((call.op == "SetValue" || call.op == "AddValue") && call.result == kBatchSaveOk)
                written.emplace_back(call.key, call.value);
        }
        return written;
    }

    size_t GetValueCalls(const std::string& key) const {
        size_t count = 0;
        for (const auto& call : batch.CallsOf("GetValue")) count += call.key == key;
        return count;
    }

    RecordingBatchSave batch;
};

// With no buzzer the export writes one key, Select = "Invalid"; codes 16 and 32 alike.
TEST_F(PageBatchSave, ExportWithBuzzerOffWritesOnlySelect) {
    for (const int32_t code : {kExportOnCode, kExportCode}) {
        SCOPED_TRACE(code);
        batch.Document().Clear();
        batch.ClearCalls();
        Start(MakeRecord({0, 1, 3, 0, 5, 1, 4, 0}));
        EXPECT_EQ(Call(code, 123), 1);
        const std::vector<std::pair<std::string, std::string>> expected = {{kSelectKey, "Invalid"}};
        EXPECT_EQ(Written(), expected);
        EXPECT_EQ(batch.Document().ToText(),
                  "{\n  \"Setting\": {\n    \"Buzzer\": {\n      \"Select\": \"Invalid\"\n"
                  "    }\n  }\n}\n");
        host.reset();
    }
}

// With the internal buzzer the export writes all eight keys in their fixed order.
TEST_F(PageBatchSave, ExportWithInternalBuzzerWritesEightKeysInOrder) {
    Start(MakeRecord({2, 1, 3, 0, 5, 1, 4, 0}));
    EXPECT_EQ(Call(kExportCode), 1);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Setting/Buzzer/Select", "InternalBuzzer"},         {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
        {"Setting/Buzzer/AutoCutPattern", "PatternC"},       {"Setting/Buzzer/AutoCutCount", "NotSound"},
        {"Setting/Buzzer/PulseCommand1Pattern", "PatternE"}, {"Setting/Buzzer/PulseCommand1Count", "OnlyOnce"},
        {"Setting/Buzzer/PulseCommand2Pattern", "PatternD"}, {"Setting/Buzzer/PulseCommand2Count", "NotSound"},
    };
    EXPECT_EQ(Written(), expected);
    // Into an empty store the real SetValue refuses each new key and AddValue creates it.
    for (const auto& call : batch.CallsOf("SetValue")) EXPECT_EQ(call.result, BatchSaveResult::kNoSuchKey) << call.key;
    EXPECT_EQ(batch.CallsOf("AddValue").size(), 8u);
    for (const auto& call : batch.CallsOf("OpenData")) EXPECT_EQ(call.mode, 1);

    // A second export finds every key: SetValue succeeds and AddValue is not called.
    batch.ClearCalls();
    EXPECT_EQ(Call(kExportOnCode), 1);
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(batch.CallsOf("AddValue").size(), 0u);
}

// A SetValue that gives 0 is followed by AddValue, whose 1 makes the write succeed.
TEST_F(PageBatchSave, SetValueRefusingFallsBackToAddValue) {
    batch.setValueAnswer = 0;
    Start(MakeRecord({1, 0, 2, 1, 3, 0, 5, 1}));
    EXPECT_EQ(Call(kExportCode), 1);
    const auto sets = batch.CallsOf("SetValue");
    const auto adds = batch.CallsOf("AddValue");
    ASSERT_EQ(sets.size(), 8u);
    ASSERT_EQ(adds.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(adds[i].key, sets[i].key);
        EXPECT_EQ(adds[i].result, kBatchSaveOk);
    }
    std::string value;
    EXPECT_TRUE(batch.Document().Get("Setting/Buzzer/PulseCommand1Pattern", value));
    EXPECT_EQ(value, "PatternC");
}

// The export reads the whole stored record first: a page never shown exports
// the stored patterns and counts, not its zeroed ones.
TEST_F(PageBatchSave, ExportOfAPageNeverShownUsesTheWholeStoredRecord) {
    Start(MakeRecord({1, 0, 3, 1, 4, 0, 5, 1}));
    EXPECT_EQ(Call(kExportCode), 1);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Setting/Buzzer/Select", "Valid"},
        {"Setting/Buzzer/ErrorCount", "NotSound"},
        {"Setting/Buzzer/AutoCutPattern", "PatternC"},
        {"Setting/Buzzer/AutoCutCount", "OnlyOnce"},
        {"Setting/Buzzer/PulseCommand1Pattern", "PatternD"},
        {"Setting/Buzzer/PulseCommand1Count", "NotSound"},
        {"Setting/Buzzer/PulseCommand2Pattern", "PatternE"},
        {"Setting/Buzzer/PulseCommand2Count", "OnlyOnce"},
    };
    EXPECT_EQ(Written(), expected);
}

// The export refreshes from the data manager over what the shown page holds.
TEST_F(PageBatchSave, ExportRefreshesFromTheDataManager) {
    // The page shows autoCutPattern 1; the data manager then holds 3.
    Start(MakeRecord({1, 1, 1, 1, 1, 1, 2, 1}));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    Store(MakeRecord({1, 1, 3, 1, 1, 1, 2, 1}));
    EXPECT_EQ(Call(kExportCode), 1);
    std::string value;
    EXPECT_TRUE(batch.Document().Get("Setting/Buzzer/AutoCutPattern", value));
    EXPECT_EQ(value, "PatternC");

    // The page holds buzzerSelect 2; the data manager then holds 0: only Select is written.
    batch.Document().Clear();
    batch.ClearCalls();
    Store(MakeRecord({2, 1, 1, 1, 1, 1, 2, 1}));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    Store(MakeRecord({0, 1, 1, 1, 1, 1, 2, 1}));
    EXPECT_EQ(Call(kExportCode), 1);
    const std::vector<std::pair<std::string, std::string>> expected = {{kSelectKey, "Invalid"}};
    EXPECT_EQ(Written(), expected);
}

// A count with no name (0xFFFF) is exported as empty text and restores as 0.
TEST_F(PageBatchSave, UnnamedCodeExportsAsEmptyTextAndRestoresAsZero) {
    Start(MakeRecord({1, 1, 2, 0xFFFF, 1, 1, 2, 1}));
    EXPECT_EQ(Call(kExportCode), 1);
    std::string value = "stale";
    EXPECT_TRUE(batch.Document().Get("Setting/Buzzer/AutoCutCount", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(ReadPrinterSettings(), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{1, 1, 2, 0, 1, 1, 2, 1}));
}

// The store is acquired once for all batch operations and given back once when the page goes.
TEST_F(PageBatchSave, StoreIsAcquiredOnceAndReleasedAtDestruction) {
    Start(MakeRecord({2, 1, 1, 1, 1, 1, 2, 1}));
    EXPECT_EQ(batch.CallsOf("Acquire").size(), 0u) << "nothing is borrowed before a batch operation";
    EXPECT_EQ(Call(kExportCode), 1);
    EXPECT_EQ(Call(kExportOnCode), 1);
    EXPECT_EQ(Call(kImportCode), 1);
    EXPECT_EQ(ReadPrinterSettings(), 1);
    const auto acquires = batch.CallsOf("Acquire");
    ASSERT_EQ(acquires.size(), 1u);
    EXPECT_EQ(acquires[0].mode, 1);
    EXPECT_EQ(batch.CallsOf("Release").size(), 0u);

    EXPECT_EQ(host->Finalize(), 0);
    const auto releases = batch.CallsOf("Release");
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].mode, 1);
    EXPECT_EQ(releases[0].result, kBatchSaveOk);
    EXPECT_EQ(batch.Real().Outstanding(), 0u);
}

// A page that never borrowed a store gives nothing back; neither does one
// whose loan failed, even when the failing host set a pointer all the same
// (the page does not use a store the host did not confirm).
TEST_F(PageBatchSave, NothingIsReleasedWithoutALoan) {
    FillStore({"Valid", "OnlyOnce", "PatternB", "OnlyOnce", "PatternC", "OnlyOnce", "PatternD", "NotSound"});
    for (const Manager manager : {Manager::Recording, Manager::AcquireFails, Manager::AcquireFailsWithStore}) {
        batch.ClearCalls();
        Start(MakeRecord({1, 1, 1, 1, 1, 1, 2, 1}), manager);
        if (manager != Manager::Recording) {
            EXPECT_EQ(ReadPrinterSettings(), kNoStore);
            EXPECT_EQ(Call(kExportCode), 1);
            EXPECT_EQ(batch.CallsOf("Acquire").size(), 2u) << "a failed loan is asked for again";
            EXPECT_TRUE(batch.CallsOf("OpenData").empty());
        }
        EXPECT_EQ(host->Finalize(), 0);
        EXPECT_EQ(batch.CallsOf("Release").size(), 0u);
        host.reset();
        batch.acquireFailure.reset();
        batch.failureHandsStore = false;
    }
}

// Without a store every key takes its default and the restore answers -5000;
// the data manager is not written, and the import still answers 1.
TEST_F(PageBatchSave, RestoreWithoutStoreTakesEveryDefault) {
    for (const Manager manager : {Manager::None, Manager::AcquireFails, Manager::AcquireFailsWithStore}) {
        Start(MakeRecord({1, 0, 5, 0, 5, 0, 5, 0}), manager);
        const uint32_t writes = StoredWrites();
        EXPECT_EQ(ReadPrinterSettings(), kNoStore);
        EXPECT_EQ(FieldsOf(Current()), kDefaultFields);
        EXPECT_EQ(StoredWrites(), writes);

        Current() = MakeRecord({1, 0, 5, 0, 5, 0, 5, 0});
        EXPECT_EQ(Call(kImportCode, 9), 1);
        EXPECT_EQ(FieldsOf(Current()), kDefaultFields);
        EXPECT_EQ(Call(kExportCode), 1) << "an export without a store writes nothing and answers 1";
        EXPECT_TRUE(batch.CallsOf("OpenData").empty());
        host.reset();
        batch.acquireFailure.reset();
        batch.failureHandsStore = false;
    }
}

// Each key falls back on its own; only the last key's lookup decides the
// result, so only a store with PulseCommand2Count has the record written.
TEST_F(PageBatchSave, SingleMissingKeysTakeTheirDefaults) {
    static const struct {
        size_t missing;
        int32_t result;
        Fields fields;
    } cases[] = {
        {0, 1, {0, 0, 3, 0, 4, 0, 5, 0}},  // Select missing: no buzzer, the rest from the store
        {1, 1, {1, 0xFFFF, 3, 0, 4, 0, 5, 0}},
        {2, 1, {1, 0, 1, 0, 4, 0, 5, 0}},
        {4, 1, {1, 0, 3, 0, 1, 0, 5, 0}},
        {6, 1, {1, 0, 3, 0, 4, 0, 2, 0}},
        {7, BatchSaveResult::kNoSuchKey, {1, 0, 3, 0, 4, 0, 5, 1}},
    };
    const std::array<const char*, 8> full = {"Valid",    "NotSound", "PatternC", "NotSound",
                                             "PatternD", "NotSound", "PatternE", "NotSound"};
    for (const auto& c : cases) {
        SCOPED_TRACE(kKeyPaths[c.missing]);
        batch.Document().Clear();
        std::array<const char*, 8> values = full;
        values[c.missing] = nullptr;
        FillStore(values);
        const BuzzerSettingData stored = MakeRecord({2, 1, 2, 1, 2, 1, 2, 1});
        Start(stored);
        EXPECT_EQ(ReadPrinterSettings(), c.result);
        EXPECT_EQ(FieldsOf(Current()), c.fields);
        if (c.result == 1) {
            EXPECT_EQ(FieldsOf(Stored()), c.fields);
        } else {
            EXPECT_EQ(FieldsOf(Stored()), FieldsOf(stored)) << "a failed restore writes nothing";
        }
        host.reset();
    }
}

// Select read back: only the exact "Invalid" makes a Select-only store count as found.
TEST_F(PageBatchSave, SelectOnlyStoreCountsAsFoundOnlyForInvalid) {
    static const struct {
        const char* select;
        int32_t result;
        uint16_t buzzerSelect;
    } cases[] = {
        {"Invalid", 1, 0},
        {"valid", BatchSaveResult::kNoSuchKey, 0},  // found, parses to 0, not the default path
        {"Valid", BatchSaveResult::kNoSuchKey, 1},
        {"Invalid ", BatchSaveResult::kNoSuchKey, 0},
        {"invalid", BatchSaveResult::kNoSuchKey, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        batch.Document().Clear();
        ASSERT_TRUE(batch.Document().Add(kSelectKey, c.select));
        Start(MakeRecord({2, 1, 3, 0, 4, 0, 5, 0}));
        EXPECT_EQ(ReadPrinterSettings(), c.result);
        Fields expected = kDefaultFields;
        expected[0] = c.buzzerSelect;
        EXPECT_EQ(FieldsOf(Current()), expected);
        if (c.result == 1) {
            EXPECT_EQ(FieldsOf(Stored()), expected);
        }
        host.reset();
    }
}

// "valid" in lower case is a found key that names nothing: buzzerSelect 0,
// and the restore succeeds because the other keys are there.
TEST_F(PageBatchSave, LowerCaseValidGivesNoBuzzer) {
    FillStore({"valid", "OnlyOnce", "PatternB", "OnlyOnce", "PatternC", "OnlyOnce", "PatternD", "OnlyOnce"});
    Start(MakeRecord({1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(ReadPrinterSettings(), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{0, 1, 2, 1, 3, 1, 4, 1}));
}

// Texts outside the tables parse to 0; a value that is not text is a
// failed lookup, which takes the default (the host reports it).
TEST_F(PageBatchSave, ValuesOutsideTheTablesBecomeZero) {
    FillStore({"Loud", "Twice", "PatternF", "ContinueSounds", "", "onlyonce", "PatternE ", "1"});
    Start(MakeRecord({1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ReadPrinterSettings(), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{0, 0, 0, 0, 0, 0, 0, 0}));

    host.reset();
    ASSERT_TRUE(batch.Document().LoadText(R"({"Setting": {"Buzzer": {
        "Select": "Valid", "ErrorCount": 1, "AutoCutPattern": "PatternC", "AutoCutCount": "NotSound",
        "PulseCommand1Pattern": "PatternD", "PulseCommand1Count": "NotSound",
        "PulseCommand2Pattern": "PatternE", "PulseCommand2Count": "NotSound"}}})"));
    Start(MakeRecord({1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ReadPrinterSettings(), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{1, 0xFFFF, 3, 0, 4, 0, 5, 0}));
    EXPECT_NE(batch.Real().Store().LastFailure().Message().find("ErrorCount: holds number"), std::string::npos)
        << batch.Real().Store().LastFailure();
}

// The size query of GetValue, answered oddly for the last key (stored
// "NotSound" = 0, default "OnlyOnce" = 1): what the field becomes, what the
// restore answers, and whether the value is read at all.
TEST_F(PageBatchSave, SizeQueryAnswers) {
    static const struct {
        const char* name;
        int32_t queryResult;
        uint32_t requiredSize;
        uint16_t field;
        int32_t result;
        size_t reads;       // GetValue calls for the key
        uint32_t readSize;  // buffer size of the second call
    } cases[] = {
        {"query answers 1", 1, 0, 0, 1, 1, 0},
        {"size 0", kBatchSaveBufferTooSmall, 0, 1, kBatchSaveBufferTooSmall, 1, 0},
        {"size 257", kBatchSaveBufferTooSmall, 257, 0, 1, 1, 0},
        {"size 4 GiB", kBatchSaveBufferTooSmall, 0xFFFFFFFFu, 0, 1, 1, 0},
        {"size 256", kBatchSaveBufferTooSmall, 256, 0, 1, 2, 256},
        {"exact size", kBatchSaveBufferTooSmall, 9, 0, 1, 2, 9},
        {"too small twice", kBatchSaveBufferTooSmall, 5, 1, kBatchSaveBufferTooSmall, 2, 5},
        {"query fails", -7, 0, 1, -7, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        batch.Document().Clear();
        batch.ClearCalls();
        FillStore({"Valid", "OnlyOnce", "PatternB", "OnlyOnce", "PatternC", "OnlyOnce", "PatternD", "NotSound"});
        batch.sizeAnswers = {{kPulse2CountKey, {c.queryResult, c.requiredSize}}};
        Start(MakeRecord({0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(ReadPrinterSettings(), c.result);
        EXPECT_EQ(Current().pulse2Count, c.field);
        EXPECT_EQ(Current().pulse1Pattern, 3) << "the other keys read normally";
        EXPECT_EQ(GetValueCalls(kPulse2CountKey), c.reads);
        if (c.reads == 2) {
            const auto reads = batch.CallsOf("GetValue");
            EXPECT_EQ(reads.back().key, kPulse2CountKey);
            EXPECT_EQ(reads.back().bufferSize, c.readSize);
        }
        host.reset();
    }
}

// A failing OpenData makes every key take its default with that failure as its result.
TEST_F(PageBatchSave, FailingOpenDataTakesDefaults) {
    FillStore({"Valid", "OnlyOnce", "PatternB", "OnlyOnce", "PatternC", "OnlyOnce", "PatternD", "NotSound"});
    batch.openDataFailure = -42;
    Start(MakeRecord({1, 0, 5, 0, 5, 0, 5, 0}));
    EXPECT_EQ(ReadPrinterSettings(), -42);
    EXPECT_EQ(FieldsOf(Current()), kDefaultFields);
    EXPECT_EQ(batch.CallsOf("GetValue").size(), 0u);
}

// Every record the export writes reads back with 1 and gives the same eight fields.
TEST_F(PageBatchSave, EveryExportedRecordReadsBack) {
    static const Fields records[] = {
        {0, 0xFFFF, 1, 1, 1, 1, 2, 1},  // the defaults: only Select is written
        {0, 0, 5, 0, 5, 0, 5, 0},       // no buzzer with other fields: still only Select
        {1, 0, 1, 0, 2, 1, 3, 0},      {1, 0xFFFF, 5, 1, 4, 1, 3, 1}, {2, 1, 2, 0, 3, 0, 4, 1},
    };
    for (const Fields& record : records) {
        batch.Document().Clear();
        Start(MakeRecord(record));
        ASSERT_EQ(Call(kExportCode), 1);
        Store(MakeRecord({2, 1, 2, 1, 2, 1, 2, 0}));  // something else in the data manager
        EXPECT_EQ(ReadPrinterSettings(), 1) << batch.Document().ToText();
        Fields expected = record;
        if (record[0] == 0) expected = kDefaultFields;  // the keys not written take their defaults
        EXPECT_EQ(FieldsOf(Stored()), expected) << batch.Document().ToText();
        host.reset();
    }
}

// The read of the printer settings writes the restored fields into the stored
// record and keeps its header and further words, also for a page never shown.
TEST_F(PageBatchSave, ReadPrinterSettingsKeepsTheRestOfTheStoredRecord) {
    FillStore(
        {"InternalBuzzer", "ContinueSounds", "PatternE", "NotSound", "PatternD", "OnlyOnce", "PatternC", "NotSound"});
    BuzzerSettingData stored = MakeRecord({0, 0, 1, 1, 1, 1, 1, 1});
    const uint16_t further[8] = {9, 8, 7, 6, 5, 4, 3, 0xABCD};
    std::memcpy(stored.furtherWords, further, sizeof further);
    Start(stored);
    const uint32_t writes = StoredWrites();
    EXPECT_EQ(ReadPrinterSettings(), 1);
    EXPECT_EQ(StoredWrites(), writes + 1);
    const BuzzerSettingData written = Stored();
    EXPECT_EQ(FieldsOf(written), (Fields{2, 0xFFFF, 5, 0, 4, 1, 3, 0}));
    EXPECT_EQ(std::memcmp(&written.header, &stored.header, sizeof stored.header), 0);
    EXPECT_EQ(std::memcmp(written.furtherWords, further, sizeof further), 0);
}

// Commit stores only when the gathered page differs from the saved copy.
TEST_F(PageBatchSave, CommitStoresOnlyChanges) {
    Start(MakeRecord({1, 1, 2, 1, 3, 1, 4, 1}));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    const int saved = host->Main().SettingsSavedCount();
    const uint32_t writes = StoredWrites();
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), saved);
    EXPECT_EQ(StoredWrites(), writes);

    // "Disable Buzzer" clicked: the commit stores buzzerSelect 0 and tells the host.
    SendMessageW(host->PageControl(1001), BM_CLICK, 0, 0);
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), saved + 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{0, 1, 2, 1, 3, 1, 4, 1}));
    // Committed once: a second commit finds nothing to store.
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), saved + 1);
}

// An import before any export reads the host's store (not the defaults), and
// the commit that follows stores what was imported; on a hidden page the
// controls give only buzzerSelect.
TEST_F(PageBatchSave, ImportBeforeAnyExportReadsTheStoreAndCommitStoresIt) {
    FillStore({"Valid", "NotSound", "PatternE", "NotSound", "PatternD", "OnlyOnce", "PatternC", "NotSound"});
    Start(MakeRecord({0, 0xFFFF, 1, 1, 1, 1, 2, 1}));
    const int saved = host->Main().SettingsSavedCount();
    EXPECT_EQ(Call(kImportCode, 5), 1);
    EXPECT_EQ(batch.CallsOf("Acquire").size(), 1u);
    EXPECT_EQ(FieldsOf(Current()), (Fields{1, 0, 5, 0, 4, 1, 3, 0}));
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), saved + 1);
    // The hidden page's radio index (0) replaces buzzerSelect; the rest are the imported keys.
    EXPECT_EQ(FieldsOf(Stored()), (Fields{0, 0, 5, 0, 4, 1, 3, 0}));
}

// On a shown page the commit's gather lets every visible box with a
// selection win over the import; a box without a selection keeps the import.
TEST_F(PageBatchSave, ImportThenCommitOnAShownPage) {
    // autoCutPattern 0 has no item: its box shows no selection.
    Start(MakeRecord({1, 1, 0, 1, 2, 1, 3, 1}));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    FillStore({"Invalid", "NotSound", "PatternE", "NotSound", "PatternE", "NotSound", "PatternE", "NotSound"});
    EXPECT_EQ(Call(kImportCode), 1);
    EXPECT_EQ(FieldsOf(Current()), (Fields{0, 0, 5, 0, 5, 0, 5, 0}));
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{1, 1, 5, 1, 2, 1, 3, 1}));
}

// A page that was shown and left again is hidden, though its boxes keep
// their selections and their own visible style: the commit's gather looks at
// visibility through every window above the box, so only buzzerSelect comes
// from the controls and the rest is the import.
TEST_F(PageBatchSave, ImportThenCommitOnAPageLeftAgain) {
    Start(MakeRecord({1, 1, 2, 1, 3, 1, 4, 1}));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    HWND box = host->PageControl(1018);
    ASSERT_NE(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
    ASSERT_TRUE(GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE);
    ASSERT_FALSE(IsWindowVisible(box));
    FillStore({"Valid", "NotSound", "PatternE", "NotSound", "PatternD", "NotSound", "PatternC", "NotSound"});
    EXPECT_EQ(Call(kImportCode), 1);
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(FieldsOf(Stored()), (Fields{1, 0, 5, 0, 4, 0, 3, 0}));
}

// Code 49 reloads the page from the data manager.
TEST_F(PageBatchSave, ReloadAfterImportDropsTheImport) {
    FillStore({"Valid", "NotSound", "PatternE", "NotSound", "PatternD", "OnlyOnce", "PatternC", "NotSound"});
    const Fields stored = {1, 1, 2, 1, 3, 1, 4, 1};
    Start(MakeRecord(stored));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_EQ(Call(kImportCode), 1);
    EXPECT_EQ(Call(49), 1);
    EXPECT_EQ(FieldsOf(Current()), stored);
    const int saved = host->Main().SettingsSavedCount();
    EXPECT_EQ(Call(kCommitCode), 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), saved);
}

}  // namespace
