// Puts the terminal into full-screen mode and gives it back on every way out, signals and hang-ups included.
#include "host/terminal/TerminalGuard.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

namespace larkspur {

namespace {

std::atomic<bool> gActive{false};
std::atomic<bool> gQuitRequested{false};
// Apart from the signals' flag, so that the SIGHUP the closed terminal sends
// after its reads were found hung up is not taken for a second signal.
std::atomic<bool> gHungUp{false};
struct termios gSavedTermios;
bool gHaveTermios = false;
// The terminal's sequences for leaving full screen, copied at start so the
// signal path needs no allocation.
char gLeaveSequence[256];
size_t gLeaveLength = 0;

void AppendCapability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(value);
    if (gLeaveLength + n >= sizeof(gLeaveSequence)) return;
    std::memcpy(gLeaveSequence + gLeaveLength, value, n);
    gLeaveLength += n;
}

void RestoreFromSignal() {
    if (!gActive.exchange(false)) return;
    if (gLeaveLength > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, gLeaveSequence, gLeaveLength);
        (void)ignored;
    }
    if (gHaveTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void OnFatalSignal(int sig) {
    RestoreFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void OnQuitSignal(int sig) {
    if (gQuitRequested.exchange(true)) OnFatalSignal(sig);  // the second one does not wait
}

void Install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void RestoreAtExit() { TerminalGuard::Restore(); }

}  // namespace

TerminalGuard::TerminalGuard() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "the terminal front end needs a terminal (use --script for automation)";
        return;
    }
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!utf8 && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        // The locale names no UTF-8 character set; most terminals show UTF-8
        // all the same, and the page's texts need it.
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }
    gHaveTermios = ::tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        error = "the terminal type ($TERM) is unknown";
        return;
    }
    // A terminal that cannot move the cursor ("dumb", a plain pipe shown as a
    // terminal) would show a blank screen.
    char* moveCursor = tigetstr(const_cast<char*>("cup"));
    if (moveCursor == nullptr || moveCursor == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(screen);
        if (gHaveTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
        error =
            "this terminal ($TERM) cannot move the cursor, so the page cannot be drawn; run larkspur in a terminal "
            "such as xterm (TERM=xterm-256color), or use --script";
        return;
    }
    gLeaveLength = 0;
    AppendCapability("sgr0");
    AppendCapability("cnorm");
    AppendCapability("rmcup");
    gActive = true;
    static bool atexitInstalled = false;
    if (!atexitInstalled) {
        std::atexit(&RestoreAtExit);
        atexitInstalled = true;
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) Install(sig, &OnQuitSignal);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) Install(sig, &OnFatalSignal);

    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    if (has_colors()) {
        start_color();
        use_default_colors();
    }
    active = true;
}

TerminalGuard::~TerminalGuard() {
    if (!active) return;
    Restore();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT})
        std::signal(sig, SIG_DFL);
}

bool TerminalGuard::QuitRequested() { return gQuitRequested.load() || gHungUp.load(); }

void TerminalGuard::NoteHangUp() { gHungUp = true; }

void TerminalGuard::Restore() {
    if (!gActive.exchange(false)) return;
    endwin();
}

}  // namespace larkspur
