// The BSD sockets form of TcpSocket (the Winsock form is win/TcpSocket.cpp).
#include "host/hostkit/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/EngineResult.h"

namespace {

// Returns 0 on timeout, a negative value on error, and otherwise the events that occurred. These
// can be POLLERR or POLLHUP without the event asked for, so a positive result alone does not mean
// ready.
int PollFor(int fd, short events, uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps interrupted waits within the limit: a 1000 ms wait interrupted after
    // 300 ms continues with about 700.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, events, 0};
        // Clamped at 0 because poll takes a negative timeout as waiting without limit.
        int r = ::poll(&p, 1, static_cast<int>(left < 0 ? 0 : left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r;
        return p.revents;
    }
}

}  // namespace

TcpSocket::TcpSocket(Native socket) : native(socket) {}

TcpSocket::~TcpSocket() { Shut(); }

bool TcpSocket::Usable() const { return open; }

// May be called repeatedly: `open` makes sure the descriptor is closed once. A second close could
// hit an unrelated descriptor that has since been given the same number.
void TcpSocket::Shut() {
    if (open) ::close(static_cast<int>(native));
    open = false;
}

std::unique_ptr<TcpSocket> TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                                              HostResult& reached) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const std::string where = host + ":" + service;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        reached = HostResult::Failure(HostError::kUnreachable, "cannot resolve printer host \"" + host + "\"");
        return nullptr;
    }
    // Frees the address list on every return below.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> guard(found, ::freeaddrinfo);
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so connect returns at once with EINPROGRESS and PollFor can bound the
        // wait.
        int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        // Takes ownership of the descriptor straight away, so each `continue` below closes it
        // before the next address is tried.
        std::unique_ptr<TcpSocket> sock(new TcpSocket(static_cast<Native>(fd)));
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno != EINPROGRESS) {
            why = std::strerror(errno);
            continue;
        }
        if (r != 0) {
            int ready = PollFor(fd, POLLOUT, timeoutMs);
            int soError = 0;
            socklen_t len = sizeof soError;
            if (ready <= 0) {
                why = "timed out";
                continue;
            }
            // A socket also becomes writable when its connection attempt has failed. SO_ERROR
            // tells the two apart, for example when the connection was refused.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
                why = std::strerror(soError);
                continue;
            }
        }
        // Without TCP_NODELAY a small frame could be held back until earlier data is acknowledged.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        reached = HostResult::Success();
        return sock;
    }
    // `why` holds the reason from the last address tried.
    reached = HostResult::Failure(HostError::kUnreachable, "cannot connect to " + where + ": " + why);
    return nullptr;
}

bool TcpSocket::Alive() {
    if (!open) return false;
    const int fd = static_cast<int>(native);
    for (;;) {
        uint8_t byte = 0;
        // Peeking leaves the byte for Receive. A result of 0 means the printer closed the
        // connection and nothing is left to read; unread bytes still count as alive.
        ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        Shut();
        return false;
    }
}

int32_t TcpSocket::Send(const uint8_t* data, uint32_t length) {
    size_t sent = 0;
    while (sent < length) {
        if (!open) return kPortClosed;
        const int fd = static_cast<int>(native);
        // The system may take only part: if 60 of 100 bytes go, the next round sends the other 40.
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
        ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int r = PollFor(fd, POLLOUT, kSendTimeoutMs);
            if (r > 0 && (r & POLLOUT)) continue;
        }
        // Part of the data may already be out, and a later send would continue in the middle of
        // it, so the connection is given up.
        Shut();
        return kPortClosed;
    }
    return kPortOk;
}

int32_t TcpSocket::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) {
    if (received) *received = 0;
    if (!open || !buffer || !received) return kPortClosed;
    // A recv of 0 bytes returns 0, which the code below would take for a close.
    if (capacity == 0) return kPortOk;
    const int fd = static_cast<int>(native);
    for (;;) {
        int r = PollFor(fd, POLLIN, timeoutMs);
        if (r == 0) return kPortTimeout;
        if (r < 0) {
            Shut();
            return kPortClosed;
        }
        ssize_t n = ::recv(fd, buffer, capacity, MSG_DONTWAIT);
        if (n > 0) {
            *received = static_cast<uint32_t>(n);
            return kPortOk;
        }
        // Poll can report a socket ready and recv still find nothing; that is no error, so it
        // waits again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        Shut();  // closed by the printer, or an error
        return kPortClosed;
    }
}

void TcpSocket::Purge() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kPurgeTimeLimitMs);
    uint32_t discarded = 0;
    uint8_t scratch[4096];
    while (open) {
        ssize_t n = ::recv(static_cast<int>(native), scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            discarded += static_cast<uint32_t>(n);
            if (discarded > kPurgeByteLimit || Clock::now() >= deadline) ShutFlooded(discarded);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        Shut();
    }
}
