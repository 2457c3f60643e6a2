// ChildProcess: one child program of the many-printers mode, started from an
// argument vector (never through a shell, so nothing in a printer list or a
// path is ever read as a command), with its standard input, output and error
// on pipes. WaitForChildren waits for any of several children at once and
// collects what each wrote, so that a chatty child never blocks on a full
// pipe and a silent one never holds up the others.
//
// The Linux form is ChildProcess.cpp (posix_spawn, poll, waitpid); the
// Windows form is win/ChildProcess.cpp (CreateProcessW, anonymous pipes read
// by a thread each, a job object that ends the children with this process).
//
// One thread: the mode's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/hostkit/HostResult.h"

namespace larkspur {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments` (without the program's name).
    HostResult Start(const std::string& program, const std::vector<std::string>& arguments);
    // Writes `text` to the child's standard input (a few lines: it fits the
    // pipe); false when the child no longer reads it.
    bool Write(const std::string& text);
    void CloseInput();
    // Ends the child at once (it is then reaped by WaitForChildren).
    void Kill();

    // What arrived on standard output since the last call, in whole lines
    // (without their line feeds); a last line without one comes once the
    // output has closed.
    std::vector<std::string> TakeLines();
    // Everything the child wrote on standard error so far.
    const std::string& ErrorText() const { return errorText; }

    bool Ended() const { return ended; }
    // The system's process id, while it runs (-1 before the start).
    intptr_t Id() const { return pid; }
    // Once Ended: the exit status, or -1 when a signal ended it (Signal()).
    int ExitStatus() const { return exitStatus; }
    int Signal() const { return signal; }

private:
    friend void WaitForChildren(const std::vector<ChildProcess*>& children, int timeoutMs);
    void Reap(bool block);

    // The Windows form's handles and pipe readers (win/ChildProcess.cpp).
    struct Native;
    std::shared_ptr<Native> native;

    intptr_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    int errFd = -1;
    std::string outText;
    std::string errorText;
    bool ended = false;
    int exitStatus = -1;
    int signal = 0;
};

// Waits up to `timeoutMs` for output from any of `children` or for one to
// end, and takes in what there is: after it, a child whose outputs have
// closed and whose process has ended is Ended.
void WaitForChildren(const std::vector<ChildProcess*>& children, int timeoutMs);

// The path of the program that runs now, to start it again as a child.
std::string OwnProgramPath();

// From now on, an interrupt (Ctrl-C, SIGINT) or SIGTERM to this process is
// counted instead of ending it, so that the mode can let running children
// end; on Windows Ctrl-C, Ctrl-Break and the console's closing are counted.
// Children are started in a process group of their own, so a Ctrl-C at the
// terminal reaches only this process.
void CountInterrupts();
// How many interrupts arrived since CountInterrupts.
int Interrupts();

}  // namespace larkspur
