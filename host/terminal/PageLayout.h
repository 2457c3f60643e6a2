// PageLayout: where each shown window of the page goes on a terminal of a
// given size, in cells.
//
// The natural layout maps dialog units to cells by the page font's base
// units (PageRenderer's ToCellRect): one cell across per four horizontal
// dialog units, one row per eight vertical ones, so the page keeps its
// proportions. When that does not fit the room given, the layout is made
// compact in the direction that does not fit, keeping the page's order and
// alignment:
//   rows     the rows the shown controls and frame edges stand on, in their
//            order, with at most one blank row between two (none when even
//            that does not fit): the rows of hidden controls take no room;
//   columns  the left edges of the shown controls, in their order, each as
//            far left as what stands to its left on the same rows allows: a
//            label or a radio button takes its text's width, a combo box the
//            width of its longest item (the same for every box of a column),
//            a button its text's; a frame keeps a blank column inside each
//            side.
// A compact page that still does not fit is scrolled by the screen.
//
// No state; any thread.
#pragma once

#include <vector>

#include "host/session/WindowSnapshot.h"
#include "host/terminal/PageRenderer.h"

namespace larkspur {

struct PageLayout {
    // One per window of the snapshot, in its order; only shown children are
    // meaningful.
    std::vector<CellRect> cells;
    // Rows and columns the shown children take, from the page's corner.
    CellRect extent{0, 0, 0, 0};
    bool compactRows = false;
    bool compactColumns = false;
};

// The layout of `windows` for a room of `rows` x `columns` cells.
PageLayout LayOutPage(const std::vector<WindowInfo>& windows, const CellMetrics& metrics, int rows, int columns);

// The layout in dialog units mapped by the base units, whatever the room.
PageLayout NaturalLayout(const std::vector<WindowInfo>& windows, const CellMetrics& metrics);

}  // namespace larkspur
