// The page base's helpers that need no page: the warning box and the
// selection of a combo item by its data. Built from their source with the
// platform alone (see CMakeLists.txt) and called directly on real controls.
#include <gtest/gtest.h>

#include "formview/CCommonFormView.h"
#include "host/hostkit/MainWindow.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

TEST(ShowWarningTest, NullTextShowsNothingAndAnswersTwo) {
    MessageBoxRecorder boxes;
    MainWindow main;
    EXPECT_EQ(CCommonFormView::ShowWarning(main.Handle(), nullptr), 2);
    EXPECT_EQ(CCommonFormView::ShowWarning(nullptr, nullptr), 2);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ShowWarningTest, ShowsAWarningWithTheUtilityCaptionAndAnswersTheBox) {
    MessageBoxRecorder boxes;
    MainWindow main;
    static const struct {
        bool owned;
        int answer;
    } cases[] = {{true, IDOK}, {false, IDOK}, {true, IDCANCEL}};
    for (const auto& c : cases) {
        boxes.Clear();
        boxes.SetAnswer(c.answer);
        HWND owner = c.owned ? main.Handle() : nullptr;
        EXPECT_EQ(CCommonFormView::ShowWarning(owner, u"Printer offline."), c.answer);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, owner);
        EXPECT_EQ(shown[0].text, u"Printer offline.");
        EXPECT_EQ(shown[0].caption, u"Larkspur Utility");
        EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    }
}

class SelectComboItemByDataTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        RECT rect{10, 10, 110, 200};
        ASSERT_TRUE(
            combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, rect, CWnd::FromHandle(main.Handle()), 1009));
        const DWORD_PTR data[] = {0, 1, 0xFFFF, 1, static_cast<DWORD_PTR>(-1)};
        for (DWORD_PTR value : data) {
            const int index = combo.AddString(u"item");
            ASSERT_NE(index, CB_ERR);
            combo.SetItemData(index, value);
        }
    }
    void TearDown() override {
        combo.DestroyWindow();
        LeakCheckedTest::TearDown();
    }

    MainWindow main;
    CComboBox combo;
};

TEST_F(SelectComboItemByDataTest, SelectsTheFirstItemWithTheData) {
    static const struct {
        uint32_t value;
        int index;
    } cases[] = {
        {0, 0},           {1, 1},  // the first of the two items with data 1
        {0xFFFF, 2},               // a 16-bit code widened without sign
        {0xFFFFFFFFu, 4}, {7, -1}, {2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        combo.SetCurSel(3);  // a selection from before must not survive a miss
        EXPECT_EQ(CCommonFormView::SelectComboItemByData(&combo, c.value), c.index);
        EXPECT_EQ(combo.GetCurSel(), c.index == -1 ? CB_ERR : c.index);
    }
}

TEST_F(SelectComboItemByDataTest, EmptyOrMissingBoxSelectsNothing) {
    combo.ResetContent();
    EXPECT_EQ(CCommonFormView::SelectComboItemByData(&combo, 0), -1);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(CCommonFormView::SelectComboItemByData(nullptr, 0), -1);
}

}  // namespace
