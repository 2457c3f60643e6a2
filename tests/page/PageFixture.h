// The fixture of the page tests: a fresh reference host per test (real
// windows, the real plug-in module and engine, the in-process printer
// simulator, the shipped language files unless a test brings its own), under
// the virtual clock. Helpers play the user on the page's controls and read
// the host's data manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buzzer/BuzzerSettingData.h"
#include "buzzer/CBUZZERSTGView.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "plugin/HostContext.h"
#include "tests/support/HostTest.h"
#include "tests/support/TempFolder.h"

// A record with every named field given; the further words carry a pattern
// so that a test sees whether they survive.
inline BuzzerSettingData MakeRecord(uint16_t buzzerSelect, uint16_t errorCount, uint16_t autoCutPattern,
                                    uint16_t autoCutCount, uint16_t pulse1Pattern, uint16_t pulse1Count,
                                    uint16_t pulse2Pattern, uint16_t pulse2Count) {
    BuzzerSettingData record{};
    record.header.signature = kPluginDataSignature;
    record.header.dataType = PluginDataTypes::kBuzzerSettings;
    record.header.version = kPluginDataVersion;
    record.header.dataSize = kBuzzerSettingDataSize;
    record.buzzerSelect = buzzerSelect;
    record.errorCount = errorCount;
    record.autoCutPattern = autoCutPattern;
    record.autoCutCount = autoCutCount;
    record.pulse1Pattern = pulse1Pattern;
    record.pulse1Count = pulse1Count;
    record.pulse2Pattern = pulse2Pattern;
    record.pulse2Count = pulse2Count;
    for (int i = 0; i < 8; ++i) record.furtherWords[i] = static_cast<uint16_t>(0xA100 + i);
    return record;
}

// A directory of language files made for one test, removed afterwards.
class TempLanguageDir {
public:
    // Writes FILE (e.g. "0409.DAT") as UTF-8 text.
    void Write(const std::string& file, const std::string& text) const { folder.Write(file, text); }
    // Copies a shipped language file in.
    void CopyShipped(const std::string& file) const {
        const std::filesystem::path from =
            std::filesystem::path(platform::Utf16ToUtf8(Host::DefaultLanguageDirectory())) / file;
        std::filesystem::copy_file(from, folder.File(file), std::filesystem::copy_options::overwrite_existing);
    }
    std::u16string Path() const { return folder.Path16(); }

private:
    testsupport::TempFolder folder{"page-lang"};
};

class PageTest : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        platform::FlushProfileCache();
    }

    // Builds the host, loads the plug-in and initialises it; the page then
    // exists hidden in the container.
    void Start(HostOptions options = {}) {
        ASSERT_NO_FATAL_FAILURE(BuildHost(std::move(options)));
        ASSERT_EQ(host->Initialize(), 0);
        ASSERT_NE(host->PageWindow(), nullptr);
    }

    // Starts with `record` in the data manager and shows the page.
    void StartShowing(const BuzzerSettingData& record, HostOptions options = {}) {
        Start(std::move(options));
        StoreRecord(record);
        ASSERT_EQ(host->ChangeMenuState(2), 1);
    }

    CBUZZERSTGView* Page() const {
        return static_cast<CBUZZERSTGView*>(static_cast<CCommonFormView*>(host->Plugin()->Exports().GetActiveView()));
    }

    // The data manager's entry for the buzzer record, as bytes.
    void StoreRecord(const BuzzerSettingData& record) {
        PluginDataManager& data = host->DataManager();
        const int32_t index = data.FindIndex(PluginDataTypes::kBuzzerSettings);
        ASSERT_GE(index, 0);
        std::vector<uint8_t> bytes(sizeof(record));
        std::memcpy(bytes.data(), &record, sizeof(record));
        data.Stream(index)->SetBytes(bytes);
        data.Entry(index)->dataSize = sizeof(record);
    }

    BuzzerSettingData StoredRecord() const {
        BuzzerSettingData record{};
        const std::vector<uint8_t> bytes = host->DataManager().Data(PluginDataTypes::kBuzzerSettings);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof(record)));
        return record;
    }

    uint32_t StoreWrites() const {
        const int32_t index = host->DataManager().FindIndex(PluginDataTypes::kBuzzerSettings);
        return host->DataManager().Stream(index)->WriteCount();
    }

    HWND Control(int id) const { return host->PageControl(id); }
    bool Visible(int id) const { return IsWindowVisible(Control(id)) != FALSE; }
    bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
    bool Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    int ItemCount(int id) const { return static_cast<int>(SendMessageW(Control(id), CB_GETCOUNT, 0, 0)); }
    int Selection(int id) const { return static_cast<int>(SendMessageW(Control(id), CB_GETCURSEL, 0, 0)); }
    uint32_t ItemData(int id, int index) const {
        return static_cast<uint32_t>(SendMessageW(Control(id), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    // Item data of the selection, or -1 as unsigned when there is none.
    int64_t SelectedData(int id) const {
        const int selection = Selection(id);
        return selection == CB_ERR ? -1 : static_cast<int64_t>(ItemData(id, selection));
    }
    int IndexOfData(int id, uint32_t data) const {
        for (int i = 0; i < ItemCount(id); ++i)
            if (ItemData(id, i) == data) return i;
        return -1;
    }

    // The user's actions.
    void Click(int id) { ASSERT_TRUE(platform::ClickButton(Control(id))) << "control " << id; }
    void Choose(int id, uint32_t data) {
        const int index = IndexOfData(id, data);
        ASSERT_GE(index, 0) << "control " << id << " has no item with data " << data;
        ASSERT_TRUE(platform::SelectComboItemAsUser(Control(id), index));
    }
};

// The rows the page shows for "Option Buzzer" and hides for "Disable Buzzer".
inline constexpr int kEventRowControls[] = {1003, 1004, 1005, 1006, 1007, 1027, 1014, 1008,
                                            1009, 1010, 1018, 1019, 1020, 1028, 1029};
// Hidden in the template; the page never shows them.
inline constexpr int kNeverShownControls[] = {1017, 1021, 1022, 1023, 1024, 1025, 1026};
// The boxes the language texts fill.
inline constexpr int kFilledCombos[] = {1009, 1010, 1014, 1008, 1018, 1019, 1020, 1028};
