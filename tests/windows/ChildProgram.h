// ChildProgram: runs a program of the build as a child process, with its
// standard output and error in one pipe, the way a user's shell would run it,
// and answers what it printed and how it ended. A child that has not ended
// within `timeoutMs` after closing its output is ended with status 99.
// Windows build only.
#pragma once

#include <string>

#include "platform/win32.h"

struct ChildRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    bool started = false;
    bool inTime = false;
};

// `command` is the whole command line, the program's name quoted as needed.
ChildRun RunChildProgram(std::u16string command, DWORD timeoutMs = 20000);
