// The pieces of the terminal front end that need no terminal: the page's
// layout at a size, the stages of the progress box, the reasons of a failed
// "Set", the editing of a typed line, and file names as a person types them.
#include <gtest/gtest.h>

#include <curses.h>

#include "engine/EngineResult.h"
#include "host/session/DataFilePath.h"
#include "host/session/SetOutcome.h"
#include "host/session/SetStage.h"
#include "host/session/TextCells.h"
#include "host/terminal/LinePrompt.h"
#include "host/terminal/PageLayout.h"
#include "host/terminal/ProgressBox.h"
#include "platform/TextConversion.h"
#include "resources/BuzzerPageIds.h"
#include "resources/BuzzerPageTemplate.h"

namespace larkspur {
namespace {

// The buzzer page as the platform shows it with "Optional Buzzer" chosen, in
// pixels of the classic dialog font (6 x 13 per base unit), built from the
// page's own template and the English texts.
std::vector<WindowInfo> BuzzerPage() {
    // Matched to the template by identifier, so the order here is free. A control that is not
    // listed, such as a combo box, keeps an empty text.
    const std::vector<std::pair<int, std::u16string>> texts = {
        {IDC_RADIO_DISABLE_BUZZER, u"Disable Buzzer"},
        {IDC_RADIO_OPTION_BUZZER, u"Optional Buzzer"},
        {IDC_STATIC_ERROR, u"When an error occurs:"},
        {IDC_STATIC_AUTOCUT, u"When the automatic paper cut is driven:"},
        {IDC_STATIC_PULSE1, u"When drawer 1 is driven:"},
        {IDC_STATIC_PULSE2, u"When drawer 2 is driven:"},
        {IDC_STATIC_BUZZER_TEST, u"Buzzer Test:"},
        {IDC_BUTTON_PLAY, u"Play"},
    };
    // These stay in the window list with shown set to false, so the layout has to cope with
    // controls that take no part in it.
    const std::vector<int> hidden = {IDC_RADIO_INTERNAL_BUZZER, IDC_COMBO_ERROR_PATTERN,     IDC_STATIC_PAPER_END,
                                     IDC_COMBO_PAPER_END_COUNT, IDC_COMBO_PAPER_END_PATTERN, IDC_STATIC_POWER_ON,
                                     IDC_COMBO_POWER_ON_COUNT,  IDC_COMBO_POWER_ON_PATTERN,  IDC_BUTTON_SET};
    std::vector<WindowInfo> windows;
    // The page itself goes in first, at index 0, and the template's controls follow one level
    // deeper. Control n of the template is therefore window n + 1, and cell n + 1 of a layout.
    WindowInfo page;
    page.kind = ControlKind::Page;
    page.shown = true;
    windows.push_back(page);
    for (const platform::DialogControl& c : kBuzzerPageTemplateControls) {
        WindowInfo w;
        // No real window exists here: the identifier doubles as the handle, which gives each
        // control a value of its own to be told apart by. The step through intptr_t widens the int
        // to a pointer's size first.
        w.hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(c.id));
        w.id = c.id;
        w.depth = 1;
        w.className = c.className;
        w.style = c.style;
        w.kind = KindOf(w.className, c.style);
        w.shown = std::find(hidden.begin(), hidden.end(), c.id) == hidden.end();
        w.enabled = true;
        // Dialog units become pixels as a quarter of 6 across and an eighth of 13 down, rounded
        // down. The far edges are converted from the sum, not added up from two rounded parts: a
        // control at 7 that is 7 wide ends at 14 * 6 / 4 = 21, where 10 + 10 would give 20.
        // Controls that touch in the template so touch in pixels too.
        w.rect = {c.x * 6 / 4, c.y * 13 / 8, (c.x + c.cx) * 6 / 4, (c.y + c.cy) * 13 / 8};
        for (const auto& [id, text] : texts)
            if (id == c.id) w.text = text;
        if (w.kind == ControlKind::ComboBox) {
            // Each list gets the items its kind offers, since the width of a combo box is checked
            // against its longest item. The number beside each text is the item's data.
            const bool pattern = c.id == IDC_COMBO_AUTOCUT_PATTERN || c.id == IDC_COMBO_PULSE1_PATTERN ||
                                 c.id == IDC_COMBO_PULSE2_PATTERN || c.id == IDC_COMBO_TEST_PATTERN;
            if (pattern) {
                w.items = {{u"Pattern A", 1}, {u"Pattern B", 2}, {u"Pattern C", 3}};
            } else {
                w.items = {{u"Does not sound", 0}, {u"Once", 1}};
                if (c.id == IDC_COMBO_ERROR_COUNT) w.items.push_back({u"Continuously", 0xFFFF});
            }
            w.selection = 0;
        }
        windows.push_back(w);
    }
    return windows;
}

// Relies on layout.cells running parallel to the windows, one cell rectangle for each index. The
// reference points into the layout, so the layout must outlive it.
const CellRect& CellOf(const std::vector<WindowInfo>& windows, const PageLayout& layout, int id) {
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].id == id) return layout.cells[i];
    // Static because it is returned by reference. An unknown identifier is recorded as a failure
    // and yields this empty rectangle, so the caller's comparison still has something to read.
    static const CellRect none{};
    ADD_FAILURE() << "no control " << id;
    return none;
}

