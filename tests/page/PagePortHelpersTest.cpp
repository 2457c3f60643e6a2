// The page base's printer-port helpers as a "Set" uses them after the
// printer's restart: the ready wait's ceiling on the tick count, and the
// communication error of a failed reconnect.
#include "tests/page/PageFixture.h"

#include "engine/PrinterSimulator.h"

namespace {

class PagePortHelpersTest : public PageTest {
protected:
    void ClickSet() {
        SendMessageW(host->PageWindow(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SET, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(IDC_BUTTON_SET)));
    }
    void Configure(const char* setting) {
        std::string error;
        ASSERT_TRUE(host->Printer().Configure(setting, &error)) << error;
    }
};

// A printer that stays not ready is given 60 s measured on the unsigned tick
// count, also when the 32-bit count wraps during the wait.
TEST_F(PagePortHelpersTest, ReadyWaitLastsSixtySecondsAcrossATickWrap) {
    static const struct {
        const char* what;
        uint64_t startTick;
    } cases[] = {
        {"no wrap", 100000},
        {"wraps 20 s into the wait", 0x100000000ull - 25000},
        {"wraps at the first poll", 0x100000000ull - 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::UseVirtualClock(c.startTick);
        const BuzzerSettingData record = MakeRecord(1, 1, 1, 1, 1, 1, 2, 1);
        StartShowing(record);
        Choose(IDC_COMBO_ERROR_COUNT, 0xFFFF);
        Configure("ready-ms=100000");
        const uint64_t slept = platform::VirtualSleptMs();
        ClickSet();
        // The first restart wait (10 x 500 ms), the printer is back at the
        // first probe, then 300 status polls of 200 ms.
        EXPECT_EQ(platform::VirtualSleptMs() - slept, 5000u + 60000u);
        const auto boxes = host->MessageBoxes().Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"Failed to change settings.");
        EXPECT_EQ(StoredRecord().errorCount, 1) << "nothing is stored after a failed Set";
        host.reset();
    }
}

// Ten refused opens after the restart: message 5 of the application texts,
// owned by the page's parent window, and nothing more.
TEST_F(PagePortHelpersTest, FailedReconnectShowsTheApplicationsCommunicationError) {
    TempLanguageDir dir;
    dir.CopyShipped("0409.DAT");
    dir.Write("0407.DAT",
              "[QUORL_APP_MSG]\n"
              "MSG_5=Keine Verbindung zum Drucker.\n");
    static const struct {
        uint32_t languageId;
        const char16_t* text;
    } cases[] = {
        {0x0409, u"Communication error."},
        {0x0407, u"Keine Verbindung zum Drucker."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        HostOptions options;
        options.languageDir = dir.Path();
        options.languageId = c.languageId;
        StartShowing(MakeRecord(1, 1, 1, 1, 1, 1, 2, 1), options);
        host->MessageBoxes().Clear();
        Configure("open-fail=10");
        ClickSet();
        const auto boxes = host->MessageBoxes().Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, u"Larkspur Utility");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(boxes[0].owner, host->Container().Handle());
        host.reset();
    }
}

// A "Set" whose printer never came back leaves the port closed; the host
// opens it again when the next "Set" asks for the printer's state, so that
// one succeeds once the printer is back.
TEST_F(PagePortHelpersTest, SetAfterAPrinterThatDidNotComeBackSucceeds) {
    StartShowing(MakeRecord(1, 1, 1, 1, 1, 1, 2, 1));
    Choose(IDC_COMBO_ERROR_COUNT, 0xFFFF);
    Configure("restart=never");
    ClickSet();
    ASSERT_EQ(host->MessageBoxes().Count(), 1u);
    EXPECT_EQ(host->MessageBoxes().Boxes()[0].text, u"Failed to change settings.");
    EXPECT_EQ(StoredRecord().errorCount, 1);

    Configure("restart=normal");
    host->MessageBoxes().Clear();
    ClickSet();
    EXPECT_EQ(host->MessageBoxes().Count(), 0u);
    EXPECT_EQ(StoredRecord().errorCount, 0xFFFF);
    EXPECT_EQ(Page()->IsSettingChanged(), 0);
}

}  // namespace
