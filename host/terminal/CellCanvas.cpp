// The grid of terminal cells a screen is composed on before it is shown.
#include "host/terminal/CellCanvas.h"

#include "host/session/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

// Holds the picture as one row-by-row array and changes characters through a single path: Put,
// Fill and Frame end in PutCell or PutContinuation, and both go through Write. Write clips to the
// grid, lets BreakWideAt mend a wide character about to lose a half, then stores the cell.
// Negative sizes become 0, which leaves an empty grid where writes do nothing and reads give a
// blank.
CellCanvas::CellCanvas(int rowCount, int columnCount)
    : rows(rowCount > 0 ? rowCount : 0),
      columns(columnCount > 0 ? columnCount : 0),
      cells(static_cast<size_t>(rows) * static_cast<size_t>(columns)) {}

const Cell& CellCanvas::At(int row, int column) const {
    static const Cell outside{};
    if (row < 0 || row >= rows || column < 0 || column >= columns) return outside;
    // Cells lie row after row: with 80 columns, row 2, column 5 is index 165.
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
}

void CellCanvas::Clear() {
    for (Cell& c : cells) c = Cell{};
}

void CellCanvas::BreakWideAt(int row, int column, const Cell& incoming) {
    // Overwriting either half of a wide character leaves a blank in the other.
    // The right half of a new wide character is written just after its left
    // half, which must then be kept.
    Cell& here = cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
    if (here.continuation && column > 0) {
        if (incoming.continuation) return;
        Cell& left = cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column - 1)];
        left.ch = U' ';
    } else if (!here.continuation && CellWidth(here.ch) == 2 && column + 1 < columns) {
        Cell& right = cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column + 1)];
        right.ch = U' ';
        // The mark must go too, or RowText would skip this blank and the row would come out one
        // character short.
        right.continuation = false;
    }
}

void CellCanvas::Write(int row, int column, const Cell& cell) {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return;
    BreakWideAt(row, column, cell);
    cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] = cell;
}

void CellCanvas::PutCell(int row, int column, char32_t ch, uint8_t look) {
    Write(row, column, Cell{.ch = ch, .look = look});
}

void CellCanvas::PutContinuation(int row, int column, uint8_t look) {
    Write(row, column, Cell{.ch = U' ', .look = look, .continuation = true});
}

// Cells left of column 0 are counted in `used` but not drawn, so the rest of the text keeps its
// place: "AB" at column -1 shows only B, at column 0.
int CellCanvas::Put(int row, int column, const std::u32string& text, uint8_t look, int maxWidth) {
    if (row < 0 || row >= rows) return 0;
    int limit = maxWidth < 0 ? columns - column : maxWidth;
    int used = 0;
    for (char32_t ch : text) {
        int w = CellWidth(ch);
        if (w == 0) continue;  // combining marks and controls are not drawn on their own
        // Stops at the first character that does not fit instead of trying narrower ones after it.
        // Two wide characters with maxWidth 3 draw one and answer 2.
        if (used + w > limit) break;
        int at = column + used;
        if (at >= 0 && at + w <= columns) {
            PutCell(row, at, ch, look);
            if (w == 2) PutContinuation(row, at + 1, look);
        }
        used += w;
    }
    return used;
}

void CellCanvas::Fill(int row, int column, int width, char32_t ch, uint8_t look) {
    for (int i = 0; i < width; ++i) PutCell(row, column + i, ch, look);
}

void CellCanvas::AddLook(int row, int column, int width, uint8_t look) {
    if (row < 0 || row >= rows) return;
    for (int i = 0; i < width; ++i) {
        int at = column + i;
        if (at < 0 || at >= columns) continue;
        // Goes around Write, so characters and continuation marks stay as they are. Bold (1) with
        // reverse (4) added gives 5.
        cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(at)].look |= look;
    }
}

// Draws only the edges; what lies inside stays, so a caller wanting an empty box fills it first.
void CellCanvas::Frame(int row, int column, int height, int width, const std::u32string& title, uint8_t look) {
    if (height < 2 || width < 2) return;
    int bottom = row + height - 1, right = column + width - 1;
    Fill(row, column + 1, width - 2, U'─', look);
    Fill(bottom, column + 1, width - 2, U'─', look);
    for (int r = row + 1; r < bottom; ++r) {
        PutCell(r, column, U'│', look);
        PutCell(r, right, U'│', look);
    }
    PutCell(row, column, U'┌', look);
    PutCell(row, right, U'┐', look);
    PutCell(bottom, column, U'└', look);
    PutCell(bottom, right, U'┘', look);
    if (!title.empty() && width > 4) {
        // The title starts two cells in and ends before the last two, keeping a piece of line
        // beside each corner: at width 10 it may take cells 2 to 7.
        int used = Put(row, column + 2, U" " + title + U" ", look, width - 4);
        (void)used;
    }
}

std::u32string CellCanvas::RowText(int row) const {
    std::u32string text;
    if (row < 0 || row >= rows) return text;
    for (int c = 0; c < columns; ++c) {
        const Cell& cell = At(row, c);
        // A wide character gives one code point for its two cells, so the text can be shorter than
        // the column count.
        if (!cell.continuation) text.push_back(cell.ch);
    }
    return text;
}

std::string CellCanvas::ToText() const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        std::u32string line = RowText(r);
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out += platform::CodePointsToUtf8(line);
        out += '\n';
    }
    return out;
}

}  // namespace larkspur