// At the size the page was drawn for, it keeps its dialog-unit proportions; at
// 80 x 24 (19 rows and 80 columns for the page) it is laid out compactly:
// everything fits, nothing on one row overlaps, labels and lists keep their
// whole text, and the columns stay aligned.
TEST(PageLayout, CompactAtEightyByTwentyFour) {
    const std::vector<WindowInfo> windows = BuzzerPage();
    const CellMetrics m;
    // 40 rows by 120 columns leave room enough, so neither direction is compacted and the
    // positions come from the template's proportions.
    const PageLayout natural = LayOutPage(windows, m, 40, 120);
    EXPECT_FALSE(natural.compactRows);
    EXPECT_FALSE(natural.compactColumns);
    EXPECT_EQ(CellOf(windows, natural, IDC_COMBO_PULSE1_COUNT).column, 47);

    const PageLayout layout = LayOutPage(windows, m, 19, 80);
    EXPECT_TRUE(layout.compactRows);
    EXPECT_TRUE(layout.compactColumns);
    EXPECT_LE(layout.extent.height, 19);
    EXPECT_LE(layout.extent.width, 80);
    for (size_t i = 0; i < windows.size(); ++i) {
        const WindowInfo& a = windows[i];
        // The page and the group box enclose other controls and would overlap them by design, and
        // a hidden control takes no room on the screen. Both kinds are left out here and in the
        // inner loop.
        if (a.kind == ControlKind::Page || a.kind == ControlKind::GroupBox || !a.shown) continue;
        const CellRect& ra = layout.cells[i];
        if (a.kind == ControlKind::StaticText) {
            // The texts are plain ASCII, one cell to a character, so the text's length is the
            // width it needs.
            EXPECT_GE(ra.width, static_cast<int>(a.text.size())) << "label " << a.id << " is cut";
        }
        // Starting after i compares each pair once and keeps a control from being compared with
        // itself.
        for (size_t j = i + 1; j < windows.size(); ++j) {
            const WindowInfo& b = windows[j];
            if (b.kind == ControlKind::Page || b.kind == ControlKind::GroupBox || !b.shown) continue;
            const CellRect& rb = layout.cells[j];
            if (ra.row != rb.row) continue;
            // The end column is exclusive, so neighbours may touch: a control at column 2 that is
            // 5 wide fills columns 2 to 6, and the next may begin at 7.
            EXPECT_TRUE(ra.column + ra.width <= rb.column || rb.column + rb.width <= ra.column)
                << a.id << " and " << b.id << " overlap";
        }
    }
    // One column for the counts, one for the patterns, as in the template.
    EXPECT_EQ(CellOf(windows, layout, IDC_COMBO_ERROR_COUNT).column,
              CellOf(windows, layout, IDC_COMBO_PULSE2_COUNT).column);
    EXPECT_EQ(CellOf(windows, layout, IDC_COMBO_AUTOCUT_PATTERN).column,
              CellOf(windows, layout, IDC_BUTTON_PLAY).column);
    // "Does not sound" is 14 characters, which leaves four of the 18 cells for the rest of the
    // box. "Continuously" is shorter, so the extra item of this list does not widen it.
    EXPECT_EQ(CellOf(windows, layout, IDC_COMBO_ERROR_COUNT).width, 18) << "\"Does not sound\" and the arrow";
    // The frame holds every row, with one blank row between two.
    const CellRect& frame = CellOf(windows, layout, IDC_GROUP_EVENTS);
    const CellRect& test = CellOf(windows, layout, IDC_STATIC_BUZZER_TEST);
    // The left side is the frame's last row, its bottom border. The comparison is strict so that
    // the test line lies inside the frame and not on the border.
    EXPECT_GT(frame.row + frame.height - 1, test.row);
    EXPECT_GE(frame.column + frame.width, CellOf(windows, layout, IDC_BUTTON_PLAY).column + 8 + 1);
    // A distance of 2 between neighbouring rows means one blank row between them. In the tighter
    // layout below the distance is 1, so they follow each other directly.
    EXPECT_EQ(CellOf(windows, layout, IDC_STATIC_AUTOCUT).row - CellOf(windows, layout, IDC_STATIC_ERROR).row, 2);

    // Fewer rows: no blank rows left.
    const PageLayout tight = LayOutPage(windows, m, 10, 80);
    EXPECT_LE(tight.extent.height, 10);
    EXPECT_EQ(CellOf(windows, tight, IDC_STATIC_AUTOCUT).row - CellOf(windows, tight, IDC_STATIC_ERROR).row, 1);
}

