// One key press as read from ncurses, and what it means to the front end.
#include "host/terminal/TerminalKey.h"

#include <poll.h>
#include <unistd.h>

#include "host/terminal/TerminalGuard.h"

namespace larkspur {

namespace {

// A terminal that was closed answers every read at once with nothing, so a
// loop that waits for keys would spin; poll says so with POLLHUP (or an
// error on the descriptor).
bool InputHungUp() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) < 0) return false;
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

std::optional<TerminalKey> TerminalKey::Read(int timeoutMs) {
    // Once the program is asked to end, no wait for a key begins.
    if (TerminalGuard::QuitRequested()) return std::nullopt;
    timeout(timeoutMs);
    wint_t code = 0;
    int r = wget_wch(stdscr, &code);
    if (r == ERR) {
        if (InputHungUp()) TerminalGuard::NoteHangUp();
        return std::nullopt;
    }
    return TerminalKey(r == KEY_CODE_YES, code);
}

}  // namespace larkspur
