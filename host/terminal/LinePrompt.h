// LinePrompt: a line of text typed on the status line of the terminal front
// end (a file name). It starts with a suggested text and the cursor at its
// end. Left and Right move the cursor, Home and End (or Ctrl-A and Ctrl-E)
// go to the ends, Backspace deletes before the cursor and Delete under it,
// Ctrl-U clears the line, Enter confirms and Esc cancels. A text too long for
// the line scrolls so that the cursor stays in view.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/TerminalKey.h"
#include "host/terminal/TerminalScreen.h"

namespace larkspur {

// The editing of the line, apart from the terminal, so that it can be tested.
class LineEditor {
public:
    explicit LineEditor(std::u32string text) : text(std::move(text)), cursor(this->text.size()) {}

    enum class Outcome { kEditing, kConfirmed, kCancelled };
    Outcome Apply(const TerminalKey& key);

    const std::u32string& Text() const { return text; }
    size_t Cursor() const { return cursor; }

private:
    std::u32string text;
    size_t cursor;
};

class LinePrompt {
public:
    LinePrompt(const TerminalScreen& screen, std::string label);

    // The text confirmed with Enter (possibly empty), or nothing for Esc.
    std::optional<std::string> Ask(const std::string& initial);

private:
    void Draw(const LineEditor& editor) const;

    const TerminalScreen& screen;
    std::u32string label;
};

}  // namespace larkspur
