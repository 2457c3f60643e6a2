/*
 * Child programs are started here over pipes, in three shapes: run to the end, left running, or
 * driven line by line. Each start forks, puts the child's pipe ends on its standard streams and
 * closes the parent's copies of those ends, so that end of file can arrive. For a driven program,
 * WaitForLine and Finish both draw output through Pump into one shared result. A pid or descriptor
 * of -1 means there is none, and the later steps rely on that mark.
 */
#include "tests/utility/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program; RunProcess copies the inherited environment from
// it.
extern char** environ;

// The line feeds are dropped and a last line without one still counts: "a\n\nb" gives "a", "" and
// "b", while empty output gives no lines.
std::vector<std::string> ProcessResult::OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, int timeoutMs, const std::vector<std::string>& extraEnvironment) {
    ProcessResult result;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        // The caller sees this text with exitStatus still at its default of -1.
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // The strings own the bytes that argv and envp point to. Pointers are taken only once a vector
    // of strings is complete, because growing it could move them. Doing this before the fork
    // leaves the child only system calls to make.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& extra : extraEnvironment) env.push_back(extra);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings;
    argvStrings.push_back(program);
    for (const std::string& a : arguments) argvStrings.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // A child that kept in[1] open would hold its own standard input open and never see its
        // end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; the caller then reads exit status 127, as from a shell.
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(127);
    }
    // While the parent held a write end, read could not report end of file and the loop below
    // would run until its deadline.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small; a child that stops reading early gets EPIPE, not us.
    std::signal(SIGPIPE, SIG_IGN);
    // A pipe may accept only part of the bytes, so each round continues where the last one
    // stopped.
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // Gives the child end of file, which a program that reads all its input waits for.
    close(in[1]);

    // One deadline covers all the reading, not each wait: of 1000 ms, output after 400 ms leaves
    // 600 ms for the next poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, left) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up must lead to a read as well: it first yields what is left in the pipe,
            // then 0, which closes the stream. The -1 set there makes poll ignore the entry.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Only a loop left early, as after a timeout, leaves descriptors to close here.
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed at the deadline ends by signal, so exitStatus stays -1 and signal holds
    // SIGKILL.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// A failed pipe or fork leaves pid at -1, so Running is false. A failed exec shows as an empty
// first line instead.
BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& errorFile) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (!errorFile.empty()) {
            // The copy made by dup2 does not inherit close-on-exec, so standard error survives the
            // exec while this descriptor does not. If the file cannot be opened, the inherited
            // standard error stays in use.
            int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
        }
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return;
    }
    pid = child;
    outFd = out[0];
    // The first line, within ten seconds.
    pollfd fd{outFd, POLLIN, 0};
    char c;
    // Reading single bytes leaves whatever follows the line feed in the pipe. End of file, a wait
    // that runs out or 4096 bytes also end the line, keeping what has come.
    while (firstLine.size() < 4096 && poll(&fd, 1, 10000) > 0 && read(outFd, &c, 1) == 1 && c != '\n')
        firstLine.push_back(c);
}

BackgroundProcess::~BackgroundProcess() { Stop(); }

// May be called again, as the destructor does: pid is reset once reaped, so no signal goes to a
// number the system may have reused.
void BackgroundProcess::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    // Closed only after the child has ended, so its last writes still find a reader.
    if (outFd >= 0) close(outFd);
    outFd = -1;
}

InteractiveProcess::InteractiveProcess(const std::string& program, const std::vector<std::string>& arguments) {
    // Close-on-exec, so that programs the test starts later (a printer) do not
    // hold this child's standard input open.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The copies on 0, 1 and 2 lose the close-on-exec flag, so the program keeps its streams.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The members stay at -1, so Send does nothing and WaitForLine returns false.
    if (child < 0) {
        for (int fd : {in[1], out[0], err[0]}) close(fd);
        return;
    }
    // Writing to a child that has ended then fails in Send instead of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    pid = child;
    inFd = in[1];
    outFd = out[0];
    errFd = err[0];
}

// After Finish pid is -1, and only descriptors still open are left to close.
InteractiveProcess::~InteractiveProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);
}

void InteractiveProcess::Send(const std::string& line) {
    if (inFd < 0) return;
    std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(inFd, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

bool InteractiveProcess::Pump(int timeoutMs) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // Tested before poll, which would sleep for the whole timeout with two ignored entries.
    if (outFd < 0 && errFd < 0) return false;
    if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
        } else {
            // Recording -1 in the member lets the next Pump skip this stream and the callers see
            // that it ended.
            close(fds[i].fd);
            (i == 0 ? outFd : errFd) = -1;
        }
    }
    return outFd >= 0 || errFd >= 0;
}

// Lines passed over are not searched again. With "ready\nbusy\n" read, waiting for "ready" leaves
// scanned at 6, so a second wait for it needs a new line.
bool InteractiveProcess::WaitForLine(const std::string& prefix, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Whole lines not searched yet.
        for (size_t end = result.out.find('\n', scanned); end != std::string::npos;
             end = result.out.find('\n', scanned)) {
            std::string line = result.out.substr(scanned, end - scanned);
            scanned = end + 1;
            // Searching back from position 0 can match only at the start of the line.
            if (line.rfind(prefix, 0) == 0) return true;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // Tested after the search, so a line that has already arrived is found even with no time
        // left or the output closed.
        if (left <= 0 || outFd < 0) return false;
        Pump(left);
    }
}

const ProcessResult& InteractiveProcess::Finish(int timeoutMs) {
    // End of input comes first, since a child that reads until then would not end before it.
    if (inFd >= 0) close(inFd);
    inFd = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outFd >= 0 || errFd >= 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            result.timedOut = true;
            if (pid > 0) kill(pid, SIGKILL);
            break;
        }
        if (!Pump(left)) break;
    }
    // A second call finds pid at -1 and returns the same result.
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        pid = -1;
    }
    return result;
}

// Bytes come back unchanged; a file that cannot be opened gives an empty string.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content and creates a missing file, but not a missing folder.
void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// True for folders too; a link counts only if its target exists.
bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}
