// TerminalKey: one key press as the terminal front end reads it from ncurses,
// either a character or one of ncurses' KEY_ codes, and the questions the
// front end's loops ask of it.
//
// Threads: the user-interface thread, which owns the terminal.
#pragma once

#include <optional>

#include <curses.h>

namespace larkspur {

// How long every loop of the front end waits for a key before it looks at
// the rest of the world (posted messages, a quit request).
inline constexpr int kKeyWaitMs = 100;

class TerminalKey {
public:
    // The next key, or nothing when none came within timeoutMs, or at once
    // when the program is asked to quit (TerminalGuard::QuitRequested; a
    // terminal found hung up asks it), so every loop that waits for keys
    // looks at that request whenever it gets nothing.
    static std::optional<TerminalKey> Read(int timeoutMs);
    // Throws away every key typed and not read yet (typed while the front end
    // could not act on it, such as during a "Set").
    static void DiscardTyped() { flushinp(); }

    TerminalKey(bool function, wint_t code) : function(function), code(code) {}

    bool IsChar(wint_t c) const { return !function && code == c; }
    bool IsFunction(int keyCode) const { return function && static_cast<int>(code) == keyCode; }
    bool IsEnter() const { return IsChar(L'\r') || IsChar(L'\n') || IsFunction(KEY_ENTER); }
    bool IsEscape() const { return IsChar(27); }
    bool IsTab() const { return IsChar(L'\t'); }
    bool IsBackTab() const { return IsFunction(KEY_BTAB); }
    // Enter or Space: what presses a button.
    bool IsPress() const { return IsEnter() || IsChar(L' '); }
    // A character (not a KEY_ code) that can be typed into a line.
    bool IsPrintable() const { return !function && code >= 0x20; }
    // The character typed, for a key that is not a KEY_ code.
    std::optional<wint_t> Char() const { return function ? std::nullopt : std::optional<wint_t>(code); }

private:
    bool function;  // a KEY_ code rather than a character
    wint_t code;
};

}  // namespace larkspur
