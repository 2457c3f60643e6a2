// A message box drawn over the terminal's screen, answered by its keys, and ended by a pending quit.
#include "host/terminal/MessageBoxView.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "host/session/MessageBoxButtons.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/TerminalGuard.h"
#include "host/terminal/TerminalKey.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

// Shows a box over the composed screen and answers with the id of the button chosen.
// SpecOfMessageBox turns a recorded Windows box into a BoxSpec, the same form the front end's own
// questions use. Run then composes the screen, draws the box on it, shows it and reads a key,
// until a press, Esc or a pending quit ends the loop. Keys in between only move `selected`, which
// Draw reads for the highlight.
std::u32string IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONWARNING:
            return U"(!) ";
        case MB_ICONQUESTION:
            return U"(?) ";
        case MB_ICONERROR:
            return U"(x) ";
        case MB_ICONINFORMATION:
            return U"(i) ";
        default:
            return U"";
    }
}

UiText ButtonText(int id) {
    switch (id) {
        case IDOK:
            return UiText::kButtonOk;
        case IDCANCEL:
            return UiText::kButtonCancel;
        case IDABORT:
            return UiText::kButtonAbort;
        case IDRETRY:
            return UiText::kButtonRetry;
        case IDIGNORE:
            return UiText::kButtonIgnore;
        case IDYES:
            return UiText::kButtonYes;
        case IDNO:
            return UiText::kButtonNo;
        default:
            return UiText::kButtonOk;
    }
}

// Changes ASCII capitals only; other characters come back as they are.
wint_t Lower(wint_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

}  // namespace

BoxSpec SpecOfMessageBox(const MessageBoxRecorder::Box& box) {
    BoxSpec content;
    content.caption = platform::Utf16ToUtf8(box.caption);
    content.text = platform::Utf16ToUtf8(box.text);
    content.icon = box.type & MB_ICONMASK;
    const std::vector<int> ids = ButtonsOf(box.type);
    for (int id : ids) {
        BoxButton button;
        button.id = id;
        button.label = Tr(ButtonText(id));
        // The English initial, and the label's own when it is another letter.
        button.keys.push_back(Lower(static_cast<wint_t>(ButtonName(id)[0])));
        const std::u32string label = Utf8ToCodePoints(button.label);
        if (!label.empty() && label[0] < 0x80) {
            wint_t own = Lower(static_cast<wint_t>(label[0]));
            if (own != button.keys.front()) button.keys.push_back(own);
        }
        content.buttons.push_back(std::move(button));
    }
    const int def = DefaultButtonOf(box.type);
    // If the default is not among the buttons, this index equals their count, and the
    // MessageBoxView constructor falls back to the first button.
    content.defaultButton = static_cast<size_t>(std::find(ids.begin(), ids.end(), def) - ids.begin());
    // Esc means Cancel where there is one, else No, else the first button: a Yes/No box answers
    // No, a box with OK alone answers OK.
    content.escapeAnswer = HasButton(box.type, IDCANCEL) ? IDCANCEL : HasButton(box.type, IDNO) ? IDNO : ids.front();
    return content;
}

MessageBoxView::MessageBoxView(const TerminalScreen& base, BoxSpec boxSpec)
    : screen(base), content(std::move(boxSpec)) {
    // Run divides by the number of buttons and indexes with `selected`, so there must be at least
    // one.
    if (content.buttons.empty()) content.buttons.push_back(BoxButton{Tr(UiText::kButtonOk), IDOK, {L'o'}});
    selected = content.defaultButton < content.buttons.size() ? content.defaultButton : 0;
}

int MessageBoxView::Run() {
    // Keys typed before the box appeared must not answer it.
    TerminalKey::DiscardTyped();
    const size_t count = content.buttons.size();
    while (true) {
        // Composed anew each turn: a highlight is only ever added to a canvas, so reusing the last
        // one would leave the former button marked.
        CellCanvas canvas = screen.Compose();
        Draw(canvas);
        screen.Show(canvas);
        std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs);
        if (!key) {
            // Asked to quit (a signal, a closed terminal): the box gets the
            // answer that agrees to nothing, as Esc would give.
            if (TerminalGuard::QuitRequested()) return content.escapeAnswer;
            continue;
        }
        // The count is added before 1 is taken off because the index is unsigned. With three
        // buttons, going left from 0 gives (0 + 3 - 1) % 3 = 2.
        if (key->IsFunction(KEY_LEFT) || key->IsBackTab()) selected = (selected + count - 1) % count;
        if (key->IsFunction(KEY_RIGHT) || key->IsTab()) selected = (selected + 1) % count;
        if (key->IsPress()) return content.buttons[selected].id;
        if (key->IsEscape()) return content.escapeAnswer;
        // A button's key only chooses it: one stray key never answers a box
        // (some answers lose the settings); Enter confirms.
        if (std::optional<wint_t> c = key->Char()) {
            for (size_t i = 0; i < count; ++i)
                for (wint_t k : content.buttons[i].keys)
                    if (Lower(*c) == k) selected = i;
        }
    }
}

