// FloodingPrinter: a printer on a loopback port (its own thread) that answers
// one connection's open request and then sends bytes that are no frame, as
// fast as the connection takes them. It stops by itself: after kBudget bytes,
// when the connection closes, or when it could not send for two seconds.
// Kept apart from the tests that use it, because on Windows its socket header
// must come before the system's main header, which the port's headers bring.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class FloodingPrinter {
public:
    static constexpr uint64_t kBudget = 64ull * 1024 * 1024;

    FloodingPrinter();
    ~FloodingPrinter();
    FloodingPrinter(const FloodingPrinter&) = delete;
    FloodingPrinter& operator=(const FloodingPrinter&) = delete;

    // 0 when no loopback port could be had.
    uint16_t Port() const { return port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    // Bytes of the flood that went out, once the printer has stopped (waits
    // for that).
    uint64_t Sent();
    // Waits (on the real clock, up to five seconds) until the flood has sent
    // `bytes`; false when it did not.
    bool FloodStarted(uint64_t bytes);

private:
    void Serve();
    bool AnswerOpen(std::uintptr_t fd);
    void Flood(std::uintptr_t fd);

    std::uintptr_t listenFd;  // a file descriptor or a Winsock SOCKET
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    std::thread thread;
};
