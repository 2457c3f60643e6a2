/*
 * Each object drives its own tmux server: Start creates one detached session named "lark", and the
 * other methods address it by that name through Run. Tests send input with Keys or Type, then poll
 * with WaitFor or CaptureStableWithLooks, since tmux returns before the program has reacted.
 * ReverseRuns and ShowsButton work only on captured text and never touch the session. Start has to
 * succeed before anything else is useful.
 */
#include "tests/utility/TmuxSession.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

std::atomic<int> g_sessions{0};

}  // namespace

// The process id keeps test programs running in parallel apart, the counter keeps sessions within
// one program apart; so the fixed session name cannot clash.
TmuxSession::TmuxSession()
    : socket("larkspur-test-" + std::to_string(getpid()) + "-" + std::to_string(g_sessions.fetch_add(1))) {}

TmuxSession::~TmuxSession() { Run({"kill-server"}); }

ProcessResult TmuxSession::Run(std::vector<std::string> args) {
    // These are tmux's global options, so they must come before the command name; /dev/null keeps
    // the user's own tmux configuration out of the tests.
    args.insert(args.begin(), {"-L", socket, "-f", "/dev/null"});
    return RunProcess(TMUX_PROGRAM, args, "", 20000);
}

ProcessResult TmuxSession::Start(const std::string& command, int columns, int rows) {
    return Run(
        {"-u", "new-session", "-d", "-s", "lark", "-x", std::to_string(columns), "-y", std::to_string(rows), command});
}

std::string TmuxSession::Capture() { return Run({"capture-pane", "-p", "-t", "lark"}).out; }

std::string TmuxSession::CaptureWithLooks() { return Run({"capture-pane", "-e", "-p", "-t", "lark"}).out; }

bool TmuxSession::WaitFor(const std::string& text, std::string& screen, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        // On a timeout the caller still gets this last capture, to print in its failure message.
        screen = Capture();
        // The program may be half-way through drawing: the screen counts once
        // two captures in a row agree.
        if (screen.find(text) != std::string::npos && screen == last) return true;
        last = screen;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string TmuxSession::CaptureStableWithLooks() {
    std::string last = CaptureWithLooks();
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::string now = CaptureWithLooks();
        // If the screen never settles, the last capture is returned after 100 tries, at least 4
        // seconds, with no sign of it.
        if (now == last) return now;
        last = now;
    }
    return last;
}

bool TmuxSession::WaitForExit(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Any nonzero status counts as ended, so a session that never started does too; check the
        // result of Start first.
        if (Run({"has-session", "-t", "lark"}).exitStatus != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "lark"};
    args.insert(args.end(), keys.begin(), keys.end());
    Run(args);
}

void TmuxSession::Type(const std::string& text) { Run({"send-keys", "-t", "lark", "-l", text}); }

std::string LarkspurCommand(const std::string& arguments, const std::string& statusFile) {
    std::string command = "env LANG=C.UTF-8 TERM=xterm-256color " + std::string(LARKSPUR_PROGRAM) + " " + arguments;
    // The shell is the session's process, so the status file is written before WaitForExit can see
    // the session gone. The single quotes mean that the command and the path must not contain one.
    if (!statusFile.empty()) command = "sh -c '" + command + "; echo $? > " + statusFile + "'";
    return command;
}

std::vector<ReverseRun> ReverseRuns(const std::string& captured) {
    std::vector<ReverseRun> runs;
    std::istringstream lines(captured);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    // The title bar (first row) and the keys (last row) are reverse video
    // whatever has the focus.
    for (size_t row = 1; row + 1 < all.size(); ++row) {
        const std::string& l = all[row];
        std::string plain, reverse;
        bool inReverse = false;
        for (size_t i = 0; i < l.size();) {
            if (l[i] == '\x1b' && i + 1 < l.size() && l[i + 1] == '[') {
                size_t end = l.find('m', i);
                if (end == std::string::npos) break;
                const std::string codes = l.substr(i + 2, end - i - 2);
                std::istringstream parts(codes);
                std::string part;
                bool any = false;
                while (std::getline(parts, part, ';')) {
                    any = true;
                    // Codes apply from left to right: "0;7" ends in reverse video, "7;27" does
                    // not.
                    if (part == "7") inReverse = true;
                    if (part == "0" || part == "27" || part.empty()) inReverse = false;
                }
                // An escape without codes, ESC[m, is a full reset like 0.
                if (!any) inReverse = false;
                i = end + 1;
                continue;
            }
            plain.push_back(l[i]);
            if (inReverse) reverse.push_back(l[i]);
            ++i;
        }
        // Separate reverse stretches on one row are joined into a single text.
        if (!reverse.empty()) runs.push_back({static_cast<int>(row), reverse, plain});
    }
    return runs;
}

bool ShowsButton(const std::string& screen, const std::string& label) {
    for (size_t at = screen.find(label); at != std::string::npos; at = screen.find(label, at + 1)) {
        size_t left = at, right = at + label.size();
        while (left > 0 && screen[left - 1] == ' ') --left;
        while (right < screen.size() && screen[right] == ' ') ++right;
        // At least one blank is needed on each side: "[ Play ]" matches "Play", "[Play]" does not.
        if (left > 0 && left < at && screen[left - 1] == '[' && right > at + label.size() && right < screen.size() &&
            screen[right] == ']')
            return true;
    }
    return false;
}
