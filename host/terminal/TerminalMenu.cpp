// The terminal face's menu, a numbered list of actions drawn over the page.
#include "host/terminal/TerminalMenu.h"

#include <algorithm>

#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/TerminalGuard.h"
#include "host/terminal/TerminalKey.h"

namespace larkspur {

TerminalMenu::TerminalMenu(const TerminalScreen& base, std::vector<std::string> items)
    : screen(base), labels(std::move(items)) {}

void TerminalMenu::Draw() const {
    CellCanvas canvas = screen.Compose();
    int width = 0;
    // A label of 10 cells gives a width of 16: the number and its space take 2, and a blank and a
    // frame edge on each side take 4.
    for (const std::string& label : labels) width = std::max(width, CellWidth(Utf8ToCodePoints(label)) + 6);
    int top = TerminalScreen::kPageTop, left = TerminalScreen::kPageLeft + 2;
    width = std::min(width, canvas.Columns() - left);
    int height = static_cast<int>(labels.size()) + 2;
    for (int r = 0; r < height; ++r) canvas.Fill(top + r, left, width, U' ');
    canvas.Frame(top, left, height, width, Utf8ToCodePoints(Tr(UiText::kMenuTitle)), kLookBold);
    for (size_t i = 0; i < labels.size(); ++i) {
        std::u32string line = Utf8ToCodePoints(std::to_string(i + 1) + " " + labels[i]);
        // The text starts 2 cells in, so a limit of width - 3 stops a long label just before the
        // right edge of the frame.
        canvas.Put(top + 1 + static_cast<int>(i), left + 2, line, i == selected ? kLookReverse : kLookPlain, width - 3);
    }
    // The bottom row is overwritten with the menu's own key hints while it is open.
    canvas.Fill(canvas.Rows() - 1, 0, canvas.Columns(), U' ', kLookReverse);
    canvas.Put(canvas.Rows() - 1, 1, Utf8ToCodePoints(Tr(UiText::kMenuHints)), kLookReverse, canvas.Columns() - 2);
    screen.Show(canvas);
}

// Redraws on every pass, timeouts included, so the menu is composed again over the current screen
// at least once per key wait.
TerminalMenu::Outcome TerminalMenu::Run() {
    while (true) {
        Draw();
        std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs);
        if (!key) {
            // No key means either a timeout or a request to quit, and only the second ends the
            // menu.
            if (TerminalGuard::QuitRequested()) return Outcome::kQuitRequested;
            continue;
        }
        if (key->IsFunction(KEY_UP) && selected > 0) --selected;
        if (key->IsFunction(KEY_DOWN) && selected + 1 < labels.size()) ++selected;
        if (key->IsEscape() || key->IsChar(L'm') || key->IsFunction(KEY_F(10))) return Outcome::kClosed;
        std::optional<wint_t> c = key->Char();
        // Only digits that number an entry count: with nine labels 1 to 9 are accepted, and 3
        // selects index 2 and runs at once without Enter.
        if (c && *c >= L'1' && *c < L'1' + static_cast<wint_t>(labels.size())) {
            selected = static_cast<size_t>(*c - L'1');
            return Outcome::kChosen;
        }
        if (key->IsPress()) return Outcome::kChosen;
    }
}

}  // namespace larkspur
