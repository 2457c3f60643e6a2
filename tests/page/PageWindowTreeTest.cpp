// The page's window tree after the initial update, held against the layout
// table control by control.
#include "tests/page/PageFixture.h"

#include "tests/support/ExpectedTemplate.h"

namespace {

using expected_template::StartState;

std::u16string ClassOf(HWND window) {
    char16_t buffer[64] = {};
    const int length = GetClassNameW(window, buffer, 64);
    return std::u16string(buffer, length > 0 ? length : 0);
}

std::u16string TextOf(HWND window) {
    char16_t buffer[256] = {};
    const int length = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, length > 0 ? length : 0);
}

// A language file without captions, so every control keeps its template
// caption, and with one item per box so the boxes are filled.
const char kNoCaptionsFile[] =
    "[QUORLBUZZERSTG_DLL_CMB]\n"
    "IDC_1014=Once||1\n"
    "IDC_1028=A||1\n";

class PageWindowTreeTest : public PageTest {};

TEST_F(PageWindowTreeTest, ChildrenMatchTheTemplateControlByControl) {
    TempLanguageDir dir;
    dir.Write("0409.DAT", kNoCaptionsFile);
    HostOptions options;
    options.languageDir = dir.Path();
    Start(options);

    HWND page = host->PageWindow();
    EXPECT_EQ(GetDlgCtrlID(page), 10);
    EXPECT_EQ(GetParent(page), host->Container().Handle());
    EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_VISIBLE) << "the page starts hidden";
    // The 8-point dialog font: 6 x 13 base units, so 4 x 8 dialog units are
    // 6 x 13 pixels.
    RECT unit{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(page, &unit));
    EXPECT_EQ(unit.right, 6);
    EXPECT_EQ(unit.bottom, 13);

    size_t index = 0;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, std::size(expected_template::kControls)) << "more children than template controls";
        const expected_template::Control& want = expected_template::kControls[index];
        SCOPED_TRACE("control " + std::to_string(want.id));
        EXPECT_EQ(GetDlgCtrlID(child), want.id);
        EXPECT_EQ(ClassOf(child), want.className);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_EQ(style & ~DWORD{WS_VISIBLE | WS_CHILD | WS_DISABLED}, want.style);
        // With "Disable Buzzer" (the record is zero before the first show),
        // the rows are hidden once shown; before any show only the template
        // and the initial update decide.
        const bool shown = (style & WS_VISIBLE) != 0;
        EXPECT_EQ(shown, want.start == StartState::Shown);
        if (want.className != std::u16string(u"ComboBox")) {
            EXPECT_EQ(TextOf(child), want.caption);
        }
        RECT rect{};
        ASSERT_TRUE(platform::GetWindowRectInParent(child, &rect));
        // The form's own mapping of the table's dialog units.
        RECT mapped{want.x, want.y, want.x + want.cx, want.y + want.cy};
        ASSERT_TRUE(MapDialogRect(page, &mapped));
        EXPECT_EQ(rect.left, mapped.left);
        EXPECT_EQ(rect.top, mapped.top);
        EXPECT_EQ(rect.right, mapped.right);
        EXPECT_EQ(rect.bottom, mapped.bottom);
    }
    EXPECT_EQ(index, std::size(expected_template::kControls));
}

// With the shipped English file the captions are the file's; controls without
// a caption record keep the template's.
TEST_F(PageWindowTreeTest, CaptionsComeFromTheLanguageFile) {
    Start();
    static const struct {
        int id;
        const char16_t* caption;
    } cases[] = {
        {1001, u"Disable Buzzer"},
        {1002, u"Optional Buzzer"},
        {1004, u"When an error occurs:"},
        {1005, u"When the automatic paper cut is driven:"},
        {1006, u"When drawer 1 is driven:"},
        {1007, u"When drawer 2 is driven:"},
        {1027, u"Buzzer Test:"},
        {1029, u"Play"},
        {1015, u"Set"},
        {1003, u""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(Control(c.id)), c.caption) << "control " << c.id;
}

}  // namespace
