// The Linux form of the many-printers mode's child processes (ChildProcess.h).
#include "host/fleet/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

extern char** environ;

namespace larkspur {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// How long a wait lasts at most while a child is ending (its outputs closed,
// its process not yet reaped).
constexpr int kEndingWaitMs = 1;

// Pipes are made close-on-exec, so that one child does not hold another's
// pipes open (which would hide that child's end from us).
bool MakePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid > 0 && !ended) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        Reap(true);
    }
    CloseFd(inFd);
    CloseFd(outFd);
    CloseFd(errFd);
}

HostResult ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    int in[2], out[2], err[2];
    if (!MakePipe(in)) return HostResult::Failure(HostError::kNotStarted, std::string("pipe: ") + std::strerror(errno));
    if (!MakePipe(out)) {
        ::close(in[0]), ::close(in[1]);
        return HostResult::Failure(HostError::kNotStarted, std::string("pipe: ") + std::strerror(errno));
    }
    if (!MakePipe(err)) {
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return HostResult::Failure(HostError::kNotStarted, std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // A group of its own: the terminal's Ctrl-C is for this process, which
    // decides what becomes of a child in the middle of a Set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return HostResult::Failure(HostError::kNotStarted, program + ": " + std::strerror(spawned));
    }
    pid = child;
    inFd = in[1];
    outFd = out[0];
    errFd = err[0];
    return HostResult::Success();
}

bool ChildProcess::Write(const std::string& text) {
    if (inFd < 0) return false;
    // A child that has gone must not end this process with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(inFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return done == text.size();
}

void ChildProcess::CloseInput() { CloseFd(inFd); }

void ChildProcess::Kill() {
    if (pid > 0 && !ended) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

std::vector<std::string> ChildProcess::TakeLines() {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = outText.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(outText.substr(start, end - start));
    outText.erase(0, start);
    if (outFd < 0 && !outText.empty()) {
        lines.push_back(outText);
        outText.clear();
    }
    return lines;
}

void ChildProcess::Reap(bool block) {
    if (pid <= 0 || ended) return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(static_cast<pid_t>(pid), &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<pid_t>(pid)) return;
    ended = true;
    if (WIFEXITED(status)) {
        exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitStatus = -1;
        signal = WTERMSIG(status);
    }
}

void WaitForChildren(const std::vector<ChildProcess*>& children, int timeoutMs) {
    // A child whose outputs have closed is ending: nothing more will wake the
    // wait for it, and it is reaped within a moment. The wait is then short,
    // so that its end is seen when it comes rather than when the wait runs
    // out (at the end of a run, the last child would otherwise hold the whole
    // run up by the wait's length).
    for (const ChildProcess* child : children)
        if (!child->ended && child->pid > 0 && child->outFd < 0 && child->errFd < 0)
            timeoutMs = std::min(timeoutMs, kEndingWaitMs);
    std::vector<pollfd> fds;
    std::vector<std::pair<ChildProcess*, bool>> owners;  // the child, and whether the fd is its error output
    for (ChildProcess* child : children) {
        if (child->outFd >= 0) {
            fds.push_back({child->outFd, POLLIN, 0});
            owners.push_back({child, false});
        }
        if (child->errFd >= 0) {
            fds.push_back({child->errFd, POLLIN, 0});
            owners.push_back({child, true});
        }
    }
    if (!fds.empty()) {
        int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ChildProcess* child = owners[i].first;
            const bool isError = owners[i].second;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (isError ? child->errorText : child->outText).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                CloseFd(isError ? child->errFd : child->outFd);
            }
        }
    } else if (timeoutMs > 0) {
        ::usleep(static_cast<useconds_t>(std::min(timeoutMs, 50)) * 1000);
    }
    // A child that has ended is reaped, and what it left in its pipes taken.
    for (ChildProcess* child : children) {
        if (child->ended) continue;
        // Never blocking: a child that closed its outputs but goes on running
        // must still meet its deadline.
        child->Reap(false);
        if (child->ended) {
            child->CloseInput();
            if (child->outFd >= 0 || child->errFd >= 0) {
                // Whatever is still buffered is taken before the pipes close.
                for (int* fd : {&child->outFd, &child->errFd}) {
                    if (*fd < 0) continue;
                    ::fcntl(*fd, F_SETFL, O_NONBLOCK);
                    char buffer[4096];
                    ssize_t n;
                    while ((n = ::read(*fd, buffer, sizeof buffer)) > 0)
                        (fd == &child->errFd ? child->errorText : child->outText)
                            .append(buffer, static_cast<size_t>(n));
                    CloseFd(*fd);
                }
            }
        }
    }
}

namespace {
volatile sig_atomic_t interrupts = 0;
extern "C" void CountInterrupt(int) { interrupts = interrupts + 1; }
}  // namespace

void CountInterrupts() {
    struct sigaction count {};
    count.sa_handler = &CountInterrupt;
    sigemptyset(&count.sa_mask);
    ::sigaction(SIGINT, &count, nullptr);
    ::sigaction(SIGTERM, &count, nullptr);
}

int Interrupts() { return interrupts; }

std::string OwnProgramPath() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<size_t>(n));
}

}  // namespace larkspur
