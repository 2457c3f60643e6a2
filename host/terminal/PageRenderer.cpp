// Draws a snapshot of the page's windows onto the cell canvas.
#include "host/terminal/PageRenderer.h"

#include <algorithm>

#include "host/session/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

constexpr size_t kMaxListRows = 8;

int FloorDiv(int value, int divisor) {
    if (divisor <= 0) return 0;
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

bool IsSingleRow(ControlKind kind) {
    return kind == ControlKind::ComboBox || kind == ControlKind::PushButton || kind == ControlKind::StaticText ||
           kind == ControlKind::RadioButton || kind == ControlKind::CheckBox;
}

std::u32string Padded(const std::u32string& text, int width) {
    std::u32string out = text;
    int w = CellWidth(out);
    while (w < width) {
        out.push_back(U' ');
        ++w;
    }
    return out;
}

// Cuts text to at most width cells.
std::u32string Cut(const std::u32string& text, int width) {
    std::u32string out;
    int used = 0;
    for (char32_t c : text) {
        int w = CellWidth(c);
        if (used + w > width) break;
        out.push_back(c);
        used += w;
    }
    return out;
}

// The cells of the first `count` code points of `text`.
int HeadWidth(const std::u32string& text, size_t count) { return CellWidth(text.substr(0, count)); }

// The last code points of `text` that fit in `width` cells.
std::u32string Tail(const std::u32string& text, int width) {
    size_t first = text.size();
    int used = 0;
    while (first > 0 && used + CellWidth(text[first - 1]) <= width) used += CellWidth(text[--first]);
    return text.substr(first);
}

// A label cut to `width` cells: its start, an ellipsis and its end, with the
// place where it differs from the other labels of the page kept in view
// (they often differ only in one word: "drawer 1", "drawer 2").
std::u32string CutLabel(const std::u32string& text, int width, const std::vector<std::u32string>& others) {
    if (CellWidth(text) <= width) return text;
    if (width < 3) return Cut(text, width);
    const int room = width - 1;  // the ellipsis takes one cell
    // How far the start, and the end, must reach to tell it from every other.
    size_t headNeeded = 0, tailNeeded = 0;
    for (const std::u32string& other : others) {
        if (other == text) continue;
        size_t same = 0;
        while (same < text.size() && same < other.size() && text[same] == other[same]) ++same;
        headNeeded = std::max(headNeeded, same + 1);
        size_t sameEnd = 0;
        while (sameEnd < text.size() && sameEnd < other.size() &&
               text[text.size() - 1 - sameEnd] == other[other.size() - 1 - sameEnd])
            ++sameEnd;
        tailNeeded = std::max(tailNeeded, sameEnd + 1);
    }
    headNeeded = std::min(headNeeded, text.size());
    tailNeeded = std::min(tailNeeded, text.size());
    int headCells = room / 2;
    if (HeadWidth(text, headNeeded) <= room - 1) {
        headCells = std::max(headCells, HeadWidth(text, headNeeded));
    } else if (CellWidth(text.substr(text.size() - tailNeeded)) <= room - 1) {
        headCells = std::min(headCells, room - CellWidth(text.substr(text.size() - tailNeeded)));
    }
    const std::u32string head = Cut(text, headCells);
    return head + U"…" + Tail(text.substr(head.size()), room - CellWidth(head));
}

void DrawCombo(const WindowInfo& w, const CellRect& r, uint8_t look, CellCanvas& canvas, int row, int column) {
    std::u32string text;
    if (w.selection >= 0 && w.selection < static_cast<int>(w.items.size()))
        text = platform::Utf16ToCodePoints(w.items[static_cast<size_t>(w.selection)].text);
    int inner = std::max(1, r.width - 4);  // "[" text " v]"
    std::u32string line = U"[" + Padded(Cut(text, inner), inner) + U" v]";
    canvas.Put(row, column, line, look, std::max(r.width, 5));
}

void DrawOpenList(const WindowInfo& w, const CellRect& r, int highlighted, CellCanvas& canvas, int row, int column) {
    int height = OpenListHeight(w.items.size());
    int width = std::max(r.width, 8);
    int top = row + 1;
    // Open upwards when the list would run off the bottom of the canvas.
    if (top + height > canvas.Rows() && row - height >= 0) top = row - height;
    int visible = height - 2;
    int first = 0;
    if (highlighted >= visible) first = highlighted - visible + 1;
    for (int i = 0; i < height; ++i) canvas.Fill(top + i, column, width, U' ');
    canvas.Frame(top, column, height, width);
    for (int i = 0; i < visible && first + i < static_cast<int>(w.items.size()); ++i) {
        int index = first + i;
        std::u32string text = platform::Utf16ToCodePoints(w.items[static_cast<size_t>(index)].text);
        std::u32string mark = index == w.selection ? U"*" : U" ";
        uint8_t look = index == highlighted ? kLookReverse : kLookPlain;
        canvas.Put(top + 1 + i, column + 1, Padded(Cut(mark + text, width - 2), width - 2), look, width - 2);
    }
}

}  // namespace

