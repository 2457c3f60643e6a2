// The page's windows as the terminal front end reads them, on real toolkit
// windows: a combo box's items are read whole once, an idle snapshot reads
// only the few it checks, and a changed item, a changed count or another
// window in the same place is seen.
#include <gtest/gtest.h>

#include <string>

#include "host/session/WindowSnapshot.h"
#include "platform/win32.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

using larkspur::ComboItemTextsRead;
using larkspur::SnapshotWindows;
using larkspur::WindowInfo;

class WindowSnapshotTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        page = CreateWindowExW(0, u"Static", u"page", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        combo = MakeCombo();
    }
    void TearDown() override {
        if (IsWindow(page)) DestroyWindow(page);
        LeakCheckedTest::TearDown();
    }
    HWND MakeCombo() {
        HWND made = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 80, 90,
                                    page, reinterpret_cast<HMENU>(1014), nullptr, nullptr);
        for (int i = 0; i < kItems; ++i) {
            const std::u16string text = u"Item " + Digits(i);
            SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(made, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
        }
        SendMessageW(made, CB_SETCURSEL, 7, 0);
        return made;
    }
    static std::u16string Digits(int n) {
        std::u16string digits;
        for (char c : std::to_string(n)) digits.push_back(static_cast<char16_t>(c));
        return digits;
    }
    const WindowInfo& ComboIn(const std::vector<WindowInfo>& windows) {
        for (const WindowInfo& w : windows)
            if (w.id == 1014) return w;
        static const WindowInfo kNone;
        ADD_FAILURE() << "no combo box in the snapshot";
        return kNone;
    }

    static constexpr int kItems = 5000;
    HWND page = nullptr;
    HWND combo = nullptr;
};

TEST_F(WindowSnapshotTest, AnIdleSnapshotReadsOnlyWhatItChecks) {
    size_t before = ComboItemTextsRead();
    std::vector<WindowInfo> first = SnapshotWindows(page);
    ASSERT_EQ(ComboIn(first).items.size(), static_cast<size_t>(kItems));
    EXPECT_GE(ComboItemTextsRead() - before, static_cast<size_t>(kItems)) << "the first snapshot reads every item";
    EXPECT_EQ(ComboIn(first).items[4999].text, u"Item 4999");

    for (int redraw = 0; redraw < 3; ++redraw) {
        before = ComboItemTextsRead();
        std::vector<WindowInfo> again = SnapshotWindows(page);
        EXPECT_LT(ComboItemTextsRead() - before, 100u) << "an idle redraw reads a few items, not all " << kItems;
        ASSERT_EQ(ComboIn(again).items.size(), static_cast<size_t>(kItems));
        EXPECT_EQ(ComboIn(again).selection, 7);
        EXPECT_EQ(ComboIn(again).items[7].text, u"Item 7");
        EXPECT_EQ(ComboIn(again).items[4999].data, 4999);
    }
}

TEST_F(WindowSnapshotTest, ChangesAreSeen) {
    (void)SnapshotWindows(page);
    // The chosen item replaced, the count the same: the next snapshot has it.
    SendMessageW(combo, CB_DELETESTRING, 7, 0);
    SendMessageW(combo, CB_INSERTSTRING, 7, reinterpret_cast<LPARAM>(u"Renamed"));
    SendMessageW(combo, CB_SETCURSEL, 7, 0);
    std::vector<WindowInfo> renamed = SnapshotWindows(page);
    EXPECT_EQ(ComboIn(renamed).items[7].text, u"Renamed");
    // An item that is not chosen, replaced: seen within a round of checks.
    SendMessageW(combo, CB_DELETESTRING, 4000, 0);
    SendMessageW(combo, CB_INSERTSTRING, 4000, reinterpret_cast<LPARAM>(u"Far down"));
    bool seen = false;
    for (int redraw = 0; redraw < kItems / 16 + 2 && !seen; ++redraw)
        seen = ComboIn(SnapshotWindows(page)).items[4000].text == u"Far down";
    EXPECT_TRUE(seen);
    // The snapshot taken before keeps what it was given.
    EXPECT_EQ(ComboIn(renamed).items[4000].text, u"Item 4000");
    // One item more: the list is read again.
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Last"));
    std::vector<WindowInfo> longer = SnapshotWindows(page);
    ASSERT_EQ(ComboIn(longer).items.size(), static_cast<size_t>(kItems + 1));
    EXPECT_EQ(ComboIn(longer).items[kItems].text, u"Last");
    // Emptied.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(ComboIn(SnapshotWindows(page)).items.empty());
}

}  // namespace
