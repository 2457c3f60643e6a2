// A fake printer on a loopback port that answers the port's open properly and
// then answers the engine's read badly: garbage, a frame cut short, a wrong
// length, a bad checksum, or a closed connection. Each must give a failure
// result within the engine's own timeout, never a crash or a hang.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineResult.h"
#include "engine/PrinterProtocol.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "tests/engine/EngineModule.h"

using namespace PrinterProtocol;

namespace {

// What happens to the connection once a request other than open has been handled; the open
// exchange never closes it.
enum class After { kStayOpen, kClose };

// What the fake printer sends in answer to a read request.
using Script = std::function<std::vector<uint8_t>(const Frame& request)>;

// Runs one server thread that takes one connection at a time. The constructor is already listening
// when it returns, so a client may connect straight away, and the destructor ends the thread
// whether or not a client is still connected.
class FakePrinter {
public:
    // If bind or listen fails, no thread is started and Port() stays 0, which the test checks
    // before going on.
    FakePrinter(Script script, After after) : script(std::move(script)), after(after) {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port number at 0, which asks the system for any free port,
        // so runs don't collide over a fixed one. getsockname below reads back the number chosen.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd, 2) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Started last, because Serve uses the listening socket as soon as it runs.
        thread = std::thread([this] { Serve(); });
    }
    ~FakePrinter() {
        stop.store(true);
        // The join comes before the close so that the server thread never polls a descriptor that
        // is already closed. After a failed setup there is no thread to join.
        if (thread.joinable()) thread.join();
        ::close(listenFd);
    }
    uint16_t Port() const { return port; }

private:
    // Waits in slices of 20 ms instead of blocking for good, so a stop request is noticed soon
    // even when no bytes arrive. False means stop or a poll error, and both callers then leave
    // their loops.
    bool WaitReadable(int fd) {
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r > 0) return true;
            if (r < 0) return false;
        }
        return false;
    }

    void Serve() {
        while (WaitReadable(listenFd)) {
            int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) return;
            ServeOne(fd);
            ::close(fd);
        }
    }

    void ServeOne(int fd) {
        // TCP keeps no frame boundaries: one recv may bring half a request or several. Leftover
        // bytes stay here until the rest arrives.
        std::vector<uint8_t> pending;
        uint8_t buffer[512];
        while (WaitReadable(fd)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            pending.insert(pending.end(), buffer, buffer + n);
            for (;;) {
                Frame request;
                DecodeResult d = DecodeFrame(pending, &request);
                if (d.status == DecodeStatus::kIncomplete) break;
                // The used bytes go before the status is checked, so a bad stretch is passed over
                // and decoding resumes after it. The loop relies on consumed being above zero for
                // every status but kIncomplete; otherwise it would not advance.
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(d.consumed));
                if (d.status != DecodeStatus::kComplete) continue;
                std::vector<uint8_t> answer;
                // Open always gets a proper ack, so the port opens and the scripted answer is
                // first met by the engine's read.
                if (request.code == kOpen) {
                    uint8_t available = 1;
                    answer = EncodeReply(kOpen, request.sequence, kAck, std::span<const uint8_t>(&available, 1));
                } else {
                    answer = script(request);
                }
                // An empty answer means send nothing. MSG_NOSIGNAL turns a write to a connection
                // the client has closed into an error return; without it SIGPIPE could end the
                // whole test process.
                if (!answer.empty()) ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                // Returning makes Serve close the socket, after the answer is sent, so the client
                // gets the partial bytes first and then the close.
                if (request.code != kOpen && after == After::kClose) return;
            }
        }
    }

    Script script;
    After after;
    int listenFd = -1;
    uint16_t port = 0;
    // Atomic because the destructor sets it on the test's thread while the server thread reads it.
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Zeros for the settings, followed by the request's own payload copied back as the tail. The
// payload must fit in the block after kSettingsSize bytes, since the copy does not check.
std::vector<uint8_t> GoodReadReply(const Frame& request) {
    std::vector<uint8_t> block(kSettingsBlockSize, 0);
    std::copy(request.payload.begin(), request.payload.end(), block.begin() + kSettingsSize);
    return EncodeReply(kReadSettings, request.sequence, kAck, block);
}

}  // namespace

