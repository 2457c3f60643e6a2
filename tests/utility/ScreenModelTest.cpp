// The screen model: text measured in terminal cells, the cell grid, and a
// page snapshot drawn at the cells its dialog-unit rectangles map to.
#include <gtest/gtest.h>

#include "host/session/DataFilePath.h"
#include "host/session/TextCells.h"
#include "host/session/WindowSnapshot.h"
#include "host/terminal/CellCanvas.h"
#include "host/terminal/PageRenderer.h"
#include "platform/TextConversion.h"

namespace larkspur {
namespace {

TEST(TextCells, WidthsOfScripts) {
    static const struct {
        std::u16string text;
        int width;
    } cases[] = {
        {u"", 0},
        {u"Play", 4},
        {u"ブザー", 6},           // katakana: two cells each
        {u"設定", 4},             // ideographs
        {u"Ａ", 2},               // full-width Latin
        {u"e\u0301", 1},          // e with a combining acute
        {u"Gr\u00FC\u00DFe", 5},  // Latin-1 letters
        {u"a\tb", 2},             // controls take no cell
        {u"\U0001F600", 2},       // a surrogate pair
    };
    for (const auto& c : cases) EXPECT_EQ(CellWidth(platform::Utf16ToCodePoints(c.text)), c.width);
}

TEST(TextCells, BrokenSurrogatesBecomeReplacement) {
    std::u16string lone = {u'a', static_cast<char16_t>(0xD800), u'b'};
    EXPECT_EQ(platform::Utf16ToCodePoints(lone), U"a\uFFFDb");
    EXPECT_EQ(platform::CodePointsToUtf8(U"\u00FC\u30D6"), "\xC3\xBC\xE3\x83\x96");
}

TEST(TextCells, LinesStayOneLine) {
    EXPECT_EQ(QuoteForLine(u"Could not \"find\"\nClosing\\"), "\"Could not \\\"find\\\"\\nClosing\\\\\"");
    EXPECT_EQ(EscapeForLine(u"a \"b\"\r\n\tc"), "a \"b\"\\r\\n\\tc");
}

TEST(CellCanvas, WideCharactersTakeTwoCellsAndClip) {
    CellCanvas canvas(2, 6);
    EXPECT_EQ(canvas.Put(0, 0, U"ブザー"), 6);
    EXPECT_EQ(canvas.ToText(), "ブザー\n\n");
    // A wide character that would straddle the edge is left out whole.
    CellCanvas narrow(1, 5);
    EXPECT_EQ(narrow.Put(0, 0, U"ブザー"), 4);
    EXPECT_EQ(narrow.RowText(0), U"ブザ ");
    // Writing over half of a wide character blanks its other half.
    canvas.Put(0, 1, U"x");
    EXPECT_EQ(canvas.ToText(), " xザー\n\n");
    canvas.Put(0, 4, U"yz");
    EXPECT_EQ(canvas.ToText(), " xザyz\n\n");
    // Outside the grid nothing happens.
    EXPECT_EQ(canvas.Put(5, 0, U"a"), 0);
    canvas.Put(1, -2, U"abcd");
    EXPECT_EQ(canvas.ToText(), " xザyz\ncd\n");
}

TEST(CellCanvas, FrameWithTitle) {
    CellCanvas canvas(3, 12);
    canvas.Frame(0, 0, 3, 12, U"Box");
    EXPECT_EQ(canvas.ToText(), "┌─ Box ────┐\n│          │\n└──────────┘\n");
}

TEST(PageRenderer, CellRectsFollowTheBaseUnits) {
    CellMetrics m;  // 6 x 13 pixels, the classic dialog font at 8 points
    // A combo box 90 x 110 dialog units at (186, 111): 279 x 180 pixels from
    // (279, 180) after MapDialogRect; one row, 22 columns from the nearest
    // cell edge (46.5 rounds up).
    CellRect combo = ToCellRect(RECT{279, 180, 279 + 135, 180 + 179}, m, ControlKind::ComboBox);
    EXPECT_EQ(combo.row, 13);
    EXPECT_EQ(combo.column, 47);
    EXPECT_EQ(combo.width, 22);
    // A label 6 dialog units inside a group box starts a cell to its right.
    EXPECT_EQ(ToCellRect(RECT{27, 180, 275, 193}, m, ControlKind::StaticText).column, 5);
    EXPECT_EQ(ToCellRect(RECT{18, 93, 558, 366}, m, ControlKind::GroupBox).column, 3);
    EXPECT_EQ(combo.height, 1);
    // A group box keeps its height.
    CellRect group = ToCellRect(RECT{18, 93, 558, 366}, m, ControlKind::GroupBox);
    EXPECT_EQ(group.row, 7);
    EXPECT_EQ(group.height, 22);
}

// How a control of the test pages stands: usable, hidden, or shown but disabled.
enum class Standing { kUsable, kHidden, kDisabled };

WindowInfo Control(int id, ControlKind kind, std::u16string text, RECT rect, Standing standing = Standing::kUsable) {
    WindowInfo w;
    w.hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(id));
    w.id = id;
    w.depth = 1;
    w.kind = kind;
    w.text = std::move(text);
    w.rect = rect;
    w.shown = standing != Standing::kHidden;
    w.enabled = standing != Standing::kDisabled;
    return w;
}

// A small page: two radio buttons, a framed row with a label and a combo box,
// a hidden button and a disabled one; the focused radio is in reverse video.
TEST(PageRenderer, DrawsShownControlsOnly) {
    CellMetrics m{1, 1};  // one pixel per cell keeps the expected picture readable
    std::vector<WindowInfo> windows;
    WindowInfo page = Control(10, ControlKind::Page, u"", RECT{0, 0, 40, 8});
    page.depth = 0;
    windows.push_back(page);
    WindowInfo off = Control(1001, ControlKind::RadioButton, u"Off", RECT{1, 0, 15, 1});
    WindowInfo on = Control(1002, ControlKind::RadioButton, u"On", RECT{1, 1, 15, 2});
    on.check = BST_CHECKED;
    windows.push_back(off);
    windows.push_back(on);
    windows.push_back(Control(1003, ControlKind::GroupBox, u"", RECT{0, 2, 30, 6}));
    windows.push_back(Control(1004, ControlKind::StaticText, u"Error:", RECT{2, 3, 10, 4}));
    WindowInfo combo = Control(1014, ControlKind::ComboBox, u"", RECT{11, 3, 25, 9});
    combo.items = {{u"Never", 0}, {u"Once", 1}, {u"Always", 65535}};
    combo.selection = 1;
    windows.push_back(combo);
    windows.push_back(Control(1015, ControlKind::PushButton, u"Set", RECT{31, 6, 39, 7}, Standing::kHidden));
    windows.push_back(Control(1029, ControlKind::PushButton, u"Play", RECT{31, 3, 39, 4}, Standing::kDisabled));

    CellCanvas canvas(8, 40);
    RenderState state;
    state.focus = off.hwnd;
    RenderPage(windows, m, state, canvas, 0, 0);
    EXPECT_EQ(canvas.ToText(),
              " ( ) Off\n"
              " (*) On\n"
              "┌────────────────────────────┐\n"
              "│ Error:   [Once       v]    │ [ Play ]\n"
              "│                            │\n"
              "└────────────────────────────┘\n"
              "\n"
              "\n");
    EXPECT_EQ(canvas.At(0, 1).look, kLookReverse);
    EXPECT_EQ(canvas.At(1, 1).look, kLookPlain);
    EXPECT_EQ(canvas.At(3, 32).look, kLookDim);

    // With the list open, its items appear below the box, the chosen one marked
    // and the highlighted one in reverse video.
    state.openCombo = combo.hwnd;
    state.openIndex = 2;
    CellCanvas open(10, 40);
    RenderPage(windows, m, state, open, 0, 0);
    EXPECT_EQ(open.RowText(4).substr(11, 14), U"┌────────────┐");
    EXPECT_EQ(open.RowText(5).substr(11, 14), U"│ Never      │");
    EXPECT_EQ(open.RowText(6).substr(11, 14), U"│*Once       │");
    EXPECT_EQ(open.RowText(7).substr(11, 14), U"│ Always     │");
    EXPECT_EQ(open.RowText(8).substr(11, 14), U"└────────────┘");
    EXPECT_EQ(open.At(7, 12).look, kLookReverse);
    EXPECT_EQ(open.At(6, 12).look, kLookPlain);

    CellRect extent = PageExtent(windows, m);
    EXPECT_EQ(extent.width, 39);  // the hidden button does not count
    EXPECT_EQ(extent.height, 6);
}

TEST(WindowSnapshot, KindsFromClassAndStyle) {
    static const struct {
        const char16_t* className;
        DWORD style;
        ControlKind kind;
    } cases[] = {
        {u"Button", BS_AUTORADIOBUTTON | WS_GROUP, ControlKind::RadioButton},
        {u"BUTTON", BS_RADIOBUTTON, ControlKind::RadioButton},
        {u"Button", BS_AUTOCHECKBOX, ControlKind::CheckBox},
        {u"Button", BS_GROUPBOX, ControlKind::GroupBox},
        {u"Button", BS_PUSHBUTTON | WS_TABSTOP, ControlKind::PushButton},
        {u"Button", BS_DEFPUSHBUTTON, ControlKind::PushButton},
        {u"combobox", CBS_DROPDOWNLIST | WS_VSCROLL, ControlKind::ComboBox},
        {u"Static", SS_LEFT, ControlKind::StaticText},
        {u"Buttons", 0, ControlKind::Other},
        {u"Edit", 0, ControlKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOf(c.className, c.style), c.kind);
}

TEST(WindowSnapshot, TreeLines) {
    WindowInfo radio;
    radio.id = 1002;
    radio.depth = 1;
    radio.className = u"Button";
    radio.text = u"Optional \"Buzzer\"";
    radio.kind = ControlKind::RadioButton;
    radio.shown = true;
    radio.enabled = true;
    radio.check = BST_CHECKED;
    EXPECT_EQ(FormatTreeLine(radio), "  1002 Button \"Optional \\\"Buzzer\\\"\" shown enabled checked");

    WindowInfo combo;
    combo.id = 1014;
    combo.depth = 1;
    combo.className = u"ComboBox";
    combo.kind = ControlKind::ComboBox;
    combo.items = {{u"Once", 1}, {u"Continuously", 65535}};
    combo.selection = 1;
    EXPECT_EQ(FormatTreeLine(combo),
              "  1014 ComboBox \"\" hidden disabled selection=1 data=65535 \"Continuously\" items=2");
    combo.selection = CB_ERR;
    EXPECT_EQ(FormatTreeLine(combo), "  1014 ComboBox \"\" hidden disabled selection=none items=2");
}

TEST(DataFilePath, FollowsTheBaseDirectoryRules) {
    static const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/larkspur/buzzer.dat"},
        {"/x/data/", "/home/u", "/x/data/larkspur/buzzer.dat"},
        {nullptr, "/home/u", "/home/u/.local/share/larkspur/buzzer.dat"},
        {"", "/home/u", "/home/u/.local/share/larkspur/buzzer.dat"},
        {"relative", "/home/u", "/home/u/.local/share/larkspur/buzzer.dat"},
        {nullptr, nullptr, "larkspur-buzzer.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultDataPath(c.xdg, c.home), c.path);
}

TEST(DataFilePath, CreatesTheFolders) {
    std::string base = ::testing::TempDir() + "larkspur-path-test";
    std::string file = base + "/a/b/buzzer.dat";
    HostResult made = EnsureParentFolder(file);
    EXPECT_TRUE(made) << made;
    made = EnsureParentFolder(file);
    EXPECT_TRUE(made) << made;  // again: already there
    // A file in the way of a folder is reported.
    std::string blocked = file + "/c/x.dat";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    HostResult refused = EnsureParentFolder(blocked);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.Message().empty());
}

}  // namespace
}  // namespace larkspur
