// LineEditor of LinePrompt.h: the editing of a line, without the terminal.
#include "host/terminal/LinePrompt.h"

namespace larkspur {

namespace {

// Applies one key at a time to the text and its cursor; LinePrompt draws the result and reads on
// while Apply answers kEditing. The cursor stays between 0 and the text's length, and each branch
// relies on that.
constexpr wint_t kCtrlA = 1;
constexpr wint_t kCtrlE = 5;
constexpr wint_t kBackspace = 8;
constexpr wint_t kCtrlU = 21;
// Many terminals send this code for the Backspace key, so it deletes backwards; KEY_DC deletes
// under the cursor.
constexpr wint_t kDelete = 127;

}  // namespace

LineEditor::Outcome LineEditor::Apply(const TerminalKey& key) {
    if (key.IsEscape()) return Outcome::kCancelled;
    if (key.IsEnter()) return Outcome::kConfirmed;
    if (key.IsFunction(KEY_LEFT)) {
        if (cursor > 0) --cursor;
    } else if (key.IsFunction(KEY_RIGHT)) {
        if (cursor < text.size()) ++cursor;
    } else if (key.IsFunction(KEY_HOME) || key.IsChar(kCtrlA)) {
        cursor = 0;
    } else if (key.IsFunction(KEY_END) || key.IsChar(kCtrlE)) {
        cursor = text.size();
    } else if (key.IsFunction(KEY_BACKSPACE) || key.IsChar(kDelete) || key.IsChar(kBackspace)) {
        // Steps back first, then erases there: "abc" with the cursor at 2 becomes "ac" with the
        // cursor at 1.
        if (cursor > 0) text.erase(--cursor, 1);
    } else if (key.IsFunction(KEY_DC)) {
        if (cursor < text.size()) text.erase(cursor, 1);
    } else if (key.IsChar(kCtrlU)) {
        text.clear();
        cursor = 0;
    } else if (key.IsPrintable()) {
        text.insert(cursor++, 1, static_cast<char32_t>(*key.Char()));
    }
    return Outcome::kEditing;
}

}  // namespace larkspur
