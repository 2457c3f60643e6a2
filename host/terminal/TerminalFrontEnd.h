// TerminalFrontEnd: the full-screen terminal front end of the utility. It
// shows the plug-in's page as the page's own windows describe themselves
// (WindowSnapshot), drawn at the cells their dialog-unit rectangles map to
// (PageRenderer), and plays the user on them through the platform: a click
// is BM_CLICK, choosing from a list is a selection with its CBN_SELCHANGE, the
// focus is the platform's focus. "Set" is the command of the page's hidden
// button (IDC_BUTTON_SET) sent as the host sends it; its progress dialog draws
// a bar from the progress window's values; every message box, from any
// thread, is shown as a modal box with its buttons. The menu (m or F10) leaves
// or shows the page (menu-state change 1, with the plug-in's question when it
// asks one, or 2), exports and imports JSON files, reads the printer settings,
// reloads and commits; the status line says what happened, in words.
//
// Its pieces: TerminalKey (the keys read), PageNavigator (focus and lists on
// the page), TerminalScreen (the composed screen), TerminalMenu, LinePrompt,
// MessageBoxView and ProgressBox (what is drawn over it), FrontEndActions
// (what the keys and the menu do); this file runs the loop that ties them.
//
// Message boxes come from the platform's presenter thread: it sends a
// message to a hidden window of this front end, which the user-interface
// thread handles inside whatever modal loop it is in (MessageBoxW's, or the
// progress dialog's), so only that thread ever draws.
//
// Threads: everything on the user-interface thread, the session's.
#pragma once

#include "host/session/LarkspurOptions.h"

namespace larkspur {

// Runs the front end until the user quits; answers the exit status.
int RunTerminalFrontEnd(const LarkspurOptions& options);

}  // namespace larkspur
