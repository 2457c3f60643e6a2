/*
 * Edits one line of text in a loop that draws, waits for a key and applies it, until Enter or Esc
 * ends it. Ask owns the text being typed; Draw composes a fresh screen each turn and lays the
 * prompt over its last two rows, so only the text carries over from turn to turn.
 */
#include "host/larkspur/LinePrompt.h"

#include <algorithm>

#include <curses.h>

#include "host/larkspur/TerminalKey.h"
#include "host/larkspur/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

constexpr wint_t kBackspace = 8;
constexpr wint_t kDelete = 127;
constexpr wint_t kCtrlU = 21;

}  // namespace

LinePrompt::LinePrompt(const TerminalScreen& base, std::string text) : screen(base), label(Utf8ToCodePoints(text)) {}

void LinePrompt::Draw(const std::u32string& text) const {
    CellCanvas canvas = screen.Compose();
    int row = canvas.Rows() - 2;
    canvas.Fill(row, 0, canvas.Columns(), U' ');
    int used = canvas.Put(row, 1, label, kLookBold);
    // Show the end of a long name.
    std::u32string shown = text;
    // With 80 columns and a label of 20 cells, 57 are left: the text fills columns 21 to 77 and
    // the cursor after it stands at 78, inside the row.
    int room = canvas.Columns() - used - 3;
    while (CellWidth(shown) > room && !shown.empty()) shown.erase(shown.begin());
    canvas.Put(row, 1 + used, shown, kLookUnderline);
    canvas.Fill(canvas.Rows() - 1, 0, canvas.Columns(), U' ', kLookReverse);
    canvas.Put(canvas.Rows() - 1, 1, U"Enter confirm   Esc cancel   Backspace delete", kLookReverse);
    screen.Show(canvas);
    // The cursor goes behind the last shown character, held to the last column on a narrow screen.
    move(row, std::min(canvas.Columns() - 1, 1 + used + CellWidth(shown)));
    refresh();
}

std::optional<std::string> LinePrompt::Ask(const std::string& initial) {
    std::u32string text = Utf8ToCodePoints(initial);
    curs_set(1);
    while (true) {
        Draw(text);
        std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs);
        if (!key) continue;
        if (key->IsEscape()) {
            curs_set(0);
            return std::nullopt;
        }
        if (key->IsEnter()) {
            curs_set(0);
            return platform::CodePointsToUtf8(text);
        }
        // Depending on the terminal, Backspace arrives as a function key, as 127 or as 8.
        if (key->IsFunction(KEY_BACKSPACE) || key->IsChar(kDelete) || key->IsChar(kBackspace)) {
            if (!text.empty()) text.pop_back();
        } else if (key->IsChar(kCtrlU)) {
            text.clear();
        } else if (key->IsPrintable()) {
            text.push_back(static_cast<char32_t>(*key->Char()));
        }
    }
}

}  // namespace larkspur
