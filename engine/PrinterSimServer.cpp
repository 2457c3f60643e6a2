// The simulator served over TCP with POSIX sockets: built for Linux only (the
// Windows build reaches the simulator in process).
#include "engine/PrinterSimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/PrinterSession.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Expired(Clock::time_point since, uint32_t ms) { return Clock::now() - since >= std::chrono::milliseconds(ms); }

// The wait until the next look at the stop flag, or until `since` is idleMs
// old, whichever is sooner.
int WaitMs(Clock::time_point since, uint32_t idleMs) {
    // With idleMs at 30000, a `since` 29950 ms ago leaves a wait of about 50 ms, while a fresh one
    // is cut to kStopCheckMs, 100 ms. A moment already past gives 0, because a negative timeout
    // would make poll wait without end.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(since + std::chrono::milliseconds(idleMs) - Clock::now())
            .count();
    return static_cast<int>(std::clamp<long long>(left, 0, PrinterSimServer::kStopCheckMs));
}

}  // namespace

PrinterSimServer::PrinterSimServer(PrinterSimulator& simulator, uint32_t idle) : printer(simulator), idleMs(idle) {}

// Tries to send first and polls only when the socket takes nothing. A false result makes
// ServeConnection return, and Serve then closes the socket with the rest of the replies unsent.
bool PrinterSimServer::SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    Clock::time_point progress = Clock::now();
    while (sent < bytes.size()) {
        if (stop.load()) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and
        // MSG_DONTWAIT keeps a full send buffer from blocking the stop check.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            // Any progress restarts the limit, so idleMs bounds a stall and not the whole
            // transfer.
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // The client is not taking its replies.
        if (Expired(progress, idleMs)) {
            idleDrops.fetch_add(1);
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, WaitMs(progress, idleMs)) < 0 && errno != EINTR) return false;
    }
    return true;
}

PrinterSimServer::~PrinterSimServer() {
    if (listenFd >= 0) ::close(listenFd);
}

bool PrinterSimServer::Listen(uint16_t port, std::string* error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // Up to about 4 clients can queue here while another is being served. The error text is built
    // before the close, which could overwrite errno.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        if (error)
            *error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Reads the address back because port 0 lets the system choose; BoundPort then reports the
    // real port.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    listenFd = fd;
    return true;
}

int PrinterSimServer::Serve() {
    // Listen must have succeeded first. The stop flag is never cleared, so after RequestStop
    // another call returns 0 without serving.
    if (listenFd < 0) return 1;
    while (!stop.load()) {
        pollfd p{listenFd, POLLIN, 0};
        int r = ::poll(&p, 1, kStopCheckMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (r == 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors concern one attempt or one client that gave up, not the listening
            // socket, so serving goes on.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            return 1;
        }
        // Replies are small, and without this the system might hold one back to merge it with
        // later data.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ServeConnection(fd);
        ::close(fd);
    }
    return 0;
}

void PrinterSimServer::ServeConnection(int fd) {
    // A new session for each connection, so half a frame left by one client never reaches the
    // next.
    PrinterSession session(printer);
    uint8_t buffer[512];
    std::vector<uint8_t> replies;
    Clock::time_point answered = Clock::now();
    while (!stop.load()) {
        // Checked before every wait, so a client that keeps sending noise, and so always has data
        // ready, still runs out of time.
        if (Expired(answered, idleMs)) {
            idleDrops.fetch_add(1);
            return;
        }
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, WaitMs(answered, idleMs));
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (r == 0) continue;
        // Reads need not match frames: 512 bytes can hold two of the longest, or only a piece of
        // one, and the session sorts that out.
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return;
        }
        if (n == 0) return;  // the client closed
        replies.clear();
        PrinterSession::State state = session.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &replies);
        // Noise and pieces of a frame are not requests: only an answer
        // counts as the client talking.
        if (!replies.empty()) {
            answered = Clock::now();
            if (!SendAll(fd, replies)) return;
        }
        // Comes after the send, so the replies gathered before the drop still go out before Serve
        // closes the socket.
        if (state == PrinterSession::State::kDropped) return;
    }
}