TEST(ProgressBox, TheTextFollowsTheStagesAndTheLastReportFillsNothing) {
    // Both edges of the first three bands are listed, so a limit that moves by one shows up: 39
    // still writes and 40 restarts, 49 still restarts and 50 polls. Reading back is checked at 80
    // and 99, and 100 stands alone.
    static const struct {
        int percent;
        SetStage stage;
    } stages[] = {{0, SetStage::kWriting},      {39, SetStage::kWriting},     {40, SetStage::kRestarting},
                  {49, SetStage::kRestarting},  {50, SetStage::kPolling},     {59, SetStage::kPolling},
                  {80, SetStage::kReadingBack}, {99, SetStage::kReadingBack}, {100, SetStage::kFinishing}};
    for (const auto& s : stages) EXPECT_EQ(StageOfProgress(s.percent), s.stage) << s.percent;
    ProgressView view;
    // AdvanceProgress answers a new view built from the one before, so the values have to be fed
    // through in order for the bar to carry over.
    for (int p : {40, 45, 80}) view = AdvanceProgress(view, p);
    EXPECT_EQ(view.bar, 80);
    // The bar stays at the last real value, 80, while the stage does move on. A full bar would
    // look like success when the run may have failed.
    view = AdvanceProgress(view, 100);
    EXPECT_EQ(view.bar, 80) << "the page reports 100 after a failure too";
    EXPECT_EQ(view.stage, SetStage::kFinishing);
    CellCanvas canvas(12, 80);
    // 52 falls in the polling band from 50 to 59, so the box must show that stage's sentence
    // together with the number.
    DrawProgressBox(canvas, AdvanceProgress(ProgressView{}, 52));
    EXPECT_NE(canvas.ToText().find("Asking the printer whether it is back..."), std::string::npos) << canvas.ToText();
    EXPECT_NE(canvas.ToText().find(" 52 %"), std::string::npos) << canvas.ToText();
}

