// PrinterSimServer: serves a PrinterSimulator over TCP on the loopback
// interface, one connection at a time (a printer has one port). Each accepted
// connection is a PrinterSession; when the printer drops it (after a write or a
// restart) the server closes the socket after sending the last reply.
//
// Listen binds 127.0.0.1 only, never another interface: the simulator takes
// configuration from its peer and must not be reachable from the network.
//
// Serve runs on the calling thread until Stop (callable from any thread, also
// from a signal handler through RequestStop) or an unrecoverable socket error.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/PrinterSimulator.h"

class PrinterSimServer {
public:
    explicit PrinterSimServer(PrinterSimulator& printer);
    ~PrinterSimServer();
    PrinterSimServer(const PrinterSimServer&) = delete;
    PrinterSimServer& operator=(const PrinterSimServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port). Answers false with a reason.
    bool Listen(uint16_t port, std::string* error);
    uint16_t BoundPort() const { return boundPort; }
    // Accepts and serves connections until stopped. Answers 0 when stopped, 1
    // after a socket error.
    int Serve();
    // Async-signal-safe.
    void RequestStop() { stop.store(true); }

private:
    void ServeConnection(int fd);

    PrinterSimulator& printer;
    int listenFd = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> stop{false};
};
