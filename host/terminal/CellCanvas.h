// CellCanvas: a grid of terminal cells (a code point and its look) that the
// screen is composed on before the terminal shows it. Keeping the picture as
// plain data lets the same drawing code feed ncurses, a text capture for the
// README and the unit tests.
//
// A wide character takes two cells: the first holds it, the second is marked
// as its continuation. Writing over half of a wide character blanks the other
// half, so the grid never holds a broken character. Everything outside the
// grid is clipped.
//
// Not thread-safe; one owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkspur {

// Looks of a cell; combinable.
enum CellLook : uint8_t {
    kLookPlain = 0,
    kLookBold = 1,
    kLookDim = 2,      // disabled controls
    kLookReverse = 4,  // the focused control, the chosen list item
    kLookUnderline = 8,
};

struct Cell {
    char32_t ch = U' ';
    uint8_t look = kLookPlain;
    bool continuation = false;  // right half of the wide character to its left
};

class CellCanvas {
public:
    CellCanvas(int rows, int columns);

    int Rows() const { return rows; }
    int Columns() const { return columns; }
    const Cell& At(int row, int column) const;

    void Clear();
    // Writes text from (row, column), taking at most maxWidth cells (-1: to
    // the right edge). Answers the number of cells used. A wide character
    // that does not fit whole is left out.
    int Put(int row, int column, const std::u32string& text, uint8_t look = kLookPlain, int maxWidth = -1);
    // Fills width cells with one character.
    void Fill(int row, int column, int width, char32_t ch, uint8_t look = kLookPlain);
    // Adds a look to cells already written (the focus highlight).
    void AddLook(int row, int column, int width, uint8_t look);
    // A frame of line-drawing characters; a title goes into the top edge.
    void Frame(int row, int column, int height, int width, const std::u32string& title = {}, uint8_t look = kLookPlain);

    // The grid as UTF-8 lines (continuation cells skipped, trailing blanks
    // removed), each ended by a line feed.
    std::string ToText() const;
    // One row as code points, trailing blanks kept.
    std::u32string RowText(int row) const;

private:
    // A character of its own, or the left half of a wide one.
    void PutCell(int row, int column, char32_t ch, uint8_t look);
    // The right half of the wide character just written to its left.
    void PutContinuation(int row, int column, uint8_t look);
    void Write(int row, int column, const Cell& cell);
    void BreakWideAt(int row, int column, const Cell& incoming);

    int rows;
    int columns;
    std::vector<Cell> cells;
};

}  // namespace larkspur
