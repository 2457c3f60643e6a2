// PageHostTest: the fixture of the suites that drive the buzzer page in the
// assembled reference host, on both builds: here on our platform layer (the
// worker suites), on the system's user32 under Wine (the Windows suites).
// On top of HostTest, so every such test is leak-checked: a window, handle or
// thread that outlives the host fails it. The test thread is the host's
// user-interface thread.
//
// With it, what the tests say about the page is written once: its controls
// (the template's identifiers of resources/BuzzerPageIds.h), the English
// texts a user reads, the eight words of the record and the edit the write
// tests make.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32.h"

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "resources/BuzzerPageIds.h"
#include "tests/support/HostTest.h"

namespace testsupport {

// The page's vocabulary for tests.
namespace page {

// The type of the buzzer record in the host's data manager, as a host names it.
inline constexpr uint32_t kBuzzerType = 0x1000A;

inline constexpr int kRadioDisable = IDC_RADIO_DISABLE_BUZZER;
inline constexpr int kRadioOption = IDC_RADIO_OPTION_BUZZER;
inline constexpr int kRadioInternal = IDC_RADIO_INTERNAL_BUZZER;
inline constexpr int kGroupBox = IDC_GROUP_EVENTS;
inline constexpr int kErrorCount = IDC_COMBO_ERROR_COUNT;
inline constexpr int kAutoCutCount = IDC_COMBO_AUTOCUT_COUNT;
inline constexpr int kAutoCutPattern = IDC_COMBO_AUTOCUT_PATTERN;
inline constexpr int kPulse1Count = IDC_COMBO_PULSE1_COUNT;
inline constexpr int kPulse1Pattern = IDC_COMBO_PULSE1_PATTERN;
inline constexpr int kPulse2Count = IDC_COMBO_PULSE2_COUNT;
inline constexpr int kPulse2Pattern = IDC_COMBO_PULSE2_PATTERN;
inline constexpr int kTestPattern = IDC_COMBO_TEST_PATTERN;
inline constexpr int kPlayButton = IDC_BUTTON_PLAY;
inline constexpr int kSetButton = IDC_BUTTON_SET;

// The English texts as the user reads them, written out rather than taken
// from the language file the tests check.
inline const std::u16string kSetFailed = u"Failed to change settings.";
inline const std::u16string kNoPrinter = u"Cannot communicate with the printer.";
inline const std::u16string kCommError = u"Communication error.";
inline const std::u16string kCaption = u"Larkspur Utility";

// The eight words of a record (bytes 32-47), in record order.
using Words = std::array<uint16_t, 8>;

// The factory record the plug-in supplies, and what EditSettings makes of it.
inline constexpr Words kDefaultWords = {0, 0xFFFF, 1, 1, 1, 1, 2, 1};
inline constexpr Words kEditedWords = {1, 1, 3, 1, 1, 1, 2, 0};

// The words of a stored record (zeros when it is shorter than 48 bytes), or
// of what the printer holds.
Words WordsOf(const std::vector<uint8_t>& record);
Words WordsOf(const PrinterSimulator::Settings& settings);

// From first to last inclusive.
std::vector<int32_t> Range(int32_t first, int32_t last);
// The parts one after the other.
std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts);

}  // namespace page

class PageHostTest : public HostTest {
protected:
    void TearDown() override;

    // Builds the host with the plug-in loaded, initialises it, puts the
    // default record into the data manager and (unless told otherwise) shows
    // the page, which loads the record into the controls.
    void Start(HostOptions options = {}, bool show = true);
    // Run by Start once the host is built, and once the plug-in is initialised
    // (its engine loaded): where a suite bounds the progress dialog's runs or
    // puts the plug-in's waits on its clock. A fatal failure stops Start.
    virtual void HostBuilt() {}
    virtual void PluginInitialized() {}

    HWND Control(int id) const { return host->PageControl(id); }
    const PluginExportTable& Exports() const { return host->Plugin()->Exports(); }
    PrinterSimulator& Printer() { return host->Printer(); }
    ProgressWindow& Progress() { return host->Progress(); }
    MessageBoxRecorder& Boxes() { return host->MessageBoxes(); }
    HostPrinterPort& Port() { return *static_cast<HostPrinterPort*>(host->Port()); }
    std::vector<uint8_t> Stored() const { return host->DataManager().Data(page::kBuzzerType); }

    // A fault or timing of the printer, through the host's port so that the
    // port's own view (its `available` word) follows it.
    void Configure(const std::string& setting);
    // Chooses, as a user would, the first item of a combo box carrying `data`:
    // CB_SETCURSEL, then the box's selection-change notification.
    void SelectByData(int id, DWORD_PTR data);
    // The edit every write test makes: "Option Buzzer", errors once, pattern C
    // on the automatic cut, drawer 2 silent (kEditedWords).
    void EditSettings();
    // What the host does to run "Set": the command of the (hidden) button,
    // sent to the page. Returns once the whole flow is over.
    void ClickSet();
    // A user's click on "Play".
    void ClickPlay();
    // Leaves the page as the host does when switching away
    // (FORMVIEWDLL_ChangeMenuState(1)); answers how many UWM_SETTINGS_SAVED
    // that caused (1 when the saved copy differed).
    int LeavePage();
    // The texts of the message boxes shown so far, in order.
    std::vector<std::u16string> BoxTexts() const;

    HWND page = nullptr;
};

}  // namespace testsupport
