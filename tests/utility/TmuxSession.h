// TmuxSession: the terminal front end run inside a tmux session of a given
// size on a server of the test's own, so a test types keys at the real
// program and reads its screen as a person sees it. Polls run on the real
// clock (tmux and the program are real processes) and give up after a
// timeout. The server is killed when the object goes.
#pragma once

#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"

class TmuxSession {
public:
    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts `command` (a shell command) in a session of columns x rows.
    ProcessResult Start(const std::string& command, int columns, int rows);
    ProcessResult Run(std::vector<std::string> args);
    // The screen as text.
    std::string Capture();
    // The screen with its looks as escape sequences (capture-pane -e).
    std::string CaptureWithLooks();
    // The same once the program has finished drawing (two captures agree).
    std::string CaptureStableWithLooks();
    // Polls the screen until it shows `text` and has stopped changing;
    // `screen` holds the last capture.
    bool WaitFor(const std::string& text, std::string& screen, int timeoutMs = 20000);
    // Polls until the program has ended (the session is gone).
    bool WaitForExit(int timeoutMs = 20000);
    void Keys(const std::vector<std::string>& keys);
    // Types text as it is (send-keys -l).
    void Type(const std::string& text);

private:
    std::string socket;
};

// The command that runs the utility with `arguments` in a UTF-8 xterm
// terminal, and writes its exit status into `statusFile` when it ends.
std::string LarkspurCommand(const std::string& arguments, const std::string& statusFile = {});

// What the screen shows in reverse video, line by line, outside the title
// bar and the line of keys: the focused control (and a chosen list item or
// button), one entry per row that holds some, with the row's text.
struct ReverseRun {
    int row = 0;
    std::string text;     // the reverse-video cells
    std::string rowText;  // the whole row, without looks
};
std::vector<ReverseRun> ReverseRuns(const std::string& capturedWithLooks);

// Whether the screen shows a push button labelled `label`: "[", blanks, the
// label, blanks, "]".
bool ShowsButton(const std::string& screen, const std::string& label);
