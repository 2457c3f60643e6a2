// Composes the terminal's screen (title, page, line under the page, status and keys) and puts it on the terminal.
#include "host/terminal/TerminalScreen.h"

#include <algorithm>

#include <curses.h>

#include "formview/HostMessages.h"
#include "host/session/TextCells.h"
#include "host/terminal/PageLayout.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

// Rows below the page: the line about what is shown, the status line(s),
// the keys.
std::vector<std::u32string> StatusLines(const std::string& status, int columns) {
    std::vector<std::u32string> lines = WrapText(Utf8ToCodePoints(status), std::max(1, columns - 2));
    if (static_cast<int>(lines.size()) > TerminalScreen::kMaxStatusLines) {
        lines.resize(TerminalScreen::kMaxStatusLines);
        std::u32string& last = lines.back();
        while (!last.empty() && CellWidth(last) + 3 > columns - 2) last.pop_back();
        last += U"...";
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// The keys that fit in `width` cells: the hints are items apart by two
// blanks, the most needed last ("q Quit"), so the first ones give way.
std::u32string FitKeyHints(const std::u32string& hints, int width) {
    std::vector<std::u32string> items;
    for (size_t at = 0; at <= hints.size();) {
        size_t end = hints.find(U"  ", at);
        if (end == std::u32string::npos) end = hints.size();
        if (end > at) items.push_back(hints.substr(at, end - at));
        at = end + 2;
    }
    auto joined = [&](size_t first) {
        std::u32string line;
        for (size_t i = first; i < items.size(); ++i) line += (line.empty() ? U"" : U"  ") + items[i];
        return line;
    };
    size_t first = 0;
    while (first + 1 < items.size() && CellWidth(joined(first)) > width) ++first;
    return joined(first);
}

// The leftmost column of the shown controls on the row of `cell`.
int LeftmostOnRow(const std::vector<WindowInfo>& windows, const PageLayout& layout, const CellRect& cell) {
    int left = cell.column;
    for (size_t i = 0; i < windows.size(); ++i) {
        const WindowInfo& w = windows[i];
        if (w.kind == ControlKind::Page || w.kind == ControlKind::GroupBox || !w.shown) continue;
        const CellRect& c = layout.cells[i];
        if (c.row == cell.row) left = std::min(left, c.column);
    }
    return left;
}

}  // namespace

TerminalScreen::TerminalScreen(const LarkspurSession& screenSession, const PageNavigator& navigator,
                               const TerminalGuard& terminal)
    : session(screenSession), page(navigator), guard(terminal) {}

CellCanvas TerminalScreen::Compose() const {
    int rows = std::max(LINES, 1), columns = std::max(COLS, 1);
    CellCanvas canvas(rows, columns);
    if (!LargeEnough(rows, columns)) {
        ComposeTooSmall(canvas);
        return canvas;
    }
    // Title bar.
    canvas.Fill(0, 0, columns, U' ', kLookReverse);
    const std::u32string title =
        platform::Utf16ToCodePoints(kUtilityName) + U" - " + Utf8ToCodePoints(Tr(UiText::kTitle));
    int used = canvas.Put(0, 1, title, kLookReverse | kLookBold);
    const LarkspurOptions& o = session.Options();
    const std::string printer =
        o.printer == PrinterKind::Tcp
            ? Tr(UiText::kPrinterTcp, {(o.tcpHost.find(':') != std::string::npos ? "[" + o.tcpHost + "]" : o.tcpHost) +
                                       ":" + std::to_string(o.tcpPort)})
            : Tr(UiText::kPrinterBuiltIn);
    std::u32string right = Utf8ToCodePoints(printer);
    int rightWidth = CellWidth(right);
    if (used + rightWidth + 4 < columns) canvas.Put(0, columns - rightWidth - 1, right, kLookReverse);

    const std::vector<std::u32string> status = StatusLines(this->status, columns);
    const int statusTop = rows - 1 - static_cast<int>(status.size());
    // The line about what is shown wraps too: its instruction is at its end.
    std::vector<std::u32string> state = WrapText(Utf8ToCodePoints(Tr(shownState)), std::max(1, columns - 2));
    if (state.size() > 2) state.resize(2);
    const int stateRow = statusTop - static_cast<int>(state.size());
    const int pageRows = std::max(1, stateRow - kPageTop);

    if (starting) {
        canvas.Put(kPageTop + 1, kPageLeft, Utf8ToCodePoints(Tr(UiText::kStarting)));
    } else if (session.PageShown()) {
        ComposePage(canvas, pageRows);
        for (size_t i = 0; i < state.size(); ++i)
            canvas.Put(stateRow + static_cast<int>(i), 1, state[i], kLookDim, columns - 2);
    } else {
        canvas.Put(kPageTop + 1, kPageLeft, Utf8ToCodePoints(Tr(UiText::kPageNotShown)));
        canvas.Put(kPageTop + 2, kPageLeft, Utf8ToCodePoints(Tr(UiText::kPageNotShownHint)));
    }

    for (size_t i = 0; i < status.size(); ++i) canvas.Put(statusTop + static_cast<int>(i), 1, status[i]);
    canvas.Fill(rows - 1, 0, columns, U' ', kLookReverse);
    canvas.Put(rows - 1, 1, FitKeyHints(Utf8ToCodePoints(Tr(UiText::kKeyHints)), columns - 2), kLookReverse,
               columns - 2);
    if (progress) DrawProgressBox(canvas, *progress);
    return canvas;
}

void TerminalScreen::ComposeTooSmall(CellCanvas& canvas) const {
    const std::string notice = Tr(UiText::kTooSmall, {std::to_string(canvas.Columns()), std::to_string(canvas.Rows()),
                                                      std::to_string(kMinColumns), std::to_string(kMinRows)});
    std::vector<std::u32string> lines = WrapText(Utf8ToCodePoints(notice), std::max(1, canvas.Columns() - 2));
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < canvas.Rows(); ++i)
        canvas.Put(static_cast<int>(i), 1, lines[i], kLookBold);
}

