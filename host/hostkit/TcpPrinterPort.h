// TcpPrinterPort: the host's printer port connected over TCP to a printer that
// speaks engine/PrinterProtocol.h (printer-sim, usually on the loopback
// interface).
//
// Every wait is short and bounded, in real time: connecting (kConnectTimeoutMs),
// sending, and the port's own requests (kRequestTimeoutMs); Receive waits no
// longer than the timeout it is given.
//
// The connection has three states. Closed: before the first Open, after Close,
// and after an Open that failed; the transport and GetStatus fail until Open
// succeeds. Open: a connection that works. Dropped: the port was open and the
// connection died without Close being called: the printer closed it (it does
// so when it restarts after a write, or when it is switched off), a send
// failed, or the socket reported an error. A dropped connection is noticed
// before it is used (IsOpen, GetStatus and Send look at the socket first,
// without reading from it), and the next Open, GetStatus or Send connects
// again, opening with the flag of the last Open, so a printer that was switched
// off and on is reached again without the plug-in reopening the port. Receive
// and Purge never reconnect: a request is never carried half on one connection
// and half on another. While closed or dropped, resetA, resetB, probe and
// confirm use a short connection of their own, as does Configure, which sends a
// setting to the printer (printer-sim applies it) and also works while the
// printer is off.
//
// A port made by the constructor is closed; Connect makes one and opens it.
// Threads: see HostPrinterPort. Writes to a closed socket never raise a signal
// (TcpSocket).
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/TcpSocket.h"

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
    // The same, but a printer that does not answer yet still gets its port:
    // it is left as a dropped connection, so that the next Open, GetStatus or
    // Send tries the printer again (a printer switched on later is used).
    // The failure says why it did not answer; `port` is null only for a bad
    // address.
    static HostResult ConnectOrRetryLater(std::string_view address, std::unique_ptr<TcpPrinterPort>& port);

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

    // How often a dropped connection was connected again (by Open, GetStatus or
    // Send), since the port was made.
    uint32_t Reconnects() const;
    // Success while nothing went wrong with the connection since it was last
    // made; otherwise what went wrong last, in one sentence that names the
    // printer ("the printer at 127.0.0.1:9100 closed the connection", "cannot
    // connect to 127.0.0.1:9100: Connection refused"). Close keeps it, so that
    // a host can say after a failed run why the printer was not reached.
    HostResult LastProblem() const;

protected:
    int32_t DeviceRequest(uint8_t command) override;

private:
    // The connection itself; its system calls live there.
    using Socket = TcpSocket;
    enum class Link { kClosed, kOpen, kDropped };

    // Why the last Open failed; success after a successful one.
    HostResult LastOpen() const;
    // Null when the printer cannot be reached within kConnectTimeoutMs
    // (`reached` says why).
    std::unique_ptr<Socket> ConnectSocket(HostResult& reached) const;
    int32_t RequestLocked(Socket& socket, uint8_t command, std::span<const uint8_t> payload,
                          std::vector<uint8_t>* data);
    // Runs a request on the open connection, or on a connection of its own.
    int32_t RequestAnyLocked(uint8_t command, std::span<const uint8_t> payload, std::vector<uint8_t>* data);
    // Connects and sends the open request with `flag`: the new socket, or null
    // with lastProblem saying why (`result` is the request's result).
    std::unique_ptr<Socket> OpenSocketLocked(int32_t flag, int32_t& result);
    int32_t OpenUnderLock(int32_t flag);
    // The open connection after checking that the printer is still there;
    // null while closed or dropped (a connection found dead becomes dropped).
    Socket* LiveLocked();
    // LiveLocked, and a dropped connection connected again first.
    Socket* LiveOrReconnectLocked();
    // After a use of the socket: a socket that shut itself means a drop.
    void NoteSocketLocked();
    void DropLocked(std::string why);
    std::string Where() const;

    const std::string host;
    const uint16_t portNumber;
    mutable std::recursive_mutex mutex;
    std::unique_ptr<Socket> socket;  // null while closed or dropped
    Link link = Link::kClosed;
    int32_t openFlag = 0;  // of the last Open, used again by a reconnect
    uint32_t reconnects = 0;
    uint8_t nextSequence = 0x81;
    HostResult lastOpen;
    HostResult lastProblem;
};
