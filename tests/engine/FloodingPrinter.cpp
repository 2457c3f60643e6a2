/*
 * Runs a one-connection server on a loopback socket, split between the caller's thread and one
 * worker. The constructor sets up the listening socket and the port number before it starts the
 * worker, so the worker reads both without a lock; after that the two threads share only the
 * atomics `stop` and `sent`. The worker goes through Serve, AnswerOpen and Flood in turn, and the
 * flood begins only once the open request was answered in full. Joining the worker is what makes
 * the sent count final and lets the listening socket be closed.
 */
#include "tests/engine/FloodingPrinter.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <vector>

#include "engine/PrinterProtocol.h"

using namespace PrinterProtocol;

namespace {

#ifdef _WIN32
using Fd = SOCKET;
constexpr Fd kNoFd = INVALID_SOCKET;
void CloseFd(Fd fd) { closesocket(fd); }
constexpr int kNoSignal = 0;
#else
using Fd = int;
constexpr Fd kNoFd = -1;
void CloseFd(Fd fd) { ::close(fd); }
// Without this flag, a send to a connection the peer has closed raises SIGPIPE, which by default
// ends the whole test process; with it, send just returns an error.
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

// The header holds sockets as an integer so that it needs no socket header. The "no socket" value
// survives the round trip: -1 becomes all ones and casts back to -1.
Fd FdOf(std::uintptr_t value) { return static_cast<Fd>(value); }

// Whether `fd` becomes readable (or writable) within `ms`.
bool WaitFor(Fd fd, bool writing, int ms) {
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    // timeval takes seconds and microseconds: 2000 ms gives {2, 0}, 20 ms gives {0, 20000}.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return select(0, writing ? nullptr : &set, writing ? &set : nullptr, nullptr, &limit) > 0;
#else
    pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
    // Also true when the peer hung up or the socket failed, so the recv or send that follows is
    // what finds out.
    return ::poll(&p, 1, ms) > 0;
#endif
}

}  // namespace

FloodingPrinter::FloodingPrinter() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const Fd fd = ::socket(AF_INET, SOCK_STREAM, 0);
    listenFd = static_cast<std::uintptr_t>(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure `port` stays 0 and no thread starts; the destructor still closes a socket that
    // was created. The address asks for port 0, so the system picks a free one, read back below.
    if (fd == kNoFd || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 2) != 0) return;
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread = std::thread([this] { Serve(); });
}

FloodingPrinter::~FloodingPrinter() {
    stop.store(true);
    // The worker still uses the listening socket until it ends, so the join must come before the
    // close.
    if (thread.joinable()) thread.join();
    if (FdOf(listenFd) != kNoFd) CloseFd(FdOf(listenFd));
#ifdef _WIN32
    WSACleanup();
#endif
}

uint64_t FloodingPrinter::Sent() {
    // Waits for the flood to end by itself, without setting `stop`. A second call finds nothing to
    // join and returns the same total.
    if (thread.joinable()) thread.join();
    return sent.load();
}

bool FloodingPrinter::FloodStarted(uint64_t bytes) {
    for (int waited = 0; waited < 5000; ++waited) {
        if (sent.load() >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void FloodingPrinter::Serve() {
    // One connection: the port's. Its open is answered, then the flood.
    Fd fd = kNoFd;
    // Waits in slices of 20 ms, up to 250 of them, so that `stop` is noticed quickly while nobody
    // connects.
    for (int waited = 0; fd == kNoFd && waited < 5000 && !stop.load(); waited += 20)
        if (WaitFor(FdOf(listenFd), false, 20)) fd = ::accept(FdOf(listenFd), nullptr, nullptr);
    if (fd == kNoFd) return;
    if (AnswerOpen(static_cast<std::uintptr_t>(fd))) Flood(static_cast<std::uintptr_t>(fd));
    CloseFd(fd);
}

bool FloodingPrinter::AnswerOpen(std::uintptr_t connection) {
    const Fd fd = FdOf(connection);
    std::vector<uint8_t> pending;
    char buffer[512];
    while (!stop.load() && WaitFor(fd, false, 5000)) {
        const int n = static_cast<int>(::recv(fd, buffer, sizeof buffer, 0));
        if (n <= 0) return false;
        pending.insert(pending.end(), buffer, buffer + n);
        Frame request;
        DecodeResult d = DecodeFrame(pending, &request);
        // The request may arrive in pieces: they pile up in `pending`, which is decoded again from
        // its start after each recv.
        if (d.status == DecodeStatus::kIncomplete) continue;
        if (d.status != DecodeStatus::kComplete || request.code != kOpen) return false;
        const uint8_t available = 1;
        std::vector<uint8_t> answer =
            EncodeReply(kOpen, request.sequence, kAck, std::span<const uint8_t>(&available, 1));
        return ::send(fd, reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), kNoSignal) ==
               static_cast<int>(answer.size());
    }
    return false;
}

void FloodingPrinter::Flood(std::uintptr_t connection) {
    const Fd fd = FdOf(connection);
    // Bytes that are no frame at all; a port that never reads again makes
    // the printer give up after two seconds without room to send.
    std::vector<char> chunk(64 * 1024, '\x5A');
    // The budget is checked before each send, so the total can end above it by less than one
    // chunk.
    while (sent.load() < kBudget && !stop.load() && WaitFor(fd, true, 2000)) {
        const int n = static_cast<int>(::send(fd, chunk.data(), static_cast<int>(chunk.size()), kNoSignal));
        if (n <= 0) return;  // the port closed the connection
        sent.fetch_add(static_cast<uint64_t>(n));
    }
}
