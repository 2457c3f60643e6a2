// The test host of the "Set" and "Play" suites: the assembled reference host
// (real platform, the plug-in module loaded by path, the engine module it
// loads by ordinal, the in-process printer simulator, the host's progress
// dialog), on the virtual clock. The test thread is the host's user-interface
// thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32.h"

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "plugin/HostContext.h"
#include "tests/support/HostTest.h"
#include "tests/worker/BoundedWait.h"

namespace worker_test {

inline constexpr uint32_t kBuzzerType = 0x1000A;
inline constexpr int kSetButton = 1015;
inline constexpr int kPlayButton = 1029;
inline constexpr int kRadioDisable = 1001;
inline constexpr int kRadioOption = 1002;
inline constexpr int kErrorCount = 1014;
inline constexpr int kAutoCutPattern = 1018;
inline constexpr int kPulse2Count = 1010;
inline constexpr int kTestPattern = 1028;

inline const std::u16string kSetFailed = u"Failed to change settings.";
inline const std::u16string kNoPrinter = u"Cannot communicate with the printer.";
inline const std::u16string kCommError = u"Communication error.";
inline const std::u16string kCaption = u"Larkspur Utility";

// The eight words of a record (bytes 32-47), in record order.
using Words = std::array<uint16_t, 8>;

// The factory record the plug-in supplies, and the one the standard edit of
// EditSettings makes of it.
inline constexpr Words kDefaultWords = {0, 0xFFFF, 1, 1, 1, 1, 2, 1};
inline constexpr Words kEditedWords = {1, 1, 3, 1, 1, 1, 2, 0};

inline Words WordsOf(const std::vector<uint8_t>& record) {
    Words words{};
    if (record.size() >= 48) std::memcpy(words.data(), record.data() + 32, 16);
    return words;
}

inline Words WordsOf(const PrinterSimulator::Settings& settings) {
    Words words{};
    std::memcpy(words.data(), settings.data(), 16);
    return words;
}

// From first to last inclusive.
inline std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> v;
    for (int32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

inline std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Whether some thread other than the caller can take the lock now.
inline bool LockFreeForOthers(CRITICAL_SECTION& lock) {
    bool taken = false;
    std::thread other([&] {
        taken = TryEnterCriticalSection(&lock) != FALSE;
        if (taken) LeaveCriticalSection(&lock);
    });
    other.join();
    return taken;
}

class WorkerHostTest : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        platform::ClearFaults();
    }

    void TearDown() override {
        runs.reset();
        HostTest::TearDown();
        platform::ClearFaults();
    }

    // Builds the host, puts the default record into its data manager, and
    // shows the page (which loads the record into the controls). Every run
    // of the host's progress dialog is bounded (BoundedProgressRuns).
    void Start(HostOptions options = {}) {
        runs.reset();
        ASSERT_NO_FATAL_FAILURE(BuildHost(std::move(options)));
        runs = std::make_unique<BoundedProgressRuns>(host->Main(), host->Progress());
        ASSERT_EQ(host->Initialize(), 0);
        ASSERT_EQ(host->Plugin()->Exports().SetDefaltDataToPluginDataMgr(kBuzzerType), 0);
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        page = host->PageWindow();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(WordsOf(Stored()), kDefaultWords);
    }

    HWND Control(int id) const { return host->PageControl(id); }
    PrinterSimulator& Printer() { return host->Printer(); }
    ProgressWindow& Progress() { return host->Progress(); }
    MessageBoxRecorder& Boxes() { return host->MessageBoxes(); }
    std::vector<uint8_t> Stored() { return host->DataManager().Data(kBuzzerType); }

    HostPrinterPort& Port() { return *static_cast<HostPrinterPort*>(host->Port()); }

    // A fault or timing of the printer, through the host's port so that the
    // port's own view (its `available` word) follows it.
    void Configure(const std::string& setting) {
        HostResult configured = Port().Configure(setting);
        ASSERT_TRUE(configured) << setting << ": " << configured;
    }

    // Chooses, as a user would, the first item of a combo box carrying `data`.
    void SelectByData(int id, DWORD_PTR data) {
        HWND combo = Control(id);
        ASSERT_NE(combo, nullptr) << id;
        LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<DWORD_PTR>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == data) {
                if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != i) {
                    ASSERT_TRUE(platform::SelectComboItemAsUser(combo, static_cast<int>(i)));
                }
                return;
            }
        }
        FAIL() << "no item with data " << data << " in " << id;
    }

    // The edit every write test makes: "Option Buzzer", errors once, pattern C
    // on the automatic cut, drawer 2 silent (kEditedWords).
    void EditSettings() {
        ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
        SelectByData(kErrorCount, 1);
        SelectByData(kAutoCutPattern, 3);
        SelectByData(kPulse2Count, 0);
    }

    // What the host does to run "Set": the command of the (hidden) button,
    // sent to the page. Returns once the whole flow is over.
    void ClickSet() {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSetButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(kSetButton)));
    }

    void ClickPlay() { ASSERT_TRUE(platform::ClickButton(Control(kPlayButton))); }

    // Leaves the page as the host does when switching away; answers how many
    // UWM_SETTINGS_SAVED that caused (1 when the saved copy differed).
    int LeavePage() {
        int before = host->Main().SettingsSavedCount();
        EXPECT_EQ(host->ChangeMenuState(1), 0);
        return host->Main().SettingsSavedCount() - before;
    }

    std::vector<std::u16string> BoxTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& box : host->MessageBoxes().Boxes()) texts.push_back(box.text);
        return texts;
    }

    HWND page = nullptr;
    std::unique_ptr<BoundedProgressRuns> runs;
};

// Progress of the default restart wait: ten reports 500 ms apart from 40.
inline std::vector<int32_t> DefaultFirstWait() { return Range(40, 49); }
// Ten failed polls of the default restart timing.
inline std::vector<int32_t> DefaultFailedPolls() { return Range(50, 59); }
// The reports after each of 30 failed reads (80 + 20 (i + 1) / 30).
inline const std::vector<int32_t> kThirtyFailedReads = {80, 81, 82, 82, 83, 84, 84, 85, 86, 86, 87, 88, 88, 89, 90,
                                                        90, 91, 92, 92, 93, 94, 94, 95, 96, 96, 97, 98, 98, 99, 100};

}  // namespace worker_test
