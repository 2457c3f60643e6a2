// How the page lives and dies with its windows: the window id and parent,
// finalising, a container destroyed before finalising, and the radio items.
#include "tests/page/PageFixture.h"

namespace {

class PageLifetimeTest : public PageTest {};

TEST_F(PageLifetimeTest, PageWindowIsChildTenOfTheContainer) {
    Start();
    HWND page = host->PageWindow();
    EXPECT_EQ(GetDlgCtrlID(page), 10);
    EXPECT_EQ(GetParent(page), host->Container().Handle());
    EXPECT_EQ(Page()->windowId, 10);
    EXPECT_EQ(Page()->hostContext, &host->Context());
}

// Data exchange binds every control member to its control, so messages the
// page's controls reflect reach the members' maps.
TEST_F(PageLifetimeTest, EveryControlMemberIsBoundToItsControl) {
    Start();
    CBUZZERSTGView* page = Page();
    const struct {
        int id;
        CWnd* member;
    } bindings[] = {
        {1001, &page->radioDisableBuzzer},  {1002, &page->radioOptionBuzzer},
        {1016, &page->radioInternalBuzzer}, {1006, &page->labelPulse1},
        {1009, &page->comboPulse1Count},    {1007, &page->labelPulse2},
        {1010, &page->comboPulse2Count},    {1004, &page->labelError},
        {1014, &page->comboErrorCount},     {1017, &page->comboErrorPattern},
        {1005, &page->labelAutoCut},        {1008, &page->comboAutoCutCount},
        {1018, &page->comboAutoCutPattern}, {1021, &page->labelPaperEnd},
        {1022, &page->comboPaperEndCount},  {1023, &page->comboPaperEndPattern},
        {1024, &page->labelPowerOn},        {1025, &page->comboPowerOnCount},
        {1026, &page->comboPowerOnPattern}, {1019, &page->comboPulse1Pattern},
        {1020, &page->comboPulse2Pattern},  {1027, &page->labelBuzzerTest},
        {1028, &page->comboTestPattern},    {1029, &page->buttonPlay},
        {1015, &page->buttonSet},
    };
    for (const auto& binding : bindings) {
        EXPECT_EQ(binding.member->GetSafeHwnd(), Control(binding.id)) << "control " << binding.id;
        EXPECT_EQ(CWnd::FromHandlePermanent(Control(binding.id)), binding.member) << "control " << binding.id;
    }
    // The group box has no member of its own.
    EXPECT_EQ(CWnd::FromHandlePermanent(Control(1003)), nullptr);
}

// Finalising destroys the page window and the page with it.
TEST_F(PageLifetimeTest, FinalizeDestroysThePage) {
    const size_t windowsBefore = platform::LiveWindowCount();
    Start();
    ASSERT_GT(platform::LiveWindowCount(), windowsBefore);
    StoreRecord(MakeRecord(1, 1, 1, 1, 1, 1, 1, 1));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(host->PageWindow(), nullptr);
    EXPECT_EQ(host->Plugin()->Exports().GetActiveView(), nullptr);
}

// The host tears its container down before finalising: the page is deleted
// with its window and leaves the controller's list, so no export reaches it.
TEST_F(PageLifetimeTest, PageDestroyedBeforeFinalizeLeavesTheController) {
    Start();
    StoreRecord(MakeRecord(1, 1, 1, 1, 1, 1, 1, 1));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    ASSERT_NE(host->Plugin()->Exports().GetActiveView(), nullptr);

    host->Container().Destroy();
    ASSERT_EQ(host->PageWindow(), nullptr);

    const PluginExportTable& exports = host->Plugin()->Exports();
    EXPECT_EQ(exports.GetActiveView(), nullptr);
    EXPECT_EQ(exports.ChangeMenuState(1), -1);
    EXPECT_EQ(exports.ChangeMenuState(2), -1);
    EXPECT_EQ(exports.ChangeMenuState(3), -1);
    EXPECT_EQ(exports.ReadPrinterSettings(), 1);
    EXPECT_EQ(exports.CheckMenuState(), 0);
    EXPECT_EQ(exports.CallFunction(49, 0), -9995);
    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 0);
}

// The radio items answer the reflected colour request with no brush, so the
// page colours them as it colours any other button-class static control (the
// group box), and no drawing object is made.
TEST_F(PageLifetimeTest, RadioItemsAreColouredByTheParent) {
    StartShowing(MakeRecord(1, 1, 1, 1, 1, 1, 1, 1));
    // The first request may make the system's default brush; count after it.
    const HBRUSH groupBox = platform::RequestControlColor(Control(1003));
    const size_t handlesBefore = platform::LiveHandleCount();
    for (int id : {1001, 1002, 1016}) EXPECT_EQ(platform::RequestControlColor(Control(id)), groupBox) << id;
    EXPECT_EQ(platform::LiveHandleCount(), handlesBefore);
    EXPECT_EQ(Page()->radioDisableBuzzer.brush.GetSafeHandle(), nullptr);
}

// The radio buttons act as one group through DDX_Radio: a click moves the
// radio index, and the internal buzzer's hidden button is part of the group.
TEST_F(PageLifetimeTest, RadioIndexFollowsClicks) {
    StartShowing(MakeRecord(0, 1, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(Page()->radioIndex, 0);
    Click(1002);
    EXPECT_EQ(Page()->radioIndex, 1);
    EXPECT_FALSE(Checked(1001));
    Click(1001);
    EXPECT_EQ(Page()->radioIndex, 0);
    EXPECT_FALSE(Checked(1002));
}

}  // namespace
