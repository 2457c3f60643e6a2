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
// server). Its first line of standard output is read at start; its standard
// error goes to `errorFile` when one is named (else it is the test's). The
// process is ended with SIGTERM and reaped when the object goes, or by Stop.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& errorFile = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool Running() const { return pid > 0; }
    const std::string& FirstLine() const { return firstLine; }
    // Ends the process (SIGTERM) and waits for it.
    void Stop();

private:
    int pid = -1;
    int outFd = -1;
    std::string firstLine;
};

// A program driven a line at a time, as a person types at it: standard input
// stays open for Send, and standard output is read as it comes, so that a test
// can act between two lines of a script (stop a printer, start another).
// Standard error is collected too. The child is killed if it is still running
// when the object goes.
class InteractiveProcess {
public:
    InteractiveProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~InteractiveProcess();
    InteractiveProcess(const InteractiveProcess&) = delete;
    InteractiveProcess& operator=(const InteractiveProcess&) = delete;

    bool Running() const { return pid > 0; }
    // Writes `line` and a line feed to the child's standard input.
    void Send(const std::string& line);
    // Reads standard output until a whole line starting with `prefix` has
    // arrived (within timeoutMs, real time); false when none came or the child
    // ended first. Every line read so far stays in Result().out.
    bool WaitForLine(const std::string& prefix, int timeoutMs = 20000);
    // Closes standard input and waits for the child to end (killing it after
    // timeoutMs); the whole output and the exit status.
    const ProcessResult& Finish(int timeoutMs = 60000);
    const ProcessResult& Result() const { return result; }

private:
    // Reads what is there (waiting up to timeoutMs for something); false once
    // both outputs are closed.
    bool Pump(int timeoutMs);

    int pid = -1;
    int inFd = -1;
    int outFd = -1;
    int errFd = -1;
    size_t scanned = 0;  // bytes of result.out already searched for whole lines
    ProcessResult result;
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
