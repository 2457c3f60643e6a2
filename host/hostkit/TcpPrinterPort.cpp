// A printer port connected over TCP to a printer that speaks the engine's protocol, reconnecting after a printer was
// switched off and on.
#include "host/hostkit/TcpPrinterPort.h"

#include <cctype>
#include <charconv>

#include "engine/EngineResult.h"
#include "engine/FrameExchange.h"

using namespace PrinterProtocol;

TcpPrinterPort::TcpPrinterPort(std::string hostName, uint16_t port) : host(std::move(hostName)), portNumber(port) {}

// The slot first, while DeviceRequest can still run.
TcpPrinterPort::~TcpPrinterPort() { ReleaseSlot(); }

bool TcpPrinterPort::ParseAddress(std::string_view text, std::string* hostOut, uint16_t* portOut) {
    constexpr std::string_view scheme = "tcp://";
    if (text.substr(0, scheme.size()) == scheme) text.remove_prefix(scheme.size());
    std::string_view name;
    std::string_view digits;
    if (!text.empty() && text.front() == '[') {
        // An IPv6 address in brackets, as in URLs: [::1]:9100.
        size_t close = text.find(']');
        // A colon must follow the bracket directly. In [::1]:9100 the bracket closes at index 4,
        // so the name is the 3 characters from index 1 and the digits start at index 6.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        name = text.substr(1, close - 1);
        digits = text.substr(close + 2);
        if (name.empty()) return false;
        for (char ch : name)
            if (!(std::isxdigit(static_cast<unsigned char>(ch)) || ch == ':' || ch == '.')) return false;
    } else {
        // The last colon separates the port. An IPv6 address without brackets, such as ::1:9100,
        // gives the name ::1 and is refused below because a colon is not allowed in it.
        size_t colon = text.rfind(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        name = text.substr(0, colon);
        digits = text.substr(colon + 1);
        for (char ch : name)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')) return false;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up all the digits and fit a port: 9100x stops early, 65536 is too large,
    // and a number too big for `value` sets `ec`.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
        return false;
    // Written only after every check has passed, so a refused address leaves both outputs as they
    // were.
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
    // The new port is destroyed on this return, so the reason is copied out of it first and
    // `connected` stays null.
    if (port->Open(0) != 0) return port->LastOpen();
    connected = std::move(port);
    return HostResult::Success();
}

HostResult TcpPrinterPort::ConnectOrRetryLater(std::string_view address, std::unique_ptr<TcpPrinterPort>& connected) {
    connected.reset();
    std::string name;
    uint16_t number = 0;
    if (!ParseAddress(address, &name, &number))
        return HostResult::Failure(HostError::kBadArgument,
                                   "bad printer address \"" + std::string(address) + "\" (expected tcp://HOST:PORT)");
    auto port = std::make_unique<TcpPrinterPort>(name, number);
    HostResult opened = HostResult::Success();
    if (port->Open(0) != 0) {
        opened = port->LastOpen();
        std::lock_guard lock(port->mutex);
        port->link = Link::kDropped;
    }
    connected = std::move(port);
    return opened;
}

HostResult TcpPrinterPort::LastOpen() const {
    std::lock_guard lock(mutex);
    return lastOpen;
}

std::unique_ptr<TcpPrinterPort::Socket> TcpPrinterPort::ConnectSocket(HostResult& reached) const {
    return TcpSocket::Connect(host, portNumber, kConnectTimeoutMs, reached);
}

int32_t TcpPrinterPort::RequestLocked(Socket& s, uint8_t command, std::span<const uint8_t> payload,
                                      std::vector<uint8_t>* data) {
    uint8_t sequence = nextSequence++;
    if (nextSequence == 0) nextSequence = 0x81;
    ExchangeResult r = Exchange(s, command, sequence, payload, kRequestTimeoutMs);
    // The data is handed over on failure too: Configure reads the printer's reason from a rejected
    // request.
    if (data) *data = std::move(r.data);
    return r.result;
}

int32_t TcpPrinterPort::RequestAnyLocked(uint8_t command, std::span<const uint8_t> payload,
                                         std::vector<uint8_t>* data) {
    // A connection the printer has closed is noticed here, not half-way
    // through the request.
    if (socket) socket->Purge();
    // If Purge found the connection closed, this clears `socket`, and the request goes out on a
    // temporary connection instead of failing.
    NoteSocketLocked();
    if (socket) {
        int32_t r = RequestLocked(*socket, command, payload, data);
        NoteSocketLocked();
        return r;
    }
    HostResult reached;
    // The temporary socket never becomes `socket`, and `link` keeps its value: a dropped port
    // stays dropped until Send or GetStatus reconnects it, or Open or Close is called.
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
    // Only an open link becomes dropped. A closed one must stay closed, or the next Send would
    // connect a port that nobody opened.
    if (link == Link::kOpen) link = Link::kDropped;
    lastProblem = HostResult::Failure(HostError::kUnreachable, std::move(why));
}

void TcpPrinterPort::NoteSocketLocked() {
    if (!socket || socket->Usable()) return;
    const std::string& problem = socket->Problem();
    DropLocked("the printer at " + Where() + " " + (problem.empty() ? "closed the connection" : problem));
}

TcpPrinterPort::Socket* TcpPrinterPort::LiveLocked() {
    if (socket && !socket->Alive()) DropLocked("the printer at " + Where() + " closed the connection");
    return link == Link::kOpen ? socket.get() : nullptr;
}

TcpPrinterPort::Socket* TcpPrinterPort::LiveOrReconnectLocked() {
    if (Socket* live = LiveLocked()) return live;
    // A closed port is not reconnected here; that takes an Open.
    if (link != Link::kDropped) return nullptr;
    int32_t r = kEngineCommFailed;
    std::unique_ptr<Socket> s = OpenSocketLocked(openFlag, r);
    if (!s) return nullptr;  // still dropped: the next use tries again
    socket = std::move(s);
    link = Link::kOpen;
    // Counted only once the new socket is in place, so failed attempts do not show in Reconnects.
    ++reconnects;
    return socket.get();
}

std::unique_ptr<TcpPrinterPort::Socket> TcpPrinterPort::OpenSocketLocked(int32_t flag, int32_t& result) {
    HostResult reached;
    std::unique_ptr<Socket> s = ConnectSocket(reached);
    // Set before the socket is tested, so a caller gets a failure code even when no request could
    // be sent.
    result = kEngineCommFailed;
    if (!s) {
        lastProblem = reached;
        return nullptr;
    }
    std::vector<uint8_t> data;
    uint8_t flagByte = static_cast<uint8_t>(flag);
    result = RequestLocked(*s, kOpen, std::span<const uint8_t>(&flagByte, 1), &data);
    // The socket stays local until the printer has accepted it. On refusal it is closed on return,
    // and the caller's `socket` is untouched.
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
    // Checked before the socket is looked at, so a bad call cannot trigger a reconnect.
    if (!data && length) return kPortClosed;
    Socket* s = LiveOrReconnectLocked();
    if (!s) return kPortClosed;
    // Any reconnect happens before the first byte. If this send fails part-way, the rest is not
    // sent on a new connection; the caller gets the error and the link becomes dropped.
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
    // Only looks: a dropped connection gives 0 and is not connected again here.
    return LiveLocked() ? 1 : 0;
}

int32_t TcpPrinterPort::Open(int32_t flag) {
    const int32_t result = OpenUnderLock(flag);
    TellEvent(result == 0 ? PortEvent::kOpened : PortEvent::kOpenFailed);
    return result;
}

int32_t TcpPrinterPort::OpenUnderLock(int32_t flag) {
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
    // Comes before the result is checked, so a connection that died during the request is recorded
    // as dropped on the failure path too.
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
    // The setting travels as the payload of a single request, so it has to fit in one.
    if (setting.size() > kMaxPayload) return HostResult::Failure(HostError::kBadArgument, "setting too long");
    std::vector<uint8_t> data;
    int32_t r = RequestAnyLocked(
        kConfigure, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(setting.data()), setting.size()), &data);
    if (r == kEngineSuccess) {
        NoteSetting(setting);
        return HostResult::Success();
    }
    // Data that comes with a rejection is the printer's own explanation and is passed on as text.
    // Other failures, or a rejection without data, report the result number instead.
    if (r == kEngineRejected && !data.empty())
        return HostResult::Failure(HostError::kRejected, std::string(data.begin(), data.end()));
    return HostResult::Failure(HostError::kRejected,
                               "the printer did not take the setting (" + std::to_string(r) + ")");
}
