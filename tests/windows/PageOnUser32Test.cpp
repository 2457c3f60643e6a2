// The page on the system's real controls: its window tree after the initial
// update against template 10, control by control; showing and leaving; the
// radio buttons through BM_CLICK and the combo boxes through CB_SETCURSEL
// with their notifications, as a user's mouse would drive them.
#include "tests/windows/WineHost.h"

#include "tests/support/ExpectedTemplate.h"
#include "tests/support/WineDiffers.h"

namespace windows_test {
namespace {

using expected_template::StartState;

// A language file without captions, so every control keeps its template
// caption, and with one item per box so the boxes are filled.
const char kNoCaptionsFile[] =
    "[QUORLBUZZERSTG_DLL_CMB]\n"
    "IDC_1014=Once||1\n"
    "IDC_1028=A||1\n";

class PageOnUser32 : public WineHostTest {
protected:
    bool Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    DWORD_PTR SelectedData(int id) const {
        const LRESULT index = SendMessageW(Control(id), CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? static_cast<DWORD_PTR>(-1)
                               : static_cast<DWORD_PTR>(SendMessageW(Control(id), CB_GETITEMDATA, index, 0));
    }
};

TEST_F(PageOnUser32, ChildrenMatchTheTemplateControlByControl) {
    TempFolder folder;
    folder.Write("0409.DAT", kNoCaptionsFile);
    HostOptions options;
    options.languageDir = folder.Path16();
    Start(options, /*show=*/false);

    EXPECT_EQ(GetDlgCtrlID(page), 10);
    EXPECT_EQ(GetParent(page), host->Container().Handle());
    const DWORD pageStyle = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
    EXPECT_TRUE(pageStyle & WS_CHILD);
    EXPECT_FALSE(pageStyle & WS_VISIBLE) << "the page starts hidden";

    size_t index = 0;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, std::size(expected_template::kControls)) << "more children than template controls";
        const expected_template::Control& want = expected_template::kControls[index];
        SCOPED_TRACE("control " + std::to_string(want.id));
        EXPECT_EQ(GetDlgCtrlID(child), want.id);
        EXPECT_EQ(ClassOf(child), want.className);
        const bool combo = want.className == std::u16string(u"ComboBox");
        const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_EQ((style & WS_VISIBLE) != 0, want.start == StartState::Shown);
        if (combo) {
            // The system's combo box hands its scroll bar to its drop-down
            // list (which shows it only when the items need it), so the box
            // itself need not keep WS_VSCROLL.
            EXPECT_EQ(style & ~DWORD{WS_VISIBLE | WS_CHILD | WS_DISABLED | WS_VSCROLL},
                      want.style & ~DWORD{WS_VSCROLL});
        } else {
            EXPECT_EQ(style & ~DWORD{WS_VISIBLE | WS_CHILD | WS_DISABLED}, want.style);
        }
        if (!combo) {
            EXPECT_EQ(TextOf(child), want.caption);
        }

        // The dialog manager maps a control's position and its size each on
        // their own (so x + cx may round one pixel apart from x and cx).
        RECT units{want.x, want.y, want.cx, want.cy};
        ASSERT_TRUE(MapDialogRect(page, &units));
        const LONG x = units.left, y = units.top, cx = units.right, cy = units.bottom;
        RECT rect{};
        ASSERT_TRUE(platform::GetWindowRectInParent(child, &rect));
        EXPECT_EQ(rect.left, x);
        EXPECT_EQ(rect.top, y);
        EXPECT_EQ(rect.right, x + cx);
        if (combo) {
            // A closed drop-down list shows its selection field; the
            // template's height is that of the box with its list dropped
            // down, which the system shortens to whole items.
            EXPECT_LT(rect.bottom, y + cy);
            RECT dropped{};
            const LRESULT answer = SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            WINE_DIFFERS("CB_GETDROPPEDCONTROLRECT answers CB_OKAY (0) where the documentation promises nonzero")
            EXPECT_NE(answer, 0);
            MapWindowPoints(nullptr, page, reinterpret_cast<LPPOINT>(&dropped), 2);
            EXPECT_EQ(dropped.left, x);
            EXPECT_EQ(dropped.top, y);
            EXPECT_GT(dropped.bottom, rect.bottom);
            EXPECT_LE(dropped.bottom, y + cy);
        } else {
            EXPECT_EQ(rect.bottom, y + cy);
        }
    }
    EXPECT_EQ(index, std::size(expected_template::kControls));

    // The combo boxes hold what the language file gave them, with its data.
    EXPECT_EQ(SendMessageW(Control(kErrorCount), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(Control(kErrorCount), CB_GETITEMDATA, 0, 0), 1);
    EXPECT_EQ(SendMessageW(Control(kPulse1Count), CB_GETCOUNT, 0, 0), 0);
}

// Shown, the page fills the container, is enabled, active and focused, and
// shows the stored record; with "Disable Buzzer" the event rows are hidden.
TEST_F(PageOnUser32, ShowingFillsTheContainerAndShowsTheRecord) {
    Start();
    RECT container{}, shown{};
    GetClientRect(host->Container().Handle(), &container);
    ASSERT_TRUE(platform::GetWindowRectInParent(page, &shown));
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.right, container.right);
    EXPECT_EQ(shown.bottom, container.bottom);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(IsWindowEnabled(page));
    EXPECT_EQ(GetFocus(), Control(kRadioDisable)) << "the chosen radio button has the focus";

