// TerminalMenu: the menu of the terminal front end (m or F10), a numbered
// list of actions drawn over the page. Up and Down move, Enter, Space or an
// item's number choose, Esc, m or F10 close it. A quitting signal while it is
// open (TerminalGuard) closes it and asks the caller to quit.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/terminal/TerminalScreen.h"

namespace larkspur {

class TerminalMenu {
public:
    enum class Outcome {
        kClosed,         // nothing chosen
        kChosen,         // Chosen() says which item
        kQuitRequested,  // a quitting signal arrived
    };

    TerminalMenu(const TerminalScreen& screen, std::vector<std::string> labels);

    Outcome Run();
    size_t Chosen() const { return selected; }

private:
    void Draw() const;

    const TerminalScreen& screen;
    std::vector<std::string> labels;
    size_t selected = 0;
};

}  // namespace larkspur
