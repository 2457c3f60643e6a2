/*
 * Draws a framed box with a caption line, a bar and a percentage in the middle of the canvas,
 * worked out anew from the canvas size and the percentage at each call.
 */
#include "host/larkspur/ProgressBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace larkspur {

void DrawProgressBox(CellCanvas& canvas, int percent) {
    int width = std::min(canvas.Columns(), 50);
    int height = 6;
    int top = std::max(0, (canvas.Rows() - height) / 2);
    int left = std::max(0, (canvas.Columns() - width) / 2);
    for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
    canvas.Frame(top, left, height, width, U"Set", kLookBold);
    canvas.Put(top + 2, left + 2, U"Writing the settings to the printer...", kLookPlain, width - 4);
    int barWidth = width - 12;
    // In a box 50 wide the bar has 38 cells, and 50 percent fills 19. The percentage must stay
    // within 0 to 100, because both parts of the bar are cast to an unsigned count.
    int filled = barWidth * percent / 100;
    std::u32string bar = U"[" + std::u32string(static_cast<size_t>(filled), U'#') +
                         std::u32string(static_cast<size_t>(barWidth - filled), U' ') + U"]";
    char text[16];
    std::snprintf(text, sizeof text, " %3d %%", percent);
    canvas.Put(top + 3, left + 2, bar + std::u32string(text, text + std::char_traits<char>::length(text)));
}

}  // namespace larkspur
