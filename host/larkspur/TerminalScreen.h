// TerminalScreen: what the terminal front end shows, composed on a CellCanvas
// and then put on the terminal. The base screen is a title bar with the
// printer, the page drawn from its windows (scrolled so that the focused
// control and an open list stay in view on a small terminal), the status line
// saying what happened, the line of keys, and the progress box while "Set"
// runs. The menu, the prompt and the message boxes draw over it.
//
// On a terminal that does not show UTF-8 the frames are drawn in ASCII and
// other characters beyond ASCII as '?'.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <string>

#include "host/larkspur/CellCanvas.h"
#include "host/larkspur/LarkspurSession.h"
#include "host/larkspur/PageNavigator.h"
#include "host/larkspur/TerminalGuard.h"

namespace larkspur {

class TerminalScreen {
public:
    // Where the page's top-left corner goes.
    static constexpr int kPageTop = 2;
    static constexpr int kPageLeft = 2;
    // No progress box.
    static constexpr int kNoProgress = -1;

    TerminalScreen(const LarkspurSession& session, const PageNavigator& page, const TerminalGuard& guard);

    void SetStatus(std::string text) { status = std::move(text); }
    // 0 to 100 shows the progress box with that value; kNoProgress hides it.
    void SetProgress(int percent) { progress = percent; }

    // The base screen at the terminal's size.
    CellCanvas Compose() const;
    // Puts the canvas on the terminal.
    void Show(const CellCanvas& canvas) const;
    void Draw() const { Show(Compose()); }

private:
    void ComposePage(CellCanvas& canvas) const;
    char32_t Displayable(char32_t c) const;

    const LarkspurSession& session;
    const PageNavigator& page;
    const TerminalGuard& guard;
    std::string status;
    int progress = kNoProgress;
};

}  // namespace larkspur