    EXPECT_TRUE(Checked(kRadioDisable));
    EXPECT_FALSE(Checked(kRadioOption));
    EXPECT_FALSE(IsWindowVisible(Control(kRadioInternal)));
    EXPECT_FALSE(IsWindowVisible(Control(kSetButton)));
    for (int id : {kGroupBox, kErrorCount, kAutoCutCount, kPulse1Count, kTestPattern, kPlayButton})
        EXPECT_FALSE(IsWindowVisible(Control(id))) << id;
    EXPECT_EQ(SelectedData(kErrorCount), 0xFFFFu) << "continuously, from the default record";
    EXPECT_EQ(SelectedData(kTestPattern), 1u);
}

// BM_CLICK checks the button, unchecks the group and notifies the page, which
// shows or hides the rows; nothing else changes until the page is left.
TEST_F(PageOnUser32, RadioClicksShowAndHideTheRows) {
    Start();
    ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
    EXPECT_TRUE(Checked(kRadioOption));
    EXPECT_FALSE(Checked(kRadioDisable));
    for (int id : {kGroupBox, kErrorCount, kAutoCutCount, kAutoCutPattern, kPulse1Count, kPulse1Pattern, kPulse2Count,
                   kPulse2Pattern, kTestPattern, kPlayButton})
        EXPECT_TRUE(IsWindowVisible(Control(id))) << id;
    EXPECT_FALSE(IsWindowVisible(Control(kRadioInternal)));

    ASSERT_TRUE(platform::ClickButton(Control(kRadioDisable)));
    EXPECT_TRUE(Checked(kRadioDisable));
    EXPECT_FALSE(Checked(kRadioOption));
    for (int id : {kGroupBox, kErrorCount, kPulse2Pattern, kPlayButton})
        EXPECT_FALSE(IsWindowVisible(Control(id))) << id;
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords) << "a click stores nothing";
}

// Choosing "does not sound" in a count box disables its pattern box but keeps
// the pattern's selection; choosing "once" enables it again.
TEST_F(PageOnUser32, CountSelectionEnablesThePatternBox) {
    Start();
    ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
    static const struct {
        int count;
        int pattern;
    } kRows[] = {{kAutoCutCount, kAutoCutPattern}, {kPulse1Count, kPulse1Pattern}, {kPulse2Count, kPulse2Pattern}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.count);
        const DWORD_PTR pattern = SelectedData(row.pattern);
        SelectByData(row.count, 0);
        EXPECT_FALSE(IsWindowEnabled(Control(row.pattern)));
        EXPECT_EQ(SelectedData(row.pattern), pattern);
        SelectByData(row.count, 1);
        EXPECT_TRUE(IsWindowEnabled(Control(row.pattern)));
    }
    // Without the notification the page does not know: CB_SETCURSEL alone is
    // silent on the system's combo box too.
    HWND count = Control(kPulse1Count);
    for (LRESULT i = 0; i < SendMessageW(count, CB_GETCOUNT, 0, 0); ++i)
        if (SendMessageW(count, CB_GETITEMDATA, i, 0) == 0) SendMessageW(count, CB_SETCURSEL, i, 0);
    EXPECT_TRUE(IsWindowEnabled(Control(kPulse1Pattern)));
}

// Leaving a changed page stores the record once and tells the host before the
// page is hidden; leaving it unchanged stores nothing; showing again reloads.
TEST_F(PageOnUser32, LeavingStoresOnlyWhatChanged) {
    Start();
    EXPECT_EQ(LeavePage(), 0);
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_FALSE(IsWindowEnabled(page));
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords);

    ASSERT_EQ(host->ChangeMenuState(2), 1);
    bool hiddenWhenTold = false;
    host->Main().SetSettingsSavedObserver([&] { hiddenWhenTold = !IsWindowVisible(page); });
    EditSettings();
    EXPECT_EQ(LeavePage(), 1);
    EXPECT_FALSE(hiddenWhenTold) << "the host hears of the save while the page is still shown";
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);
    EXPECT_FALSE(IsWindowVisible(page));

    ASSERT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_TRUE(Checked(kRadioOption));
    EXPECT_EQ(SelectedData(kAutoCutPattern), 3u);
    EXPECT_EQ(SelectedData(kPulse2Count), 0u);
    EXPECT_FALSE(IsWindowEnabled(Control(kPulse2Pattern)));
    EXPECT_EQ(GetFocus(), Control(kRadioOption));
    EXPECT_EQ(LeavePage(), 0);
}

// The radio buttons answer the page's colour request with no brush of their
// own: the parent's default colours, as for any button.
TEST_F(PageOnUser32, RadioButtonsTakeTheDefaultColours) {
    Start();
    ASSERT_TRUE(platform::ClickButton(Control(kRadioOption)));
    const HBRUSH radio = platform::RequestControlColor(Control(kRadioOption));
    const HBRUSH label = platform::RequestControlColor(Control(1004));
    EXPECT_NE(radio, nullptr) << "the dialog's default brush";
    EXPECT_EQ(radio, label) << "the same default as a plain static";
}

}  // namespace
}  // namespace windows_test