void TerminalScreen::ComposePage(CellCanvas& canvas, int pageRows) const {
    const int columns = canvas.Columns();
    const std::vector<WindowInfo>& windows = page.Windows();
    const RenderState state = page.View();
    // The room is the whole width: a page that needs it gives up its margin.
    const PageLayout layout = LayOutPage(windows, page.Metrics(), pageRows, columns);
    const CellRect& extent = layout.extent;
    // The page's corner: a page that needs the whole width gives up the margin.
    const int originColumn = std::min(kPageLeft, std::max(0, columns - extent.width));
    const int viewWidth = columns - originColumn;

    // Scroll so that the focused control, and an open list below it, are in
    // view, and with it the label on its left when the row fits; a control
    // wider than the view shows its left edge.
    int offset = 0, offsetX = 0;
    const HWND target = state.openCombo ? state.openCombo : state.focus;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!target || windows[i].hwnd != target) continue;
        const CellRect& r = layout.cells[i];
        if (extent.height > pageRows) {
            int bottom = r.row + (state.openCombo ? OpenListHeight(windows[i].items.size()) + 1 : 1);
            if (bottom > pageRows) offset = bottom - pageRows;
            offset = std::min(offset, r.row);
        }
        if (extent.width > viewWidth) {
            const int right = r.column + r.width;
            const int rowLeft = LeftmostOnRow(windows, layout, r);
            if (r.width > viewWidth) {
                offsetX = r.column;
            } else if (right - rowLeft <= viewWidth) {
                offsetX = std::min(rowLeft, std::max(0, right - viewWidth));
            } else {
                offsetX = std::max(0, right - viewWidth);
            }
        }
        break;
    }
    CellCanvas drawn(std::max(pageRows, 1), columns);
    RenderPage(windows, layout.cells, state, drawn, -offset, originColumn - offsetX);
    for (int r = 0; r < drawn.Rows(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = drawn.At(r, c);
            if (cell.continuation) continue;
            canvas.Put(kPageTop + r, c, std::u32string(1, cell.ch), cell.look, 2);
        }
    }
    // What lies out of view is marked at the edges.
    if (offset > 0)
        canvas.Put(kPageTop, std::max(0, columns - 14), U"▲ " + Utf8ToCodePoints(Tr(UiText::kMoreAbove)), kLookBold);
    if (extent.height - offset > pageRows)
        canvas.Put(kPageTop + pageRows - 1, std::max(0, columns - 14), U"▼ " + Utf8ToCodePoints(Tr(UiText::kMoreBelow)),
                   kLookBold);
    if (offsetX > 0)
        for (int r = 0; r < pageRows; r += 4) canvas.Put(kPageTop + r, 0, U"◀", kLookBold);
    if (extent.width - offsetX > viewWidth)
        for (int r = 0; r < pageRows; r += 4) canvas.Put(kPageTop + r, columns - 1, U"▶", kLookBold);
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
        case U'▲':
            return U'^';
        case U'▼':
            return U'v';
        case U'◀':
            return U'<';
        case U'▶':
            return U'>';
        default:
            return c < 0x80 ? c : U'?';
    }
}

void TerminalScreen::Show(const CellCanvas& canvas) const {
    for (int r = 0; r < canvas.Rows() && r < LINES; ++r) {
        for (int c = 0; c < canvas.Columns() && c < COLS; ++c) {
            const Cell& cell = canvas.At(r, c);
            if (cell.continuation) continue;
            attr_t attrs = A_NORMAL;
            if (cell.look & kLookBold) attrs |= A_BOLD;
            if (cell.look & kLookDim) attrs |= A_DIM;
            if (cell.look & kLookReverse) attrs |= A_REVERSE;
            if (cell.look & kLookUnderline) attrs |= A_UNDERLINE;
            wchar_t text[2] = {static_cast<wchar_t>(Displayable(cell.ch)), 0};
            cchar_t cc;
            setcchar(&cc, text, attrs, 0, nullptr);
            // The bottom-right cell too: without scrolling (scrollok is off),
            // ncurses writes it and only reports that the cursor cannot move on.
            mvadd_wch(r, c, &cc);
        }
    }
    refresh();
}

}  // namespace larkspur