CellRect ToCellRect(const RECT& px, const CellMetrics& m, ControlKind kind) {
    CellRect r;
    // Rows: the one holding the top edge, so that controls a few dialog units
    // apart keep a blank row between them. Columns: the nearest cell edge, so
    // that a label indented by half a cell inside a frame does not touch it.
    r.row = FloorDiv(px.top, m.pixelsPerRow);
    r.column = FloorDiv(2 * px.left + m.pixelsPerColumn, 2 * m.pixelsPerColumn);
    int rightColumn = FloorDiv(2 * px.right + m.pixelsPerColumn, 2 * m.pixelsPerColumn);
    r.width = std::max(1, rightColumn - r.column);
    int bottomRow = FloorDiv(px.bottom - 1, m.pixelsPerRow);  // bottom is exclusive
    r.height = IsSingleRow(kind) ? 1 : std::max(1, bottomRow - r.row + 1);
    return r;
}

int OpenListHeight(size_t itemCount) { return static_cast<int>(std::clamp<size_t>(itemCount, 1, kMaxListRows)) + 2; }

CellRect PageExtent(const std::vector<WindowInfo>& windows, const CellMetrics& metrics) {
    CellRect extent{0, 0, 0, 0};
    for (const WindowInfo& w : windows) {
        if (w.kind == ControlKind::Page || !w.shown) continue;
        CellRect r = ToCellRect(w.rect, metrics, w.kind);
        extent.height = std::max(extent.height, r.row + r.height);
        extent.width = std::max(extent.width, r.column + r.width);
    }
    return extent;
}

void RenderPage(const std::vector<WindowInfo>& windows, const CellMetrics& metrics, const RenderState& state,
                CellCanvas& canvas, int originRow, int originColumn) {
    std::vector<CellRect> cells;
    cells.reserve(windows.size());
    for (const WindowInfo& w : windows) cells.push_back(ToCellRect(w.rect, metrics, w.kind));
    RenderPage(windows, cells, state, canvas, originRow, originColumn);
}

void RenderPage(const std::vector<WindowInfo>& windows, const std::vector<CellRect>& cells, const RenderState& state,
                CellCanvas& canvas, int originRow, int originColumn) {
    // The shown labels, which a label cut short must still be told from.
    std::vector<std::u32string> labels;
    for (const WindowInfo& w : windows)
        if (w.shown && w.kind == ControlKind::StaticText) labels.push_back(platform::Utf16ToCodePoints(w.text));
    // Group boxes first: the controls they frame are drawn over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < windows.size() && i < cells.size(); ++i) {
            const WindowInfo& w = windows[i];
            if (w.kind == ControlKind::Page || !w.shown) continue;
            if ((pass == 0) != (w.kind == ControlKind::GroupBox)) continue;
            const CellRect& r = cells[i];
            int row = originRow + r.row, column = originColumn + r.column;
            uint8_t look = w.enabled ? kLookPlain : kLookDim;
            std::u32string text = platform::Utf16ToCodePoints(w.text);
            int used = 0;
            switch (w.kind) {
                case ControlKind::GroupBox:
                    canvas.Frame(row, column, std::max(2, r.height), std::max(2, r.width), text, look);
                    break;
                case ControlKind::RadioButton:
                    used = canvas.Put(row, column, (w.check == BST_CHECKED ? U"(*) " : U"( ) ") + text, look, r.width);
                    break;
                case ControlKind::CheckBox:
                    used = canvas.Put(row, column, (w.check == BST_CHECKED ? U"[x] " : U"[ ] ") + text, look, r.width);
                    break;
                case ControlKind::PushButton: {
                    int inner = std::max(0, r.width - 2);
                    std::u32string label = Cut(text, inner);
                    int pad = std::max(0, inner - CellWidth(label));
                    std::u32string line = U"[" + std::u32string(static_cast<size_t>(pad / 2), U' ') + label +
                                          std::u32string(static_cast<size_t>(pad - pad / 2), U' ') + U"]";
                    used = canvas.Put(row, column, line, look, std::max(r.width, 2));
                    break;
                }
                case ControlKind::ComboBox:
                    DrawCombo(w, r, look, canvas, row, column);
                    used = std::max(r.width, 5);
                    break;
                case ControlKind::StaticText:
                case ControlKind::Other:
                    used = canvas.Put(row, column, CutLabel(text, r.width, labels), look, r.width);
                    break;
                case ControlKind::Page:
                    break;
            }
            if (w.hwnd && w.hwnd == state.focus && w.kind != ControlKind::GroupBox)
                canvas.AddLook(row, column, std::max(used, 1), kLookReverse);
        }
    }
    // The open list goes over everything else.
    for (size_t i = 0; i < windows.size() && i < cells.size(); ++i) {
        const WindowInfo& w = windows[i];
        if (w.hwnd && w.hwnd == state.openCombo && w.shown && w.kind == ControlKind::ComboBox)
            DrawOpenList(w, cells[i], state.openIndex, canvas, originRow + cells[i].row,
                         originColumn + cells[i].column);
    }
}

}  // namespace larkspur
