// printer-sim as a process against clients that misbehave: one that floods
// it with requests and reads no replies must not keep it from stopping on
// SIGTERM or SIGINT; one that goes quiet, sends half a frame, sends only
// noise or does not take its replies is dropped after the idle time, and the
// next client is served. And the simulator remembers a bounded number of
// buzzer tests however many it sounds.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PrinterProtocol.h"
#include "engine/PrinterSession.h"
#include "engine/PrinterSimulator.h"
#include "tests/engine/PrinterSimProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends status requests without reading a reply until the connection takes
// no more for a while: the printer is then stuck on replies nobody reads.
void Flood(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::vector<uint8_t> request = PrinterProtocol::EncodeFrame(PrinterProtocol::kStatus, 1, {});
    auto lastTaken = Clock::now();
    while (Clock::now() - lastTaken < std::chrono::milliseconds(300)) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
            lastTaken = Clock::now();
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }
}

// A probe on a new connection, answered within `timeoutMs`: whether the
// acknowledgement came.
bool ProbeAnswered(uint16_t port, int timeoutMs) {
    int fd = Connect(port);
    if (fd < 0) return false;
    const std::vector<uint8_t> probe = PrinterProtocol::EncodeFrame(PrinterProtocol::kProbe, 9, {});
    ::send(fd, probe.data(), probe.size(), MSG_NOSIGNAL);
    const std::vector<uint8_t> expected =
        PrinterProtocol::EncodeReply(PrinterProtocol::kProbe, 9, PrinterProtocol::kAck);
    std::vector<uint8_t> got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < expected.size() && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        uint8_t buffer[64];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    ::close(fd);
    return got == expected;
}

// Whether the printer closed `fd` within `timeoutMs`.
bool ClosedByPrinter(int fd, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        uint8_t buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
}

}  // namespace

// A client floods the printer and reads nothing; the signal still stops it
// at once, with status 0.
TEST(PrinterSimServing, StopsOnASignalWhileAClientFloods) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        PrinterSimProcess sim({"--idle-ms", "600000"});
        ASSERT_NE(sim.Port(), 0) << sim.FirstLine();
        int fd = Connect(sim.Port());
        ASSERT_GE(fd, 0);
        Flood(fd);
        const auto start = Clock::now();
        EXPECT_EQ(sim.SignalAndWait(signal, 5000), 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        ::close(fd);
    }
}

// Each way of holding the printer without talking to it: the client is
// dropped after the idle time, and the next one is answered.
TEST(PrinterSimServing, AnIdleOrStalledClientIsDroppedForTheNextOne) {
    const std::vector<uint8_t> frame = PrinterProtocol::EncodeFrame(PrinterProtocol::kStatus, 3, {});
    static const struct {
        const char* name;
        std::vector<uint8_t> sends;  // then silence
        bool flood;
    } cases[] = {
        {"idle", {}, false},
        {"a cut frame", std::vector<uint8_t>(frame.begin(), frame.begin() + 3), false},
        {"noise only", {'n', 'o', 'i', 's', 'e'}, false},
        {"replies not taken", {}, true},
    };
    constexpr int kIdleMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterSimProcess sim({"--idle-ms", std::to_string(kIdleMs)});
        ASSERT_NE(sim.Port(), 0) << sim.FirstLine();
        const auto start = Clock::now();
        int holder = Connect(sim.Port());
        ASSERT_GE(holder, 0);
        if (!c.sends.empty()) ::send(holder, c.sends.data(), c.sends.size(), MSG_NOSIGNAL);
        if (c.flood) Flood(holder);
        EXPECT_TRUE(ProbeAnswered(sim.Port(), 10000)) << "the next client was not served";
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kIdleMs / 2));
        EXPECT_TRUE(ClosedByPrinter(holder, 5000));
        ::close(holder);
        EXPECT_EQ(sim.SignalAndWait(SIGTERM, 5000), 0);
    }
}

// A client that keeps talking keeps its connection past the idle time.
TEST(PrinterSimServing, AClientThatTalksIsKept) {
    PrinterSimProcess sim({"--idle-ms", "300"});
    ASSERT_NE(sim.Port(), 0) << sim.FirstLine();
    int fd = Connect(sim.Port());
    ASSERT_GE(fd, 0);
    const auto until = Clock::now() + std::chrono::milliseconds(1200);
    uint8_t sequence = 0;
    while (Clock::now() < until) {
        const std::vector<uint8_t> request = PrinterProtocol::EncodeFrame(PrinterProtocol::kStatus, ++sequence, {});
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        uint8_t buffer[64];
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        ASSERT_GT(::recv(fd, buffer, sizeof buffer, 0), 0) << "dropped while talking";
        ::usleep(100000);
    }
    ::close(fd);
}

// However many tests are sounded, the printer keeps the last ones only, and
// counts them all.
TEST(PrinterSimulatorMemory, RemembersABoundedNumberOfTests) {
    PrinterSimulator printer;
    PrinterSession session(printer);
    constexpr size_t kSounded = PrinterSimulator::kRememberedTests + 1000;
    std::vector<uint8_t> replies;
    for (size_t i = 0; i < kSounded; ++i) {
        const uint8_t block[] = {static_cast<uint8_t>(1 + i % 5), 1};
        replies.clear();
        ASSERT_EQ(
            session.Feed(PrinterProtocol::EncodeFrame(PrinterProtocol::kTestBuzzer, static_cast<uint8_t>(i), block),
                         &replies),
            PrinterSession::State::kOpen);
        ASSERT_EQ(replies, PrinterProtocol::EncodeReply(PrinterProtocol::kTestBuzzer, static_cast<uint8_t>(i),
                                                        PrinterProtocol::kAck));
    }
    EXPECT_EQ(printer.SoundedCount(), kSounded);
    const std::vector<uint8_t> kept = printer.SoundedPatterns();
    ASSERT_EQ(kept.size(), PrinterSimulator::kRememberedTests);
    for (size_t j = 0; j < kept.size(); ++j) {
        const size_t i = kSounded - kept.size() + j;
        ASSERT_EQ(kept[j], 1 + i % 5) << j;
    }
}
