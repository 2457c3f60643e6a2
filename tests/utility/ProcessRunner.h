// ProcessRunner: runs a program as a child process with the given arguments
// and standard input, and collects its standard output, standard error and
// exit status. The tests drive the built utility through it, as a person or
// a script at a shell would.
//
// Reading stdout and stderr happens together (poll), so a chatty child never
// blocks on a full pipe. A child still running after `timeoutMs` is killed
// and reported as such.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

struct ProcessResult {
    int exitStatus = -1;  // the child's exit status; -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if any
    bool timedOut = false;
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, int timeoutMs = 120000,
                         const std::vector<std::string>& extraEnvironment = {});

// A program left running while the test goes on (the printer simulator as a
// server). Its first line of standard output is read at start; the process is
// ended with SIGTERM and reaped when the object goes.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool Running() const { return pid > 0; }
    const std::string& FirstLine() const { return firstLine; }

private:
    int pid = -1;
    int outFd = -1;
    std::string firstLine;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes; its paths as the program's arguments take
// them.
class TempFolder {
public:
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    testsupport::TempFolder folder{"larkspur"};
    const std::string path = folder.Path().string();
};

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
