// PageRenderer: draws a snapshot of the page's windows (WindowSnapshot.h)
// onto a CellCanvas, each control at the cells its pixel rectangle maps to.
//
// One cell is one dialog base unit of the page's font across (4 horizontal
// dialog units) and one base unit down (8 vertical dialog units), so a
// template laid out in dialog units keeps its proportions on the terminal.
// Hidden windows are not drawn; disabled ones are dim; the focused control is
// shown in reverse video. Radio buttons read "(*) text" or "( ) text", check
// boxes "[x] text", combo boxes "[selected item   v]" on one row (the height
// of a combo rectangle includes its drop-down list, which is drawn only while
// open), push buttons "[ text ]", group boxes as a frame with their text in
// the top edge.
//
// No state; any thread (it only reads the snapshot).
#pragma once

#include <vector>

#include "host/session/WindowSnapshot.h"
#include "host/terminal/CellCanvas.h"
#include "platform/win32.h"

namespace larkspur {

struct CellMetrics {
    int pixelsPerColumn = 6;  // the dialog font's horizontal base unit
    int pixelsPerRow = 13;    // its vertical base unit
};

struct CellRect {
    int row = 0;
    int column = 0;
    int height = 1;
    int width = 1;
};

// The cells a control's rectangle covers: rows from the one holding its top
// edge, columns from the nearest cell edges. Combo boxes, buttons, statics and
// radio buttons take one row whatever their height, since a terminal line is
// as tall as a line of the dialog font.
CellRect ToCellRect(const RECT& pixels, const CellMetrics& metrics, ControlKind kind);

struct RenderState {
    HWND focus = nullptr;      // drawn in reverse video
    HWND openCombo = nullptr;  // its list is drawn below it
    int openIndex = -1;        // the highlighted item of the open list
};

// Draws the page's shown children; the page window itself adds nothing.
// (originRow, originColumn) is where the page's top-left corner goes.
void RenderPage(const std::vector<WindowInfo>& windows, const CellMetrics& metrics, const RenderState& state,
                CellCanvas& canvas, int originRow, int originColumn);
// The same with the cells of each window given (one per window, in the
// snapshot's order; PageLayout.h makes them).
void RenderPage(const std::vector<WindowInfo>& windows, const std::vector<CellRect>& cells, const RenderState& state,
                CellCanvas& canvas, int originRow, int originColumn);

// Cells (rows, columns) the shown children of the page take, from the page's
// corner: what a terminal needs to show the whole page.
CellRect PageExtent(const std::vector<WindowInfo>& windows, const CellMetrics& metrics);

// Rows of the open list of a combo box with this many items (frame included).
int OpenListHeight(size_t itemCount);

}  // namespace larkspur
