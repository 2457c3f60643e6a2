/*
 * Builds the whole terminal picture in memory as a grid of cells and then writes it out through
 * curses in one pass. Compose reads the session, the navigator, the status and the progress value
 * afresh on each call, so a changed status or percentage appears at the next Draw. ComposePage
 * adds the scrolled page between the title and the status line, and Show turns looks into curses
 * attributes. The session, navigator and guard are held by reference and must outlive the screen.
 */
#include "host/larkspur/TerminalScreen.h"

#include <algorithm>

#include <curses.h>

#include "formview/HostMessages.h"
#include "host/larkspur/ProgressBox.h"
#include "host/larkspur/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

TerminalScreen::TerminalScreen(const LarkspurSession& screenSession, const PageNavigator& navigator,
                               const TerminalGuard& terminal)
    : session(screenSession), page(navigator), guard(terminal) {}

CellCanvas TerminalScreen::Compose() const {
    int rows = std::max(LINES, 1), columns = std::max(COLS, 1);
    CellCanvas canvas(rows, columns);
    // Title bar.
    canvas.Fill(0, 0, columns, U' ', kLookReverse);
    canvas.Put(0, 1, platform::Utf16ToCodePoints(kUtilityName) + U" - Buzzer settings", kLookReverse | kLookBold);
    std::u32string right = Utf8ToCodePoints(session.PrinterDescription());
    int rightWidth = CellWidth(right);
    // Draws the printer text only where it leaves the title its 38 columns: a text of 20 cells
    // needs at least 59 columns and then starts at column 38, with the last column left blank.
    if (rightWidth + 38 < columns) canvas.Put(0, columns - rightWidth - 1, right, kLookReverse);

    if (session.PageShown()) {
        ComposePage(canvas);
    } else {
        canvas.Put(kPageTop + 1, kPageLeft, U"The buzzer settings page is not shown.");
        canvas.Put(kPageTop + 2, kPageLeft, U"Press m and choose \"Show the page\" to bring it back.");
    }

    canvas.Put(rows - 2, 1, Utf8ToCodePoints(status));
    canvas.Fill(rows - 1, 0, columns, U' ', kLookReverse);
    canvas.Put(rows - 1, 1, U"Tab move  Space/Enter press  Arrows choose  s Set  m Menu  q Quit", kLookReverse);
    // Comes last so that the box lies over the page; 0 still draws it, a negative value does not.
    if (progress >= 0) DrawProgressBox(canvas, progress);
    return canvas;
}

void TerminalScreen::ComposePage(CellCanvas& canvas) const {
    const int columns = canvas.Columns();
    // Two rows above the page and two below are taken: 24 terminal rows leave 20.
    const int pageRows = canvas.Rows() - kPageTop - 2;
    const CellMetrics& metrics = page.Metrics();
    const RenderState state = page.View();
    CellRect extent = PageExtent(page.Windows(), metrics);
    // Scroll so that the focused control, and an open list below it, are in
    // view on a small terminal.
    int offset = 0, offsetX = 0;
    // An open list takes precedence over the focus, because its items need the room below the
    // control.
    const WindowInfo* w = page.Find(state.openCombo ? state.openCombo : state.focus);
    if (w && (extent.height > pageRows || extent.width + kPageLeft > columns)) {
        CellRect r = ToCellRect(w->rect, metrics, w->kind);
        // With 20 page rows, a focused control at row 25 and no open list, bottom is 26 and offset
        // 6, so the control lands on row 19, the last one visible.
        int bottom = r.row + (state.openCombo ? OpenListHeight(w->items.size()) + 1 : 1);
        if (bottom > pageRows) offset = bottom - pageRows;
        int right = kPageLeft + r.column + std::max(r.width, 8);
        // With 80 columns and a right edge of 90 the page moves 11 to the left; the edge is then
        // at 79, which keeps the last column free.
        if (right > columns) offsetX = right - columns + 1;
    }
    // A canvas of its own clips the scrolled page, so rows moved out of view cannot run into the
    // title or the status line.
    CellCanvas drawn(std::max(pageRows, 1), columns);
    RenderPage(page.Windows(), metrics, state, drawn, -offset, kPageLeft - offsetX);
    for (int r = 0; r < drawn.Rows(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = drawn.At(r, c);
            if (cell.continuation) continue;
            canvas.Put(kPageTop + r, c, std::u32string(1, cell.ch), cell.look, 2);
        }
    }
}

char32_t TerminalScreen::Displayable(char32_t c) const {
    if (guard.Utf8()) return c;
    switch (c) {
        case U'─':
            return U'-';
        case U'│':
            return U'|';
        case U'┌':
        case U'┐':
        case U'└':
        case U'┘':
            return U'+';
        default:
            return c < 0x80 ? c : U'?';
    }
}

void TerminalScreen::Show(const CellCanvas& canvas) const {
    for (int r = 0; r < canvas.Rows() && r < LINES; ++r) {
        for (int c = 0; c < canvas.Columns() && c < COLS; ++c) {
            if (r == LINES - 1 && c == COLS - 1) continue;  // writing there would scroll
            const Cell& cell = canvas.At(r, c);
            // The wide character in the cell before already covers this column; writing here would
            // overwrite half of it.
            if (cell.continuation) continue;
            attr_t attrs = A_NORMAL;
            if (cell.look & kLookBold) attrs |= A_BOLD;
            if (cell.look & kLookDim) attrs |= A_DIM;
            if (cell.look & kLookReverse) attrs |= A_REVERSE;
            if (cell.look & kLookUnderline) attrs |= A_UNDERLINE;
            wchar_t text[2] = {static_cast<wchar_t>(Displayable(cell.ch)), 0};
            cchar_t cc;
            setcchar(&cc, text, attrs, 0, nullptr);
            mvadd_wch(r, c, &cc);
        }
    }
    // mvadd_wch changes just the curses window in memory; the terminal shows nothing new until
    // this call.
    refresh();
}

}  // namespace larkspur
