// Runs the built printer-sim program as a child process for a test: started on
// a free loopback port (--port 0), its port read from the "listening" line it
// prints, stopped with SIGTERM when the object goes. Also runs it to
// completion to capture its output (for --help and bad options).
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef PRINTER_SIM_PATH
#error "PRINTER_SIM_PATH must name the built printer-sim program"
#endif

extern char** environ;

class PrinterSimProcess {
public:
    struct Output {
        int exitStatus = -1;
        std::string out;
        std::string err;
    };

    // Starts printer-sim --port 0 with the given extra arguments and waits (up
    // to five seconds, real time) for its listening line.
    explicit PrinterSimProcess(const std::vector<std::string>& args) {
        std::vector<std::string> all = {PRINTER_SIM_PATH, "--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        int outPipe[2];
        if (::pipe(outPipe) != 0) return;
        pid = Spawn(all, outPipe[1], -1);
        ::close(outPipe[1]);
        if (pid <= 0) {
            ::close(outPipe[0]);
            return;
        }
        line = ReadLine(outPipe[0], 5000);
        ::close(outPipe[0]);
        const char* prefix = "listening 127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) port = static_cast<uint16_t>(std::stoi(line.substr(std::strlen(prefix))));
    }

    ~PrinterSimProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    PrinterSimProcess(const PrinterSimProcess&) = delete;
    PrinterSimProcess& operator=(const PrinterSimProcess&) = delete;

    // Sends `signal` and waits up to `timeoutMs` (real time) for the program
    // to end: its exit status, or -1 when it is still running (it is then
    // killed and reaped) or ended by a signal.
    int SignalAndWait(int signal, int timeoutMs) {
        if (pid <= 0) return -1;
        ::kill(pid, signal);
        int status = 0;
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
    }

    uint16_t Port() const { return port; }
    const std::string& FirstLine() const { return line; }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port); }

    // Runs printer-sim with `args` to its end and collects what it printed.
    static Output Run(const std::vector<std::string>& args) {
        Output result;
        std::vector<std::string> all = {PRINTER_SIM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        int outPipe[2], errPipe[2];
        if (::pipe(outPipe) != 0) return result;
        if (::pipe(errPipe) != 0) return result;
        pid_t child = Spawn(all, outPipe[1], errPipe[1]);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        if (child > 0) {
            result.out = ReadAll(outPipe[0]);
            result.err = ReadAll(errPipe[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }

private:
    static pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
        pid_t child = -1;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    static std::string ReadLine(int fd, int timeoutMs) {
        std::string text;
        char c;
        while (true) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            if (::read(fd, &c, 1) != 1 || c == '\n') break;
            text.push_back(c);
        }
        return text;
    }

    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    pid_t pid = -1;
    uint16_t port = 0;
    std::string line;
};
