// The Winsock form of TcpSocket (the BSD sockets form is ../TcpSocket.cpp).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>

#include "engine/EngineResult.h"
#include "host/hostkit/TcpSocket.h"
#include "host/hostkit/win/SystemErrorText.h"

namespace {

// Winsock is started once, the first time a socket is wanted, and left
// running until the process ends (WSACleanup would pull it from under any
// other piece of the program that uses it).
bool WinsockStarted() {
    // The lambda runs on the first call only and later calls return its kept answer, so a failed
    // start is not tried again. Threads that arrive during the first call wait for it.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Winsock's codes are the system's: one sentence for both.
std::string ErrorText(int code) { return SystemErrorText(static_cast<DWORD>(code)); }

enum class Wait { kReady, kTimedOut, kFailed };

// Waits until the socket can be written (or read), or has failed, for up to
// timeoutMs.
Wait WaitFor(SOCKET s, bool forWriting, uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the loop, so a wait resumed after WSAEINTR gets only the time
    // that is left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        // A deadline already past becomes a zero timeout, with which select looks once and
        // returns.
        if (left < 0) left = 0;
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        // select takes whole seconds and microseconds apart: 2500 ms left is 2500000 microseconds,
        // split into 2 and 500000.
        timeval limit{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
        // Winsock ignores the first argument. The socket goes into the failure set in both
        // directions, since a refused non-blocking connect shows there and not in the write set.
        const int r = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit);
        if (r == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEINTR) continue;
            return Wait::kFailed;
        }
        if (r == 0) return Wait::kTimedOut;
        // A connection that could not be made is reported in the failure set.
        if (FD_ISSET(s, &failed)) return Wait::kFailed;
        return Wait::kReady;
    }
}

SOCKET Of(std::uintptr_t native) { return static_cast<SOCKET>(native); }

}  // namespace

TcpSocket::TcpSocket(Native socket) : native(socket) {}

TcpSocket::~TcpSocket() { Shut(); }

bool TcpSocket::Usable() const { return open; }

// A second call does nothing, as `open` is then false, so the destructor can follow a Shut made by
// Send, Receive or Alive without closing the handle twice.
void TcpSocket::Shut() {
    if (open) closesocket(Of(native));
    open = false;
}

// Tries the addresses the name resolves to in order and returns the first that connects, left
// non-blocking. timeoutMs applies to each address, so two silent ones at 3000 ms take about 6
// seconds. `reached` is set on every return, and a null pointer goes with each failure.
std::unique_ptr<TcpSocket> TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                                              HostResult& reached) {
    const std::string service = std::to_string(port);
    const std::string where = host + ":" + service;
    if (!WinsockStarted()) {
        reached = HostResult::Failure(HostError::kUnreachable,
                                      "cannot connect to " + where + ": the system's sockets did not start");
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        reached = HostResult::Failure(HostError::kUnreachable, "cannot resolve printer host \"" + host + "\"");
        return nullptr;
    }
    std::unique_ptr<addrinfo, void(WSAAPI*)(addrinfo*)> guard(found, freeaddrinfo);
    // Holds the latest address's failure only; that is the one the final message gives.
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET) {
            why = ErrorText(WSAGetLastError());
            continue;
        }
        // From here `sock` owns the handle: each `continue` below destroys it, which closes the
        // socket before the next address is tried.
        std::unique_ptr<TcpSocket> sock(new TcpSocket(static_cast<Native>(s)));
        // Programs the host starts do not inherit the connection.
        SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
        u_long nonBlocking = 1;
        if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
            why = ErrorText(WSAGetLastError());
            continue;
        }
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            const int error = WSAGetLastError();
            // WSAEWOULDBLOCK only says that the connection is under way; any other code is a real
            // failure.
            if (error != WSAEWOULDBLOCK) {
                why = ErrorText(error);
                continue;
            }
            const Wait ready = WaitFor(s, true, timeoutMs);
            if (ready == Wait::kTimedOut) {
                why = "timed out";
                continue;
            }
            int soError = 0;
            int len = sizeof soError;
            // The end of the wait does not prove a connection, so SO_ERROR is asked for the
            // outcome. When the wait failed but no code was left, the message falls back to
            // "refused".
            if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0 || soError != 0 ||
                ready == Wait::kFailed) {
                why = ErrorText(soError != 0 ? soError : WSAECONNREFUSED);
                continue;
            }
        }
        BOOL one = TRUE;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        reached = HostResult::Success();
        return sock;
    }
    reached = HostResult::Failure(HostError::kUnreachable, "cannot connect to " + where + ": " + why);
    return nullptr;
}

// MSG_PEEK leaves the byte in place for the next Receive. Nothing to read yet (WSAEWOULDBLOCK)
// still counts as alive; a result of 0, the other side's close, or another error shuts the socket.
bool TcpSocket::Alive() {
    if (!open) return false;
    char byte = 0;
    const int n = recv(Of(native), &byte, 1, MSG_PEEK);
    if (n > 0) return true;
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return true;
    Shut();
    return false;
}

// Sends everything or closes the socket. If 4 of 10 bytes are taken, the next turn sends 6 from
// data + 4. The caller is not told how many bytes went out before a failure.
int32_t TcpSocket::Send(const uint8_t* data, uint32_t length) {
    uint32_t sent = 0;
    while (sent < length) {
        if (!open) return kPortClosed;
        const int n = send(Of(native), reinterpret_cast<const char*>(data + sent), static_cast<int>(length - sent), 0);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        // A full send buffer is waited out, up to kSendTimeoutMs for each stall rather than for
        // the whole call.
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK &&
            WaitFor(Of(native), true, kSendTimeoutMs) == Wait::kReady)
            continue;
        Shut();
        return kPortClosed;
    }
    return kPortOk;
}

// Returns after the first read that brings data, so *received may be less than capacity. A timeout
// leaves the socket open; a failure or a close by the other side shuts it.
int32_t TcpSocket::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) {
    if (received) *received = 0;
    if (!open || !buffer || !received) return kPortClosed;
    // Asking recv for 0 bytes would return 0, which the code below takes for a closed connection.
    if (capacity == 0) return kPortOk;
    for (;;) {
        const Wait ready = WaitFor(Of(native), false, timeoutMs);
        if (ready == Wait::kTimedOut) return kPortTimeout;
        if (ready == Wait::kFailed) {
            Shut();
            return kPortClosed;
        }
        const int n = recv(Of(native), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0);
        if (n > 0) {
            *received = static_cast<uint32_t>(n);
            return kPortOk;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        Shut();  // closed by the printer, or an error
        return kPortClosed;
    }
}

// Throws away input that has already arrived and returns once none is waiting. The byte and time
// limits are checked after each read that brought data, so a sender that never pauses cannot hold
// the loop unnoticed.
void TcpSocket::Purge() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kPurgeTimeLimitMs);
    uint32_t discarded = 0;
    char scratch[4096];
    while (open) {
        const int n = recv(Of(native), scratch, sizeof scratch, 0);
        if (n > 0) {
            discarded += static_cast<uint32_t>(n);
            if (discarded > kPurgeByteLimit || Clock::now() >= deadline) ShutFlooded(discarded);
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
        Shut();
    }
}
