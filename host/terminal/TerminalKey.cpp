#include "host/terminal/TerminalKey.h"

namespace larkspur {

std::optional<TerminalKey> TerminalKey::Read(int timeoutMs) {
    timeout(timeoutMs);
    wint_t code = 0;
    int r = wget_wch(stdscr, &code);
    if (r == ERR) return std::nullopt;
    return TerminalKey(r == KEY_CODE_YES, code);
}

}  // namespace larkspur
