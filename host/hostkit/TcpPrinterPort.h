// TcpPrinterPort: the host's printer port connected over TCP to a printer that
// speaks engine/PrinterProtocol.h (printer-sim, usually on the loopback
// interface).
//
// Every wait is short and bounded, in real time: connecting (kConnectTimeoutMs),
// sending, and the port's own requests (kRequestTimeoutMs); Receive waits no
// longer than the timeout it is given. A connection the printer closed (it does
// so when it restarts after a write) or that failed is closed at once, and the
// transport and GetStatus then fail until Open succeeds again. resetA, resetB,
// probe and confirm use the open connection, or a short connection of their own
// while the port is closed. Configure sends the setting to the printer
// (printer-sim applies it); it also works while the printer is off.
//
// A port made by the constructor is closed; Connect makes one and opens it.
// Threads: see HostPrinterPort. Writes to a closed socket never raise SIGPIPE.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/hostkit/HostPrinterPort.h"

class TcpPrinterPort final : public HostPrinterPort {
public:
    static constexpr uint32_t kConnectTimeoutMs = 1000;
    static constexpr uint32_t kRequestTimeoutMs = 1000;

    TcpPrinterPort(std::string host, uint16_t port);
    ~TcpPrinterPort() override;

    // "tcp://HOST:PORT" or "HOST:PORT"; HOST a name, an IPv4 address or an
    // IPv6 address in brackets ([::1]), PORT 1 to 65535. False (and the outputs
    // untouched) for anything else.
    static bool ParseAddress(std::string_view text, std::string* host, uint16_t* port);
    // A port for `address` (as ParseAddress reads it), opened with flag 0, in
    // `port`; null when the address is bad (kBadArgument) or the printer did
    // not answer (kUnreachable).
    static HostResult Connect(std::string_view address, std::unique_ptr<TcpPrinterPort>& port);

    // Transport (positions 0 to 3).
    int32_t Send(const uint8_t* data, uint32_t length) override;
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) override;
    int32_t Purge() override;
    int32_t IsOpen() override;
    // What the plug-in calls (positions 8 to 10).
    int32_t Open(int32_t flag) override;
    void Close() override;
    int32_t GetStatus(int32_t* state) override;

    HostResult Configure(std::string_view setting) override;

protected:
    int32_t DeviceRequest(uint8_t command) override;

private:
    class Socket;

    // Why the last Open failed; success after a successful one.
    HostResult LastOpen() const;
    // Null when the printer cannot be reached within kConnectTimeoutMs
    // (`reached` says why).
    std::unique_ptr<Socket> ConnectSocket(HostResult& reached) const;
    int32_t RequestLocked(Socket& socket, uint8_t command, std::span<const uint8_t> payload,
                          std::vector<uint8_t>* data);
    // Runs a request on the open connection, or on a connection of its own.
    int32_t RequestAnyLocked(uint8_t command, std::span<const uint8_t> payload, std::vector<uint8_t>* data);

    const std::string host;
    const uint16_t portNumber;
    mutable std::recursive_mutex mutex;
    std::unique_ptr<Socket> socket;  // null while closed
    uint8_t nextSequence = 0x81;
    HostResult lastOpen;
};
