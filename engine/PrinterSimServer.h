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
// The stop is seen within kStopCheckMs whatever the client does: the server
// never blocks in a send or a receive, so a client that floods it with
// requests and reads no replies cannot hold it.
//
// Because a printer serves one connection at a time, a client that stops
// talking would keep every other one out: a connection that has had no
// request answered for `idleMs` (it sends nothing, or sends a frame and never
// its end, or only noise), or whose replies it has not taken for `idleMs`, is
// dropped, and the next waiting connection is served.
//
// Times are real (the socket waits are), not the platform clock's.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PrinterSimulator.h"

class PrinterSimServer {
public:
    static constexpr uint32_t kDefaultIdleMs = 30000;
    // How often a waiting server looks at the stop flag.
    static constexpr int kStopCheckMs = 100;

    explicit PrinterSimServer(PrinterSimulator& printer, uint32_t idleMs = kDefaultIdleMs);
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
    // Connections dropped for being idle or stalled, since construction.
    uint32_t IdleDrops() const { return idleDrops.load(); }

private:
    void ServeConnection(int fd);
    // Sends all of `bytes` while the stop flag is clear and the client takes
    // them within idleMs; false otherwise.
    bool SendAll(int fd, const std::vector<uint8_t>& bytes);

    PrinterSimulator& printer;
    const uint32_t idleMs;
    std::atomic<uint32_t> idleDrops{0};
    int listenFd = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> stop{false};
};
