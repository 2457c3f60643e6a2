// TerminalScreen: what the terminal front end shows, composed on a CellCanvas
// and then put on the terminal. The base screen is a title bar with the
// printer, the page drawn from its windows (laid out to fit, and scrolled so
// that the focused control and an open list stay in view when it does not),
// a line that says whether what the page shows was written to the printer,
// the status line saying what happened (up to three lines for a long one),
// the line of keys, and the progress box while "Set" runs. The menu, the
// prompt and the message boxes draw over it. Below the smallest size the page
// can be used at, the screen says so instead.
//
// On a terminal that does not show UTF-8 the frames are drawn in ASCII and
// other characters beyond ASCII as '?'.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <optional>
#include <string>

#include "host/session/LarkspurSession.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/CellCanvas.h"
#include "host/terminal/PageNavigator.h"
#include "host/terminal/ProgressBox.h"
#include "host/terminal/TerminalGuard.h"

namespace larkspur {

class TerminalScreen {
public:
    // Where the page's top-left corner goes.
    static constexpr int kPageTop = 2;
    static constexpr int kPageLeft = 2;
    // The smallest terminal the page is usable at.
    static constexpr int kMinColumns = 60;
    static constexpr int kMinRows = 16;
    // The most lines the status line grows to.
    static constexpr int kMaxStatusLines = 3;

    TerminalScreen(const LarkspurSession& session, const PageNavigator& page, const TerminalGuard& guard);

    void SetStatus(std::string text) { status = std::move(text); }
    const std::string& Status() const { return status; }
    // The progress box while "Set" runs; nothing hides it.
    void SetProgress(std::optional<ProgressView> view) { progress = view; }
    const std::optional<ProgressView>& Progress() const { return progress; }
    // The line about what the page shows (UiText::kShownWritten, ...).
    void SetShownState(UiText text) { shownState = text; }
    // Before the page exists: the screen says that the utility is starting.
    void SetStarting(bool starting) { this->starting = starting; }

    // Whether the terminal is at least kMinColumns x kMinRows.
    static bool LargeEnough(int rows, int columns) { return rows >= kMinRows && columns >= kMinColumns; }

    // The base screen at the terminal's size.
    CellCanvas Compose() const;
    // Puts the canvas on the terminal.
    void Show(const CellCanvas& canvas) const;
    void Draw() const { Show(Compose()); }

private:
    void ComposePage(CellCanvas& canvas, int pageRows) const;
    void ComposeTooSmall(CellCanvas& canvas) const;
    char32_t Displayable(char32_t c) const;

    const LarkspurSession& session;
    const PageNavigator& page;
    const TerminalGuard& guard;
    std::string status;
    std::optional<ProgressView> progress;
    UiText shownState = UiText::kShownUnknown;
    bool starting = false;
};

}  // namespace larkspur
