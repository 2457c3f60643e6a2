#include "host/hostkit/TcpPrinterPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "engine/EngineResult.h"
#include "engine/FrameExchange.h"

using namespace PrinterProtocol;

namespace {

int PollFor(int fd, short events, uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(left < 0 ? 0 : left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r;
        return p.revents;
    }
}

}  // namespace

// A connected, non-blocking socket. Closes itself when the peer closes or an
// error occurs, so later calls fail at once.
class TcpPrinterPort::Socket final : public FrameChannel {
public:
    explicit Socket(int descriptor) : fd(descriptor) {}
    ~Socket() { Shut(); }

    bool Usable() const { return fd >= 0; }

    // Whether the printer is still at the other end, looked at without
    // reading: false (and the socket shut) once it closed the connection or
    // the socket failed. Bytes waiting to be read count as alive; the printer
    // may close after its last reply, which Receive still delivers.
    bool Alive() {
        if (fd < 0) return false;
        for (;;) {
            uint8_t byte = 0;
            ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            Shut();
            return false;
        }
    }

    int32_t Send(const uint8_t* data, uint32_t length) override {
        size_t sent = 0;
        while (sent < length) {
            if (fd < 0) return kPortClosed;
            ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                int r = PollFor(fd, POLLOUT, kRequestTimeoutMs);
                if (r > 0 && (r & POLLOUT)) continue;
            }
            Shut();
            return kPortClosed;
        }
        return kPortOk;
    }

    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) override {
        if (received) *received = 0;
        if (fd < 0 || !buffer || !received) return kPortClosed;
        if (capacity == 0) return kPortOk;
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
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            Shut();  // closed by the printer, or an error
            return kPortClosed;
        }
    }

    void Purge() override {
        uint8_t scratch[256];
        while (fd >= 0) {
            ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            Shut();
        }
    }

private:
    void Shut() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int fd;
};

TcpPrinterPort::TcpPrinterPort(std::string hostName, uint16_t port) : host(std::move(hostName)), portNumber(port) {}

TcpPrinterPort::~TcpPrinterPort() = default;

bool TcpPrinterPort::ParseAddress(std::string_view text, std::string* hostOut, uint16_t* portOut) {
    constexpr std::string_view scheme = "tcp://";
    if (text.substr(0, scheme.size()) == scheme) text.remove_prefix(scheme.size());
    std::string_view name;
    std::string_view digits;
    if (!text.empty() && text.front() == '[') {
        // An IPv6 address in brackets, as in URLs: [::1]:9100.
        size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        name = text.substr(1, close - 1);
        digits = text.substr(close + 2);
        if (name.empty()) return false;
        for (char ch : name)
            if (!(std::isxdigit(static_cast<unsigned char>(ch)) || ch == ':' || ch == '.')) return false;
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        name = text.substr(0, colon);
        digits = text.substr(colon + 1);
        for (char ch : name)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')) return false;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
        return false;
    if (hostOut) *hostOut = std::string(name);
    if (portOut) *portOut = static_cast<uint16_t>(value);
    return true;
}

HostResult TcpPrinterPort::Connect(std::string_view address, std::unique_ptr<TcpPrinterPort>& connected) {
    connected.reset();
    std::string name;
    uint16_t number = 0;
    if (!ParseAddress(address, &name, &number))
        return HostResult::Failure(HostError::kBadArgument,
                                   "bad printer address \"" + std::string(address) + "\" (expected tcp://HOST:PORT)");
    auto port = std::make_unique<TcpPrinterPort>(name, number);
    if (port->Open(0) != 0) return port->LastOpen();
    connected = std::move(port);
    return HostResult::Success();
}

HostResult TcpPrinterPort::LastOpen() const {
    std::lock_guard lock(mutex);
    return lastOpen;
}

std::unique_ptr<TcpPrinterPort::Socket> TcpPrinterPort::ConnectSocket(HostResult& reached) const {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(portNumber);
    const std::string where = host + ":" + service;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        reached = HostResult::Failure(HostError::kUnreachable, "cannot resolve printer host \"" + host + "\"");
        return nullptr;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> guard(found, ::freeaddrinfo);
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        auto sock = std::make_unique<Socket>(fd);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno != EINPROGRESS) {
            why = std::strerror(errno);
            continue;
        }
        if (r != 0) {
            int ready = PollFor(fd, POLLOUT, kConnectTimeoutMs);
            int soError = 0;
            socklen_t len = sizeof soError;
            if (ready <= 0) {
                why = "timed out";
                continue;
            }
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
                why = std::strerror(soError);
                continue;
            }
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        reached = HostResult::Success();
        return sock;
    }
    reached = HostResult::Failure(HostError::kUnreachable, "cannot connect to " + where + ": " + why);
    return nullptr;
}

int32_t TcpPrinterPort::RequestLocked(Socket& s, uint8_t command, std::span<const uint8_t> payload,
                                      std::vector<uint8_t>* data) {
    uint8_t sequence = nextSequence++;
    if (nextSequence == 0) nextSequence = 0x81;
    ExchangeResult r = Exchange(s, command, sequence, payload, kRequestTimeoutMs);
    if (data) *data = std::move(r.data);
    return r.result;
}

int32_t TcpPrinterPort::RequestAnyLocked(uint8_t command, std::span<const uint8_t> payload,
                                         std::vector<uint8_t>* data) {
    // A connection the printer has closed is noticed here, not half-way
    // through the request.
    if (socket) socket->Purge();
    NoteSocketLocked();
    if (socket) {
        int32_t r = RequestLocked(*socket, command, payload, data);
        NoteSocketLocked();
        return r;
    }
    HostResult reached;
    std::unique_ptr<Socket> own = ConnectSocket(reached);
    if (!own) {
        lastProblem = reached;
        return kEngineCommFailed;
    }
    return RequestLocked(*own, command, payload, data);
}

