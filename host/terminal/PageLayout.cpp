// Where each shown window of the page goes on a terminal of a given size, shortening labels before it scrolls.
#include "host/terminal/PageLayout.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/session/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

// Cells kept between two controls side by side, and inside a frame.
constexpr int kColumnGap = 2;
constexpr int kFramePadding = 2;  // the frame's own column and a blank one
// The fewest cells a label is cut to: its start and end still say which row
// it is.
constexpr int kShortestLabel = 12;

bool Laid(const WindowInfo& w) { return w.kind != ControlKind::Page && w.shown; }

int TextWidth(const std::u16string& text) { return CellWidth(platform::Utf16ToCodePoints(text)); }

// The cells a control needs to show all of itself (PageRenderer draws it so).
int ContentWidth(const WindowInfo& w) {
    switch (w.kind) {
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            return 4 + TextWidth(w.text);  // "(*) " or "[x] "
        case ControlKind::PushButton:
            return std::max(4 + TextWidth(w.text), 6);  // "[ " text " ]"
        case ControlKind::ComboBox: {
            return std::max(w.items.Widest(&TextWidth) + 4, 5);  // "[" text " v]"
        }
        case ControlKind::StaticText:
        case ControlKind::Other:
            return std::max(1, TextWidth(w.text));
        case ControlKind::GroupBox:
        case ControlKind::Page:
            return 0;
    }
    return 1;
}

bool RowsOverlap(const CellRect& a, const CellRect& b) { return a.row < b.row + b.height && b.row < a.row + a.height; }

bool Inside(const CellRect& inner, const CellRect& frame) {
    return inner.row > frame.row && inner.row + inner.height <= frame.row + frame.height &&
           inner.column > frame.column && inner.column + inner.width <= frame.column + frame.width;
}

CellRect Extent(const std::vector<WindowInfo>& windows, const std::vector<CellRect>& cells) {
    CellRect extent{0, 0, 0, 0};
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!Laid(windows[i])) continue;
        extent.height = std::max(extent.height, cells[i].row + cells[i].height);
        extent.width = std::max(extent.width, cells[i].column + cells[i].width);
    }
    return extent;
}

// Rows: the rows controls and frame edges stand on, closed up to `maxGap`.
void CompactRows(const std::vector<WindowInfo>& windows, const std::vector<CellRect>& natural,
                 std::vector<CellRect>& cells, int maxGap) {
    std::set<int> used;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!Laid(windows[i])) continue;
        used.insert(natural[i].row);
        if (windows[i].kind == ControlKind::GroupBox) used.insert(natural[i].row + natural[i].height - 1);
    }
    std::map<int, int> compact;
    int previous = 0, at = 0;
    bool first = true;
    for (int row : used) {
        at = first ? 0 : at + std::min(row - previous, maxGap);
        compact[row] = at;
        previous = row;
        first = false;
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!Laid(windows[i])) continue;
        const CellRect& n = natural[i];
        cells[i].row = compact[n.row];
        cells[i].height =
            windows[i].kind == ControlKind::GroupBox ? compact[n.row + n.height - 1] - cells[i].row + 1 : n.height;
    }
}

// Columns: each left edge as far left as the controls on its left allow; a
// static text takes at most `labelLimit` cells (the renderer cuts it in its
// middle).
void CompactColumns(const std::vector<WindowInfo>& windows, const std::vector<CellRect>& natural,
                    std::vector<CellRect>& cells, int labelLimit) {
    std::vector<size_t> laid;
    for (size_t i = 0; i < windows.size(); ++i)
        if (Laid(windows[i])) laid.push_back(i);
    std::set<int> edges;
    for (size_t i : laid) edges.insert(natural[i].column);

    // The combo boxes of one column show alike.
    std::map<int, int> comboWidth;
    for (size_t i : laid)
        if (windows[i].kind == ControlKind::ComboBox)
            comboWidth[natural[i].column] = std::max(comboWidth[natural[i].column], ContentWidth(windows[i]));
    auto widthOf = [&](size_t i) {
        if (windows[i].kind == ControlKind::ComboBox) return comboWidth[natural[i].column];
        if (windows[i].kind == ControlKind::StaticText) return std::min(ContentWidth(windows[i]), labelLimit);
        return ContentWidth(windows[i]);
    };

    std::map<int, int> compact;
    bool first = true;
    int previous = 0;
    for (int edge : edges) {
        int at = first ? std::min(edge, 1) : previous + 1;
        for (size_t b : laid) {
            if (natural[b].column != edge) continue;
            for (size_t a : laid) {
                if (natural[a].column >= edge) continue;
                const int left = compact[natural[a].column];
                if (windows[a].kind == ControlKind::GroupBox) {
                    if (Inside(natural[b], natural[a])) at = std::max(at, left + kFramePadding);
                } else if (RowsOverlap(natural[a], natural[b])) {
                    at = std::max(at, left + widthOf(a) + kColumnGap);
                }
            }
        }
        compact[edge] = at;
        previous = at;
        first = false;
    }
    for (size_t i : laid) {
        cells[i].column = compact[natural[i].column];
        if (windows[i].kind != ControlKind::GroupBox) cells[i].width = widthOf(i);
    }
    // A frame closes a blank column after the widest control inside it.
    for (size_t g : laid) {
        if (windows[g].kind != ControlKind::GroupBox) continue;
        int right = cells[g].column + kFramePadding;
        for (size_t i : laid)
            if (i != g && Inside(natural[i], natural[g])) right = std::max(right, cells[i].column + cells[i].width);
        cells[g].width = right + kFramePadding - cells[g].column;
    }
}

}  // namespace

PageLayout NaturalLayout(const std::vector<WindowInfo>& windows, const CellMetrics& metrics) {
    PageLayout layout;
    layout.cells.resize(windows.size());
    for (size_t i = 0; i < windows.size(); ++i)
        if (Laid(windows[i])) layout.cells[i] = ToCellRect(windows[i].rect, metrics, windows[i].kind);
    layout.extent = Extent(windows, layout.cells);
    return layout;
}

PageLayout LayOutPage(const std::vector<WindowInfo>& windows, const CellMetrics& metrics, int rows, int columns) {
    const PageLayout natural = NaturalLayout(windows, metrics);
    PageLayout layout = natural;
    if (natural.extent.height > rows) {
        layout.compactRows = true;
        CompactRows(windows, natural.cells, layout.cells, 2);
        if (Extent(windows, layout.cells).height > rows) CompactRows(windows, natural.cells, layout.cells, 1);
    }
    if (natural.extent.width > columns) {
        layout.compactColumns = true;
        // Labels give up their middles before the page scrolls sideways: a
        // row scrolled to its right-hand control would lose the start of its
        // label, and with it what tells it from the next row.
        int widestLabel = 0;
        for (const WindowInfo& w : windows)
            if (Laid(w) && w.kind == ControlKind::StaticText) widestLabel = std::max(widestLabel, ContentWidth(w));
        int limit = widestLabel;
        CompactColumns(windows, natural.cells, layout.cells, limit);
        while (limit > kShortestLabel && Extent(windows, layout.cells).width > columns) {
            limit = std::max(kShortestLabel, limit - (Extent(windows, layout.cells).width - columns));
            CompactColumns(windows, natural.cells, layout.cells, limit);
        }
    }
    layout.extent = Extent(windows, layout.cells);
    return layout;
}

}  // namespace larkspur
