// MessageBoxView: a message box of the plug-in shown by the terminal front
// end: a frame with the box's caption, its icon as "(!)", "(?)", "(x)" or
// "(i)", its text wrapped to the screen, and its buttons, the default one
// chosen. Left, Right and Tab move among the buttons; Enter and Space press the
// chosen one, a button's initial presses it at once, and Esc answers Cancel,
// else No, else the only button, since Esc never agrees to anything.
//
// Threads: the user-interface thread; the box reaches it from the platform's
// presenter thread as a sent message (see TerminalFrontEnd.h).
#pragma once

#include <vector>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/larkspur/CellCanvas.h"
#include "host/larkspur/TerminalScreen.h"

namespace larkspur {

class MessageBoxView {
public:
    MessageBoxView(const TerminalScreen& screen, const MessageBoxRecorder::Box& box);

    // Shows the box over the screen until the user answers it; answers the
    // button's id (IDOK, IDYES, ...).
    int Run();

private:
    void Draw(CellCanvas& canvas) const;

    const TerminalScreen& screen;
    const MessageBoxRecorder::Box& box;
    std::vector<int> buttons;
    size_t selected = 0;
};

}  // namespace larkspur
