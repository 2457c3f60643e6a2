// TcpSocket: one connected, non-blocking TCP socket of the host's printer
// port (TcpPrinterPort), the part of the port that speaks to the system. It
// carries the printer protocol's frames (a FrameChannel) and closes itself
// when the peer closes or an error occurs, so that later calls fail at once.
// Two forms: BSD sockets (TcpSocket.cpp) and Winsock (win/TcpSocket.cpp).
//
// Every wait is bounded: Connect waits up to the timeout it is given for each
// address of the host, Send up to kSendTimeoutMs for room to write, Receive
// up to the timeout it is given. Writes to a closed socket never raise a
// signal.
//
// Threads: one thread at a time per socket (the port holds its lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/FrameExchange.h"
#include "host/hostkit/HostResult.h"

class TcpSocket final : public FrameChannel {
public:
    static constexpr uint32_t kSendTimeoutMs = 1000;
    // Purge throws away what the printer sent unasked (late replies to
    // abandoned requests: a few frames). A printer that sends more than this,
    // or for longer, is not one the port can talk to: the socket shuts itself
    // and says why (Problem), instead of reading for ever with the port's
    // lock held.
    static constexpr uint32_t kPurgeByteLimit = 64 * 1024;
    static constexpr uint32_t kPurgeTimeLimitMs = 1000;

    // Resolves `host` (a name or an address) and connects to the first of its
    // addresses that answers within `timeoutMs`, with Nagle's delay off (the
    // protocol's frames are small and answered at once). Null when none did;
    // `reached` then says why in one sentence naming HOST:PORT, else success.
    static std::unique_ptr<TcpSocket> Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                                              HostResult& reached);

    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // False once the socket shut itself.
    bool Usable() const;
    // Why the socket shut itself, when it was more than the printer closing
    // the connection or an error of the system ("sent more than 65536 bytes
    // that were not asked for"); empty otherwise.
    const std::string& Problem() const { return problem; }
    // Whether the printer is still at the other end, looked at without
    // reading: false (and the socket shut) once it closed the connection or
    // the socket failed. Bytes waiting to be read count as alive; the printer
    // may close after its last reply, which Receive still delivers.
    bool Alive();

    int32_t Send(const uint8_t* data, uint32_t length) override;
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) override;
    void Purge() override;

private:
    // The system's socket: a file descriptor or a Winsock SOCKET; both fit.
    using Native = std::uintptr_t;
    explicit TcpSocket(Native socket);
    void Shut();
    // Shuts the socket because the printer sends without end.
    void ShutFlooded(uint32_t discarded);

    Native native;
    bool open = true;  // false once shut
    std::string problem;
};

// Both forms: the same words for the same fault.
inline void TcpSocket::ShutFlooded(uint32_t discarded) {
    problem =
        discarded > kPurgeByteLimit
            ? "sent more than " + std::to_string(kPurgeByteLimit) + " bytes that were not asked for"
            : "kept sending bytes that were not asked for for more than " + std::to_string(kPurgeTimeLimitMs) + " ms";
    Shut();
}
