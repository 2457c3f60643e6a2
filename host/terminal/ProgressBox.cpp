// The box shown over the page while a Set runs: its stage in words, a bar and the percentage.
#include "host/terminal/ProgressBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/session/TextCells.h"

namespace larkspur {

ProgressView AdvanceProgress(ProgressView view, int percent) {
    percent = std::clamp(percent, 0, 100);
    view.stage = StageOfProgress(percent);
    view.words = StageText(view.stage);
    // The last report comes after success and failure alike.
    if (view.stage != SetStage::kFinishing) view.bar = percent;
    return view;
}

void DrawProgressBox(CellCanvas& canvas, const ProgressView& view) {
    const std::u32string stage = Utf8ToCodePoints(Tr(view.words));
    // As wide as the longest stage, so the box keeps its size as they change.
    int widest = 0;
    for (UiText words : {UiText::kStageWriting, UiText::kStageRestarting, UiText::kStagePolling,
                         UiText::kStageReadingBack, UiText::kStageReconnectingReadBack, UiText::kStageFinishing})
        widest = std::max(widest, CellWidth(Utf8ToCodePoints(Tr(words))));
    int width = std::min(canvas.Columns(), std::max(50, widest + 4));
    int height = 6;
    int top = std::max(0, (canvas.Rows() - height) / 2);
    int left = std::max(0, (canvas.Columns() - width) / 2);
    for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
    canvas.Frame(top, left, height, width, Utf8ToCodePoints(Tr(UiText::kProgressTitle)), kLookBold);
    canvas.Put(top + 2, left + 2, stage, kLookPlain, width - 4);
    int barWidth = std::max(1, width - 12);
    int filled = barWidth * std::clamp(view.bar, 0, 100) / 100;
    std::u32string bar = U"[" + std::u32string(static_cast<size_t>(filled), U'#') +
                         std::u32string(static_cast<size_t>(barWidth - filled), U' ') + U"]";
    char text[16];
    std::snprintf(text, sizeof text, " %3d %%", view.bar);
    canvas.Put(top + 3, left + 2, bar + std::u32string(text, text + std::char_traits<char>::length(text)));
}

}  // namespace larkspur