// The words of a run follow its values, and the port only where the values
// cannot tell: after the page closed the port in the read-back and a step of
// connecting again failed, until an open works or the next value comes.
TEST(ProgressBox, TheReconnectOfTheReadBackHasItsOwnWords) {
    using Event = HostPrinterPort::PortEvent;
    // The words come from three things together: the last value, whether the port's count of
    // closes has grown since that value, and how the latest port event went. Each row below varies
    // one or more of them.
    constexpr UiText kReconnecting = UiText::kStageReconnectingReadBack;
    static const struct {
        const char* what;
        int percent;           // the last value
        uint32_t closesLater;  // closes of the port after that value
        Event event;
        bool changed;
        UiText words;
    } cases[] = {
        {"restart band: the reconnect after the restart", 55, 1, Event::kStepFailed, false, UiText::kStagePolling},
        {"read-back, port not closed: a read's own failure", 85, 0, Event::kOpenFailed, false,
         UiText::kStageReadingBack},
        {"read-back, closed, the open worked at once", 99, 1, Event::kOpened, false, UiText::kStageReadingBack},
        {"read-back, closed, a preparation step failed", 99, 1, Event::kStepFailed, true, kReconnecting},
        {"read-back, closed, an open failed", 90, 1, Event::kOpenFailed, true, kReconnecting},
        {"the last failed read reported 100, then the reconnect", 100, 1, Event::kStepFailed, true, kReconnecting},
    };
    for (const auto& c : cases) {
        StageTracker tracker;
        tracker.Begin();
        // Each run passes through the earlier bands first, as a real one would, with the port's
        // count of closes standing at 7.
        for (int p : {40, 50}) tracker.Value(p, 7);
        // Reading back has to be entered before the case's own value arrives. It matters most for
        // the row with 100: that value belongs to the finishing stage, and the 80 before it is
        // what shows that a read-back was under way.
        if (c.percent >= 80) tracker.Value(80, 7);
        tracker.Value(c.percent, 7);
        // The answer tells whether the words changed, so that a caller can redraw on true. With
        // closesLater at 1 the count passed is 8 against the 7 noted with the value, which means
        // the port was closed in between.
        EXPECT_EQ(tracker.Port(c.event, 7 + c.closesLater), c.changed) << c.what;
        EXPECT_EQ(tracker.Words(), c.words) << c.what;
    }
    StageTracker tracker;
    tracker.Begin();
    // From here one tracker is used throughout, to check how its states follow each other. The
    // count of closes is 3 with this value and 4 at the failure, so the reconnecting words take
    // over.
    tracker.Value(80, 3);
    ASSERT_TRUE(tracker.Port(Event::kStepFailed, 4));
    EXPECT_FALSE(tracker.Port(Event::kOpenFailed, 4)) << "still reconnecting: no change";
    EXPECT_TRUE(tracker.Port(Event::kOpened, 4)) << "connected again";
    EXPECT_EQ(tracker.Words(), UiText::kStageReadingBack);
    // A second close, now counted as 5, brings the reconnecting words back after the successful
    // open had ended them.
    ASSERT_TRUE(tracker.Port(Event::kOpenFailed, 5));
    tracker.Value(100, 5);
    EXPECT_EQ(tracker.Words(), UiText::kStageFinishing) << "the end's value ends it";
    // Begin must forget the read-back of the run before. The last value is 55 and the count then
    // grows from 5 to 6, so a read-back remembered from the old run would wrongly answer true
    // here.
    tracker.Begin();
    tracker.Value(55, 5);
    EXPECT_FALSE(tracker.Port(Event::kStepFailed, 6)) << "a new run has read nothing back yet";

    ProgressView view = AdvanceProgress(ProgressView{}, 92);
    // 92 alone would give the words for reading back. Setting the field afterwards checks that the
    // box draws the words it is handed, while the percentage still comes from the value.
    view.words = kReconnecting;
    CellCanvas canvas(12, 80);
    DrawProgressBox(canvas, view);
    EXPECT_NE(canvas.ToText().find("Reconnecting to the printer to read the settings back..."), std::string::npos)
        << canvas.ToText();
    EXPECT_NE(canvas.ToText().find(" 92 %"), std::string::npos) << canvas.ToText();
}

