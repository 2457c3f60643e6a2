#include "engine/PrinterSimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <vector>

#include "engine/PrinterSession.h"

namespace {

// How often a waiting server looks at the stop flag.
constexpr int kStopCheckMs = 100;

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PrinterSimServer::PrinterSimServer(PrinterSimulator& simulator) : printer(simulator) {}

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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        if (error)
            *error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    listenFd = fd;
    return true;
}

int PrinterSimServer::Serve() {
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
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            return 1;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ServeConnection(fd);
        ::close(fd);
    }
    return 0;
}

void PrinterSimServer::ServeConnection(int fd) {
    PrinterSession session(printer);
    uint8_t buffer[512];
    std::vector<uint8_t> replies;
    while (!stop.load()) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, kStopCheckMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (r == 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (n == 0) return;  // the client closed
        replies.clear();
        PrinterSession::State state = session.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), &replies);
        if (!replies.empty() && !SendAll(fd, replies)) return;
        if (state == PrinterSession::State::kDropped) return;
    }
}
