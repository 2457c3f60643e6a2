// A printer port connected to the printer simulator in the same process, through the same protocol session as a TCP
// printer.
#include "host/hostkit/SimPrinterPort.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineResult.h"
#include "engine/FrameExchange.h"
#include "engine/PrinterSession.h"

using namespace PrinterProtocol;

namespace {
// The simulator answers synchronously, so this only bounds a misbehaving one.
constexpr uint32_t kRequestTimeoutMs = 1000;
}  // namespace

// One connection to the simulator: a session and the bytes it answered that the
// reader has not taken yet.
class SimPrinterPort::Connection final : public FrameChannel {
public:
    explicit Connection(PrinterSimulator& printer) : session(printer) {}

    // Follows the session's state, not the existence of the object: a Connection can outlive its
    // session, and Send then refuses.
    bool Usable() const { return session.CurrentState() == PrinterSession::State::kOpen; }

    // The session puts its answers in `replies` during Feed, so they are queued before this
    // returns. They go behind unread bytes, which keeps the stream in order.
    int32_t Send(const uint8_t* data, uint32_t length) override {
        if (!Usable()) return kPortClosed;
        std::vector<uint8_t> replies;
        session.Feed(std::span<const uint8_t>(data, length), &replies);
        incoming.insert(incoming.end(), replies.begin(), replies.end());
        return kPortOk;
    }

    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t) override {
        if (received) *received = 0;
        if (!buffer || !received) return kPortClosed;
        // Queued bytes are handed out whatever the session's state, so an answer given just before
        // the session ended can still be read. Only with an empty queue does the state decide
        // between timeout and closed.
        if (incoming.empty()) return Usable() ? kPortTimeout : kPortClosed;
        size_t n = std::min<size_t>(capacity, incoming.size());
        std::copy_n(incoming.begin(), n, buffer);
        // A small buffer takes part of an answer: with 10 bytes queued and a capacity of 4, 4 are
        // copied and 6 stay for the next call.
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(n));
        *received = static_cast<uint32_t>(n);
        return kPortOk;
    }

    void Purge() override { incoming.clear(); }

private:
    PrinterSession session;
    std::deque<uint8_t> incoming;
};

SimPrinterPort::SimPrinterPort(PrinterSimulator& simulator) : printer(simulator) {
    std::lock_guard lock(mutex);
    auto c = std::make_unique<Connection>(printer);
    std::vector<uint8_t> data;
    uint8_t flag = 0;
    // Opens with flag 0. If the request fails, `connection` stays null and the port starts closed;
    // a later Open can still succeed.
    if (RequestLocked(*c, kOpen, std::span<const uint8_t>(&flag, 1), &data) == kEngineSuccess) {
        SetAvailable(FunctionsOfOpenAnswer(data[0]));
        connection = std::move(c);
    }
}

// The slot first, while DeviceRequest can still run.
SimPrinterPort::~SimPrinterPort() { ReleaseSlot(); }

int32_t SimPrinterPort::RequestLocked(Connection& c, uint8_t command, std::span<const uint8_t> payload,
                                      std::vector<uint8_t>* data) {
    uint8_t sequence = nextSequence++;
    // Sequence numbers run from 0x81 to 0xFF. After 0xFF the byte wraps to 0 and is set back to
    // 0x81.
    if (nextSequence == 0) nextSequence = 0x81;
    ExchangeResult r = Exchange(c, command, sequence, payload, kRequestTimeoutMs);
    if (data) *data = std::move(r.data);
    return r.result;
}

int32_t SimPrinterPort::Send(const uint8_t* data, uint32_t length) {
    std::lock_guard lock(mutex);
    if (!connection || (!data && length)) return kPortClosed;
    return connection->Send(data, length);
}

int32_t SimPrinterPort::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) {
    std::lock_guard lock(mutex);
    if (received) *received = 0;
    if (!connection) return kPortClosed;
    return connection->Receive(buffer, capacity, received, timeoutMs);
}

int32_t SimPrinterPort::Purge() {
    std::lock_guard lock(mutex);
    if (connection) connection->Purge();
    return kPortOk;
}

int32_t SimPrinterPort::IsOpen() {
    std::lock_guard lock(mutex);
    return connection && connection->Usable() ? 1 : 0;
}

int32_t SimPrinterPort::Open(int32_t flag) {
    const int32_t result = OpenUnderLock(flag);
    TellEvent(result == 0 ? PortEvent::kOpened : PortEvent::kOpenFailed);
    return result;
}

int32_t SimPrinterPort::OpenUnderLock(int32_t flag) {
    std::lock_guard lock(mutex);
    connection.reset();
    SetAvailable(printer.FunctionsAvailable() ? Functions::kUsable : Functions::kUnusable);
    auto c = std::make_unique<Connection>(printer);
    std::vector<uint8_t> data;
    uint8_t flagByte = static_cast<uint8_t>(flag);
    int32_t r = RequestLocked(*c, kOpen, std::span<const uint8_t>(&flagByte, 1), &data);
    NoteOpen(flag, r == kEngineSuccess);
    if (r != kEngineSuccess) return r;
    SetAvailable(FunctionsOfOpenAnswer(data[0]));
    connection = std::move(c);
    return 0;
}

void SimPrinterPort::Close() {
    std::lock_guard lock(mutex);
    NoteClose();
    connection.reset();
    SetAvailable(printer.FunctionsAvailable() ? Functions::kUsable : Functions::kUnusable);
}

int32_t SimPrinterPort::GetStatus(int32_t* state) {
    std::lock_guard lock(mutex);
    NoteStatusQuery();
    if (!state) return kEngineBadArgument;
    if (!connection) return kPortClosed;
    std::vector<uint8_t> data;
    int32_t r = RequestLocked(*connection, kStatus, {}, &data);
    if (r != kEngineSuccess) return r;
    // The state arrives low byte first: 01 02 00 00 gives 0x0201, which is 513.
    uint32_t u = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                 (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    *state = static_cast<int32_t>(u);
    return 0;
}

int32_t SimPrinterPort::DeviceRequest(uint8_t command) {
    std::lock_guard lock(mutex);
    if (connection && connection->Usable()) {
        int32_t r = RequestLocked(*connection, command, {}, nullptr);
        return r == kEngineSuccess ? 0 : r;
    }
    // This connection lasts for one request. `connection` is left alone, so the port is as closed
    // or as dropped afterwards as before.
    Connection own(printer);
    int32_t r = RequestLocked(own, command, {}, nullptr);
    return r == kEngineSuccess ? 0 : r;
}

// Goes straight to the simulator without a session, so it also works while the port is closed. A
// refused setting is not noted.
HostResult SimPrinterPort::Configure(std::string_view setting) {
    std::lock_guard lock(mutex);
    std::string why;
    if (!printer.Configure(setting, &why)) return HostResult::Failure(HostError::kRejected, why);
    NoteSetting(setting);
    return HostResult::Success();
}
