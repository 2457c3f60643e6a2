// MessageBoxView: a box drawn over the screen of the terminal front end: a
// frame with a caption, an icon as "(!)", "(?)", "(x)" or "(i)", a text
// wrapped to the screen, and buttons, the default one chosen. Left, Right,
// Tab and a button's key choose among the buttons; Enter and Space press the
// chosen one, so no single letter answers a box; Esc gives the box's Esc
// answer (for the plug-in's boxes Cancel, else No, else the only button,
// since Esc never agrees to anything). The line of keys at the bottom says
// all of that while the box is up. Keys typed before the box appeared are
// thrown away: only what the user typed after seeing it answers it. A quit
// request (TerminalGuard) ends the box with its Esc answer.
//
// The plug-in's message boxes (SpecOfMessageBox) show their buttons in the
// utility's language; each also answers to its English initial (o, c, y, n,
// a, r, i), so the keys stay the same in every language.
//
// Threads: the user-interface thread; the plug-in's boxes reach it from the
// platform's presenter thread as a sent message (see TerminalFrontEnd.h).
#pragma once

#include <string>
#include <vector>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/terminal/CellCanvas.h"
#include "host/terminal/TerminalScreen.h"

namespace larkspur {

struct BoxButton {
    std::string label;         // UTF-8
    int id = 0;                // what Run answers when it is pressed
    std::vector<wint_t> keys;  // characters that choose it (lower case; upper case works too)
};

struct BoxSpec {
    std::string caption;  // UTF-8
    std::string text;     // UTF-8; "\n" breaks lines
    UINT icon = 0;        // MB_ICONWARNING, ... or 0
    std::vector<BoxButton> buttons;
    size_t defaultButton = 0;
    int escapeAnswer = 0;  // what Esc answers (a button's id, or an answer of its own: "back")
};

// The box of a plug-in's MessageBoxW.
BoxSpec SpecOfMessageBox(const MessageBoxRecorder::Box& box);

class MessageBoxView {
public:
    MessageBoxView(const TerminalScreen& screen, BoxSpec content);

    // Shows the box over the screen until the user answers it; answers the
    // id of the button pressed, or the Esc answer.
    int Run();

private:
    void Draw(CellCanvas& canvas) const;
    // The line of keys: every button's keys, the arrows, Enter, and what Esc
    // answers.
    std::string KeyLine() const;

    const TerminalScreen& screen;
    BoxSpec content;
    size_t selected = 0;
};

}  // namespace larkspur
