// PageNavigator: the terminal front end's hold on the page: the snapshot of
// its windows, the control with the focus, and the combo box whose list is
// open. It plays the user's keys on the page through the platform: Tab and
// Shift-Tab move the focus in tab order, the arrows choose the neighbouring
// radio button (a click) or open a list, Space and Enter press a button or
// open a list, and inside an open list the keys move, choose (a selection
// with its CBN_SELCHANGE) or close it.
//
// Threads: the user-interface thread, the session's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/session/LarkspurSession.h"
#include "host/session/WindowSnapshot.h"
#include "host/terminal/PageRenderer.h"
#include "host/terminal/TerminalKey.h"

namespace larkspur {

class PageNavigator {
public:
    // What a key did on the page.
    struct KeyResult {
        bool handled = false;               // the key was one of the page's
        std::optional<std::string> status;  // what happened, in words, when there is something to say
        bool edited = false;                // a radio button or a list item was chosen
        int pressed = 0;                    // the id of the push button pressed, if one was
    };

    explicit PageNavigator(LarkspurSession& session);

    // Takes a new snapshot and keeps the focus on a control that can have it:
    // the page's own focus when it moved it, else the one held, else the first.
    void Refresh();
    // Acts on a key meant for the page: every key while a list is open, else
    // Tab, Shift-Tab, the arrows, Space and Enter.
    KeyResult HandleKey(const TerminalKey& key);
    // The page was shown again or reloaded: the next Refresh starts the focus
    // afresh.
    void ForgetFocus() { focus = nullptr; }

    const std::vector<WindowInfo>& Windows() const { return snapshot; }
    const CellMetrics& Metrics() const { return metrics; }
    // Focus and open list, as the renderer draws them.
    RenderState View() const;
    const WindowInfo* Find(HWND hwnd) const;

private:
    std::vector<HWND> FocusStops() const;
    void MoveFocus(int step);
    KeyResult MoveInRadioGroup(int step);
    KeyResult Activate();
    std::optional<std::string> OpenList(const WindowInfo& combo);
    KeyResult HandleOpenList(const TerminalKey& key);

    LarkspurSession& session;
    std::vector<WindowInfo> snapshot;
    CellMetrics metrics;
    HWND focus = nullptr;
    HWND openCombo = nullptr;
    int openIndex = -1;
};

}  // namespace larkspur