std::string MessageBoxView::KeyLine() const {
    std::string keys;
    for (const BoxButton& button : content.buttons) {
        std::string own;
        // A button's keys are joined by a slash and the buttons by a space, as in "r a q/b".
        for (wint_t k : button.keys) own += (own.empty() ? "" : "/") + platform::CodePointsToUtf8(std::u32string(1, k));
        keys += (keys.empty() ? "" : " ") + own;
    }
    // Stays when no button carries the Esc answer, as in the question on unsaved data, where Esc
    // means staying.
    std::string escape = Tr(UiText::kBoxEscapeBack);
    for (const BoxButton& button : content.buttons)
        if (button.id == content.escapeAnswer) escape = button.label;
    return Tr(UiText::kBoxHints, {keys, escape});
}

void MessageBoxView::Draw(CellCanvas& canvas) const {
    std::u32string buttonLine;
    std::vector<std::pair<int, int>> buttonSpans;  // column, width
    for (size_t i = 0; i < content.buttons.size(); ++i) {
        if (i) buttonLine += U"   ";
        std::u32string b = U"[ " + Utf8ToCodePoints(content.buttons[i].label) + U" ]";
        // Measured before the button is appended, in cells from the start of the line. "[ OK ]"
        // and "[ No ]" give (0, 6) and (9, 6), with three blanks between them.
        buttonSpans.push_back({CellWidth(buttonLine), CellWidth(b)});
        buttonLine += b;
    }
    int maxWidth = std::max(20, canvas.Columns() - 6);
    std::vector<std::u32string> lines = WrapText(IconOf(content.icon) + Utf8ToCodePoints(content.text), maxWidth - 4);
    const std::u32string caption = Utf8ToCodePoints(content.caption);
    // Frame gives the title four cells less than the width and puts a blank on both sides of it,
    // so the caption needs at least six extra cells to show whole.
    int width = std::max({CellWidth(buttonLine) + 4, CellWidth(caption) + 8, 30});
    for (const auto& l : lines) width = std::max(width, CellWidth(l) + 4);
    width = std::min(width, canvas.Columns());
    // A text taller than the screen shows its start; the buttons stay.
    const int maxLines = std::max(1, canvas.Rows() - 5);
    if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<size_t>(maxLines));
    // The five extra rows are the two edges, a blank above the text, a blank below it and the
    // button row. With 24 rows, at most 19 lines of text are kept.
    int height = static_cast<int>(lines.size()) + 5;
    int top = std::max(0, (canvas.Rows() - height) / 2);
    int left = std::max(0, (canvas.Columns() - width) / 2);
    // Wipes the page behind the box, since Frame draws only the edges.
    for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
    canvas.Frame(top, left, height, width, caption, kLookBold);
    for (size_t i = 0; i < lines.size(); ++i) canvas.Put(top + 2 + static_cast<int>(i), left + 2, lines[i]);
    int buttonsLeft = left + std::max(0, (width - CellWidth(buttonLine)) / 2);
    int buttonsRow = top + height - 2;
    canvas.Put(buttonsRow, buttonsLeft, buttonLine);
    // The page's key line would be wrong under a box: it says what the box
    // takes instead.
    canvas.Fill(canvas.Rows() - 1, 0, canvas.Columns(), U' ', kLookReverse);
    canvas.Put(canvas.Rows() - 1, 1, Utf8ToCodePoints(KeyLine()), kLookReverse, canvas.Columns() - 2);
    if (selected < buttonSpans.size())
        canvas.AddLook(buttonsRow, buttonsLeft + buttonSpans[selected].first, buttonSpans[selected].second,
                       kLookReverse);
}

}  // namespace larkspur
