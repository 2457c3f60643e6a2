// A line of text typed on the status line (a file name), ended by Enter, Esc or a pending quit.
#include "host/terminal/LinePrompt.h"

#include <algorithm>

#include <curses.h>

#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/TerminalGuard.h"
#include "host/terminal/TerminalKey.h"
#include "platform/TextConversion.h"

namespace larkspur {

LinePrompt::LinePrompt(const TerminalScreen& base, std::string text) : screen(base), label(Utf8ToCodePoints(text)) {}

void LinePrompt::Draw(const LineEditor& editor) const {
    CellCanvas canvas = screen.Compose();
    int row = canvas.Rows() - 2;
    canvas.Fill(row, 0, canvas.Columns(), U' ');
    int used = canvas.Put(row, 1, label, kLookBold) + 1;
    // Scroll the text so that the cursor stays in view.
    const std::u32string& text = editor.Text();
    const int room = std::max(1, canvas.Columns() - used - 3);
    size_t first = 0;
    while (first < editor.Cursor() && CellWidth(text.substr(first, editor.Cursor() - first)) >= room) ++first;
    std::u32string shown = text.substr(first);
    canvas.Put(row, 1 + used, shown, kLookUnderline, room);
    canvas.Fill(canvas.Rows() - 1, 0, canvas.Columns(), U' ', kLookReverse);
    canvas.Put(canvas.Rows() - 1, 1, Utf8ToCodePoints(Tr(UiText::kPromptHints)), kLookReverse, canvas.Columns() - 2);
    screen.Show(canvas);
    move(row, std::min(canvas.Columns() - 1, 1 + used + CellWidth(text.substr(first, editor.Cursor() - first))));
    refresh();
}

std::optional<std::string> LinePrompt::Ask(const std::string& initial) {
    LineEditor editor(Utf8ToCodePoints(initial));
    curs_set(1);
    while (true) {
        Draw(editor);
        std::optional<TerminalKey> key = TerminalKey::Read(kKeyWaitMs);
        if (!key) {
            // A quit request (a signal, a closed terminal) ends the prompt as
            // Esc would, so the program can save and end.
            if (TerminalGuard::QuitRequested()) {
                curs_set(0);
                return std::nullopt;
            }
            continue;
        }
        switch (editor.Apply(*key)) {
            case LineEditor::Outcome::kCancelled:
                curs_set(0);
                return std::nullopt;
            case LineEditor::Outcome::kConfirmed:
                curs_set(0);
                return platform::CodePointsToUtf8(editor.Text());
            case LineEditor::Outcome::kEditing:
                break;
        }
    }
}

}  // namespace larkspur
