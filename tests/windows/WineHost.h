// The host of the Windows suites: the assembled reference host (its real
// main window, container and modal progress dialog on the system's user32,
// the in-process printer simulator, the data manager in memory), with the
// plug-in module loaded by path through LoadLibraryW and its exports resolved
// by name, message boxes answered by the recorder's hook, and the plug-in's
// waits on the test's virtual clock. The test thread is the host's
// user-interface thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/winhost/VirtualClock.h"

namespace windows_test {

using winhost::VirtualClock;

inline constexpr uint32_t kBuzzerType = 0x1000A;
inline constexpr int kRadioDisable = 1001;
inline constexpr int kRadioOption = 1002;
inline constexpr int kRadioInternal = 1016;
inline constexpr int kGroupBox = 1003;
inline constexpr int kErrorCount = 1014;
inline constexpr int kAutoCutCount = 1008;
inline constexpr int kAutoCutPattern = 1018;
inline constexpr int kPulse1Count = 1009;
inline constexpr int kPulse1Pattern = 1019;
inline constexpr int kPulse2Count = 1010;
inline constexpr int kPulse2Pattern = 1020;
inline constexpr int kTestPattern = 1028;
inline constexpr int kPlayButton = 1029;
inline constexpr int kSetButton = 1015;

inline const std::u16string kSetFailed = u"Failed to change settings.";
inline const std::u16string kCommError = u"Communication error.";
inline const std::u16string kCaption = u"Larkspur Utility";

// The eight words of a record (bytes 32-47), in record order.
using Words = std::array<uint16_t, 8>;
inline constexpr Words kDefaultWords = {0, 0xFFFF, 1, 1, 1, 1, 2, 1};
// What EditSettings makes of the default record.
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

inline std::u16string PluginPath() { return platform::Utf8ToUtf16(PLUGIN_MODULE_PATH); }

inline std::u16string TextOf(HWND window) {
    char16_t buffer[256] = {};
    const int length = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, length > 0 ? length : 0);
}

inline std::u16string ClassOf(HWND window) {
    char16_t buffer[64] = {};
    const int length = GetClassNameW(window, buffer, 64);
    return std::u16string(buffer, length > 0 ? length : 0);
}

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::u16string& Path() const { return path; }
    void Write(const std::u16string& name, const std::string& bytes) const;

private:
    std::u16string path;
};

class WineHostTest : public ::testing::Test {
protected:
    void TearDown() override {
        clock.reset();
        host.reset();
    }

    // Builds the host with the plug-in loaded by path, initialises it, puts
    // the default record into the data manager and (unless told otherwise)
    // shows the page. The virtual clock starts once the engine is loaded.
    void Start(HostOptions options = {}, bool show = true);

    HWND Control(int id) const { return host->PageControl(id); }
    const PluginExportTable& Exports() const { return host->Plugin()->Exports(); }
    PrinterSimulator& Printer() { return host->Printer(); }
    ProgressWindow& Progress() { return host->Progress(); }
    MessageBoxRecorder& Boxes() { return host->MessageBoxes(); }
    HostPrinterPort& Port() { return *static_cast<HostPrinterPort*>(host->Port()); }
    std::vector<uint8_t> Stored() const { return host->DataManager().Data(kBuzzerType); }

    void Configure(const std::string& setting) {
        HostResult configured = Port().Configure(setting);
        ASSERT_TRUE(configured) << setting << ": " << configured;
    }

    // The first item of a combo box that carries `data`, chosen as a user
    // would: CB_SETCURSEL, then the box's selection-change notification.
    void SelectByData(int id, DWORD_PTR data);
    // "Option Buzzer", errors once, pattern C on the automatic cut, drawer 2
    // silent: kEditedWords.
    void EditSettings();
    // The command of the (hidden) "Set" button, sent to the page as the host
    // does; returns once the whole flow is over.
    void ClickSet();
    // FORMVIEWDLL_ChangeMenuState(1); answers the UWM_SETTINGS_SAVED it caused.
    int LeavePage();
    std::vector<std::u16string> BoxTexts() const;

    std::unique_ptr<Host> host;
    std::unique_ptr<VirtualClock> clock;
    HWND page = nullptr;
};

}  // namespace windows_test