TEST(MalformedReplies, GiveFailuresWithinTheEngineTimeout) {
    static const struct {
        const char* name;
        Script script;
        After after;
        int32_t result;
    } cases[] = {
        {"a good reply, for comparison", GoodReadReply, After::kStayOpen, kEngineSuccess},
        {"garbage", [](const Frame&) { return std::vector<uint8_t>{'G', 'A', 'R', 'B', 'A', 'G', 'E'}; },
         After::kStayOpen, kEngineBadReply},
        {"cut short, then silence",
         [](const Frame& r) {
             std::vector<uint8_t> bytes = GoodReadReply(r);
             // Keeps the first half, rounded down: of 7 bytes, 3 would stay.
             bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end());
             return bytes;
         },
         After::kStayOpen, kEngineTimeout},
        {"cut short, then closed",
         [](const Frame& r) {
             std::vector<uint8_t> bytes = GoodReadReply(r);
             // One missing byte is enough to leave the frame incomplete when the connection
             // closes.
             bytes.pop_back();
             return bytes;
         },
         After::kClose, kEngineCommFailed},
        {"wrong length",
         [](const Frame& r) { return EncodeReply(kReadSettings, r.sequence, kAck, std::vector<uint8_t>(20, 0)); },
         After::kStayOpen, kEngineBadReply},
        {"length over the limit",
         [](const Frame& r) {
             return std::vector<uint8_t>{kStartByte, kReadSettings | kReplyFlag, r.sequence, 0xFE, 0, 0, 0};
         },
         After::kStayOpen, kEngineBadReply},
        {"bad checksum",
         [](const Frame& r) {
             std::vector<uint8_t> bytes = GoodReadReply(r);
             // Xor with a nonzero value always changes the byte, and nothing is encoded again
             // afterwards.
             bytes[bytes.size() - 2] ^= 0x5A;
             return bytes;
         },
         After::kStayOpen, kEngineBadReply},
        {"reply to another command",
         [](const Frame& r) { return EncodeReply(kStatus, r.sequence, kAck, std::vector<uint8_t>(4, 0)); },
         After::kStayOpen, kEngineBadReply},
        {"closed without a reply", [](const Frame&) { return std::vector<uint8_t>{}; }, After::kClose,
         kEngineCommFailed},
        {"busy", [](const Frame& r) { return EncodeReply(kReadSettings, r.sequence, kNakBusy); }, After::kStayOpen,
         kEngineBusy},
    };

    EngineModule engine;
    ASSERT_TRUE(engine.Complete());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the port, so at the end of each round the port is destroyed first, while
        // its peer is still being served.
        FakePrinter fake(c.script, c.after);
        ASSERT_NE(fake.Port(), 0);
        TcpPrinterPort port("127.0.0.1", fake.Port());
        ASSERT_EQ(port.Open(0), 0);
        EngineHandle h = engine.Open(&port);
        ASSERT_NE(h, 0u);

        SettingsBlock block = SettingsBlock::ForRead();
        SettingsBlock before = block;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.Read(h, block.bytes), c.result);
        auto elapsed = std::chrono::steady_clock::now() - start;
        // The silent case uses up the full reply timeout; the extra second leaves room for a slow
        // machine.
        EXPECT_LT(elapsed, std::chrono::milliseconds(kEngineReplyTimeoutMs + 1000));
        if (c.result != kEngineSuccess) {  // a failed read leaves the block alone
            EXPECT_EQ(block, before);
        }
        if (c.after == After::kClose) {
            EXPECT_EQ(port.IsOpen(), 0);
        }
        // Closed while the port it was opened on still exists.
        engine.Close(&h);
    }
}
