// TerminalGuard: puts the terminal into full-screen mode (ncurses) and makes
// sure it is given back on every way out: the destructor, exit() (atexit),
// and the signals that end a program. Quitting signals (SIGINT, SIGTERM,
// SIGHUP) only ask the front end to quit, so the page is left and the data
// saved; a second one, or a fatal signal (SIGSEGV, SIGABRT, ...), restores
// the terminal at once and ends the program with that signal.
//
// The signal path is async-signal-safe: it writes the terminal's own "leave
// full screen" sequences, read from its description at start, and puts back
// the saved terminal settings.
//
// One guard at a time, on the user-interface thread.
#pragma once

namespace larkspur {

class TerminalGuard {
public:
    // False (with nothing changed) when standard input or output is not a
    // terminal or the terminal cannot be used; `error` then says why.
    TerminalGuard();
    ~TerminalGuard();

    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    bool Active() const { return active; }
    const char* Error() const { return error; }
    // The terminal shows UTF-8 (else frames are drawn in ASCII).
    bool Utf8() const { return utf8; }

    // A quitting signal arrived, or the terminal went away.
    static bool QuitRequested();
    // The terminal went away (its input hung up): nothing typed will come.
    static void NoteHangUp();
    // Leaves full-screen mode now (idempotent).
    static void Restore();

private:
    bool active = false;
    bool utf8 = false;
    const char* error = nullptr;
};

}  // namespace larkspur