// Every way a Set ends without storing, as the host sees it, has its words.
TEST(SetOutcome, EachFailureHasItsReason) {
    // A report of a run whose worker ended with a known code. The stage defaults to 49, the last
    // value of the restart band, for the rows where the stage is not the point.
    auto ran = [](int32_t code, int stage = 49) {
        SetReport r;
        r.ran = true;
        r.exitCodeKnown = true;
        r.exitCode = code;
        r.stateAsked = true;
        r.lastStage = stage;
        return r;
    };
    // The printer was asked and answered with a state, but no run followed, so there is no exit
    // code to explain and the state itself goes into the sentence.
    SetReport notReady;
    notReady.stateAsked = true;
    notReady.printerState = 16;
    SetReport noStatus = notReady;
    // A state of -1 stands for no answer at all. The port's own problem is then appended after a
    // colon, as it says more than the number could.
    noStatus.printerState = -1;
    noStatus.portProblem = "cannot connect to 127.0.0.1:9100: Connection refused";
    // The same code and stage as the plain -66 row below. The unusable functions add a second half
    // to the sentence and do not replace it.
    SetReport noProbe = ran(-66, 59);
    noProbe.functionsUsable = false;
    SetReport lost = ran(kEngineCommFailed, 40);
    lost.portProblem = "the printer at 127.0.0.1:9100 closed the connection";
    // The write was acknowledged and the printer came back before the page
    // read back: it may hold the new settings.
    SetReport lostReadingBack = ran(kEngineCommFailed, 80);
    lostReadingBack.portProblem = lost.portProblem;
    // The resets separate this from the plain row with the same -64 at 49: there the printer did
    // not become ready, here the connection could not be made again.
    SetReport preparation = ran(-64, 49);
    preparation.resets = 2;
    // The code is filled in but marked as unknown, so the number 1 must not be interpreted or
    // quoted.
    SetReport unreadable = ran(1);
    unreadable.exitCodeKnown = false;
    static const std::string kDidNotComeBack = "the printer did not come back after its restart";
    static const std::string kTookThenUnreadable =
        "the printer took the settings, but they could not be read back from it; it may hold the new settings, so "
        "read them from the printer to check";
    static const std::string kTookThenLost =
        "the printer took the settings, but the connection to it was lost while they were read back; it may hold the "
        "new settings, so read them from the printer to check";
    // Several codes appear twice because their meaning depends on the stage. Refused at 40 means
    // that the printer turned the settings down, while from 80 on they were already taken and the
    // read-back failed. Busy and timeout split the same way. The row with -7 covers a code that
    // has no sentence of its own and is quoted as a number.
    const struct {
        SetReport report;
        std::string reason;
    } cases[] = {
        {ran(kEngineRefused, 40), "the printer refused the settings"},
        {notReady, "the printer is not ready (it reports state 16)"},
        {noStatus,
         "the printer did not answer when asked whether it is ready: cannot connect to 127.0.0.1:9100: Connection "
         "refused"},
        {ran(-66, 59), kDidNotComeBack},
        {noProbe, kDidNotComeBack + ": the port cannot ask whether it is back (its functions are not available)"},
        {ran(-65, 80), "the printer read back other settings than were written"},
        {ran(kEnginePrinterFailed, 99), kTookThenUnreadable},
        {ran(kEngineRefused, 80), kTookThenUnreadable},
        {ran(kEngineBusy, 93), kTookThenUnreadable},
        {lostReadingBack, kTookThenLost},
        {ran(kEngineTimeout, 80), kTookThenLost},
        {ran(kEngineBusy, 40), "the printer was busy"},
        {ran(-64, 99), "reading the settings back took longer than a minute"},
        {ran(-64, 49), "the printer did not become ready after its restart"},
        {preparation, "the connection to the printer could not be made again after its restart"},
        {ran(-60, 59), "the connection to the printer could not be made again after its restart"},
        {lost, "the connection to the printer was lost: the printer at 127.0.0.1:9100 closed the connection"},
        {ran(kEngineTimeout, 40), "the printer did not answer in time"},
        {ran(kEngineBadReply, 40), "the printer's answer could not be understood"},
        {ran(-24), "the worker that talks to the printer could not run"},
        {unreadable, "the worker that talks to the printer could not run"},
        {SetReport{}, "the utility could not show the progress dialog"},
        {ran(-7), "the plug-in answered -7"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExplainFailedSet(c.report), c.reason);
}

// A box's text ends its lines with "\r\n" on one system and "\n" on the
// other (a lone "\r" too): the terminal's box and the sentence a status
// quotes from it split it the same way whichever it is.
TEST(TextCells, ABoxTextSplitsTheSameWhateverItsLineEnds) {
    const std::vector<std::u32string> twoLines = {U"Failed to change settings.", U"Check the printer."};
    for (const std::u16string& text : {std::u16string(u"Failed to change settings.\r\nCheck the printer."),
                                       std::u16string(u"Failed to change settings.\nCheck the printer."),
                                       std::u16string(u"Failed to change settings.\rCheck the printer.")}) {
        const std::u32string points = platform::Utf16ToCodePoints(text);
        EXPECT_EQ(SplitLines(points), twoLines);
        // The longer line is 26 characters, far below 80, so wrapping adds no break of its own and
        // must agree with the plain split.
        EXPECT_EQ(WrapText(points, 80), twoLines);
        EXPECT_EQ(FirstLine(text), "Failed to change settings.");
    }
    // Each "\r\n" counts as one end, so two in a row enclose one empty line. Counting the
    // characters singly would give three empty lines.
    EXPECT_EQ(SplitLines(U"a\r\n\r\nb"), (std::vector<std::u32string>{U"a", U"", U"b"}))
        << "an empty line between stays";
    EXPECT_EQ(SplitLines(U"a\n\rb"), (std::vector<std::u32string>{U"a", U"", U"b"})) << "\"\\n\\r\" is two ends";
    EXPECT_EQ(FirstLine(u""), "");
}

TEST(LineEditor, MovesAndEditsAtTheCursor) {
    LineEditor editor(U"buzzer.json");
    // The flag separates curses' function key codes from typed characters, as the two are numbered
    // independently.
    auto key = [&](bool function, wint_t code) { return editor.Apply(TerminalKey(function, code)); };
    // The cursor starts behind the last of the 11 characters. Five steps left put it at 6, between
    // "buzzer" and the dot.
    for (int i = 0; i < 5; ++i) key(true, KEY_LEFT);
    key(false, L'2');  // "buzzer2.json"
    key(true, KEY_HOME);
    key(false, L'~');
    key(false, L'/');
    // The text is now "~/buzzer2.json", 14 characters. Backspace at the end leaves 13, the step
    // left puts the cursor at 12, and delete takes the last character there. Text and cursor both
    // end at 12.
    key(true, KEY_END);
    key(false, 8);  // backspace takes the "n"
    key(true, KEY_LEFT);
    key(true, KEY_DC);  // delete takes the "o" under the cursor
    EXPECT_EQ(editor.Text(), U"~/buzzer2.js");
    EXPECT_EQ(editor.Cursor(), 12u);
    EXPECT_EQ(key(false, 21), LineEditor::Outcome::kEditing);  // Ctrl-U
    EXPECT_EQ(editor.Text(), U"");
    // An empty line can be confirmed too: the editor reports the key and leaves it to its caller
    // to judge the text.
    EXPECT_EQ(key(false, L'\r'), LineEditor::Outcome::kConfirmed);
    EXPECT_EQ(key(false, 27), LineEditor::Outcome::kCancelled);
}

TEST(DataFilePath, TypedNamesBecomeAbsolute) {
    EXPECT_EQ(AbsoluteFilePath("~/a.json", "/home/kim", "/work"), "/home/kim/a.json");
    // A slash at the end of the home folder is dropped here, and one at the end of the working
    // folder is not doubled in the case with "./" below.
    EXPECT_EQ(AbsoluteFilePath("~", "/home/kim/", "/work"), "/home/kim");
    EXPECT_EQ(AbsoluteFilePath("a.json", "/home/kim", "/work"), "/work/a.json");
    EXPECT_EQ(AbsoluteFilePath("./a.json", "/home/kim", "/work/"), "/work/a.json");
    EXPECT_EQ(AbsoluteFilePath("/tmp/a.json", "/home/kim", "/work"), "/tmp/a.json");
    // The home folder may be null when the name does not need it. This one is taken as an ordinary
    // relative name.
    EXPECT_EQ(AbsoluteFilePath("~kim/a", nullptr, "/w"), "/w/~kim/a") << "only ~ and ~/ stand for the home folder";
    EXPECT_EQ(ReasonAfterPath("/d/b.dat: cannot create a temporary file: No space", "/d/b.dat"),
              "cannot create a temporary file: No space");
    // A second path in brackets after the first is dropped with it, up to the colon.
    EXPECT_EQ(ReasonAfterPath("/d/b.dat (/e/c.dat): cannot rename: Busy", "/d/b.dat"), "cannot rename: Busy");
    // The path is cut off at the start of a message only. In the middle it is part of the
    // sentence, so the message stays whole.
    EXPECT_EQ(ReasonAfterPath("not replaced: /d/b.dat is a folder", "/d/b.dat"), "not replaced: /d/b.dat is a folder");
}

}  // namespace
}  // namespace larkspur