std::string TcpPrinterPort::Where() const { return host + ":" + std::to_string(portNumber); }

void TcpPrinterPort::DropLocked(std::string why) {
    socket.reset();
    if (link == Link::kOpen) link = Link::kDropped;
    lastProblem = HostResult::Failure(HostError::kUnreachable, std::move(why));
}

void TcpPrinterPort::NoteSocketLocked() {
    if (socket && !socket->Usable()) DropLocked("the printer at " + Where() + " closed the connection");
}

TcpPrinterPort::Socket* TcpPrinterPort::LiveLocked() {
    if (socket && !socket->Alive()) DropLocked("the printer at " + Where() + " closed the connection");
    return link == Link::kOpen ? socket.get() : nullptr;
}

TcpPrinterPort::Socket* TcpPrinterPort::LiveOrReconnectLocked() {
    if (Socket* live = LiveLocked()) return live;
    if (link != Link::kDropped) return nullptr;
    int32_t r = kEngineCommFailed;
    std::unique_ptr<Socket> s = OpenSocketLocked(openFlag, r);
    if (!s) return nullptr;  // still dropped: the next use tries again
    socket = std::move(s);
    link = Link::kOpen;
    ++reconnects;
    return socket.get();
}

std::unique_ptr<TcpPrinterPort::Socket> TcpPrinterPort::OpenSocketLocked(int32_t flag, int32_t& result) {
    HostResult reached;
    std::unique_ptr<Socket> s = ConnectSocket(reached);
    result = kEngineCommFailed;
    if (!s) {
        lastProblem = reached;
        return nullptr;
    }
    std::vector<uint8_t> data;
    uint8_t flagByte = static_cast<uint8_t>(flag);
    result = RequestLocked(*s, kOpen, std::span<const uint8_t>(&flagByte, 1), &data);
    if (result != kEngineSuccess) {
        lastProblem = HostResult::Failure(
            HostError::kUnreachable,
            "the printer at " + Where() + " did not accept the connection (" + std::to_string(result) + ")");
        return nullptr;
    }
    SetAvailable(FunctionsOfOpenAnswer(data[0]));
    lastProblem = HostResult::Success();
    return s;
}

int32_t TcpPrinterPort::Send(const uint8_t* data, uint32_t length) {
    std::lock_guard lock(mutex);
    if (!data && length) return kPortClosed;
    Socket* s = LiveOrReconnectLocked();
    if (!s) return kPortClosed;
    int32_t r = s->Send(data, length);
    NoteSocketLocked();
    return r;
}

int32_t TcpPrinterPort::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) {
    std::lock_guard lock(mutex);
    if (received) *received = 0;
    if (!socket) return kPortClosed;
    int32_t r = socket->Receive(buffer, capacity, received, timeoutMs);
    NoteSocketLocked();
    return r;
}

int32_t TcpPrinterPort::Purge() {
    std::lock_guard lock(mutex);
    if (socket) socket->Purge();
    NoteSocketLocked();
    return kPortOk;
}

int32_t TcpPrinterPort::IsOpen() {
    std::lock_guard lock(mutex);
    return LiveLocked() ? 1 : 0;
}

int32_t TcpPrinterPort::Open(int32_t flag) {
    std::lock_guard lock(mutex);
    socket.reset();
    link = Link::kClosed;
    int32_t r = kEngineCommFailed;
    std::unique_ptr<Socket> s = OpenSocketLocked(flag, r);
    lastOpen = s ? HostResult::Success() : lastProblem;
    NoteOpen(flag, s != nullptr);
    if (!s) return r;
    socket = std::move(s);
    link = Link::kOpen;
    openFlag = flag;
    return 0;
}

void TcpPrinterPort::Close() {
    std::lock_guard lock(mutex);
    NoteClose();
    socket.reset();
    link = Link::kClosed;
}

int32_t TcpPrinterPort::GetStatus(int32_t* state) {
    std::lock_guard lock(mutex);
    NoteStatusQuery();
    if (!state) return kEngineBadArgument;
    Socket* s = LiveOrReconnectLocked();
    if (!s) return kPortClosed;
    std::vector<uint8_t> data;
    int32_t r = RequestLocked(*s, kStatus, {}, &data);
    NoteSocketLocked();
    if (r != kEngineSuccess) return r;
    uint32_t u = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                 (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    *state = static_cast<int32_t>(u);
    return 0;
}

uint32_t TcpPrinterPort::Reconnects() const {
    std::lock_guard lock(mutex);
    return reconnects;
}

HostResult TcpPrinterPort::LastProblem() const {
    std::lock_guard lock(mutex);
    return lastProblem;
}

int32_t TcpPrinterPort::DeviceRequest(uint8_t command) {
    std::lock_guard lock(mutex);
    int32_t r = RequestAnyLocked(command, {}, nullptr);
    return r == kEngineSuccess ? 0 : r;
}

HostResult TcpPrinterPort::Configure(std::string_view setting) {
    std::lock_guard lock(mutex);
    if (setting.size() > kMaxPayload) return HostResult::Failure(HostError::kBadArgument, "setting too long");
    std::vector<uint8_t> data;
    int32_t r = RequestAnyLocked(
        kConfigure, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(setting.data()), setting.size()), &data);
    if (r == kEngineSuccess) {
        NoteSetting(setting);
        return HostResult::Success();
    }
    if (r == kEngineRejected && !data.empty())
        return HostResult::Failure(HostError::kRejected, std::string(data.begin(), data.end()));
    return HostResult::Failure(HostError::kRejected,
                               "the printer did not take the setting (" + std::to_string(r) + ")");
}
