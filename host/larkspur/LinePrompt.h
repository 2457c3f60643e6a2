// LinePrompt: a line of text typed on the status line of the terminal front
// end (the file of an export or import). It starts with a suggested text;
// Backspace deletes a character, Ctrl-U the whole line, Enter confirms and Esc
// cancels. A long text shows its end, where a person types.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <optional>
#include <string>

#include "host/larkspur/TerminalScreen.h"

namespace larkspur {

class LinePrompt {
public:
    LinePrompt(const TerminalScreen& screen, std::string label);

    // The text confirmed with Enter (possibly empty), or nothing for Esc.
    std::optional<std::string> Ask(const std::string& initial);

private:
    void Draw(const std::u32string& text) const;

    const TerminalScreen& screen;
    std::u32string label;
};

}  // namespace larkspur
