// The engine module over the host's TCP printer port, against a printer-sim
// process that each test starts on a free loopback port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/EngineResult.h"
#include "engine/PrinterProtocol.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "plugin/HostContext.h"
#include "tests/engine/EngineModule.h"
#include "tests/engine/PrinterSimProcess.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

const uint16_t kWords[8] = {2, 0xFFFF, 5, 1, 2, 0, 3, 1};

// A loopback port with nothing listening on it.
uint16_t UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class TcpTransport : public testsupport::LeakCheckedTest {
protected:
    // Starts printer-sim with `settings` and connects a port and an engine.
    void Start(const std::vector<std::string>& settings) {
        ASSERT_TRUE(engine.Complete());
        sim = std::make_unique<PrinterSimProcess>(settings);
        ASSERT_NE(sim->Port(), 0) << "printer-sim said: " << sim->FirstLine();
        HostResult connected = TcpPrinterPort::Connect(sim->Address(), port);
        ASSERT_TRUE(connected) << connected;
        ASSERT_TRUE(port);
        handle = engine.Open(port.get());
        ASSERT_NE(handle, 0u);
    }
    void TearDown() override {
        engine.Close(&handle);
        port.reset();
        sim.reset();
        LeakCheckedTest::TearDown();
    }
    void* DeviceInfo() { return context->deviceInfo; }

    EngineModule engine;
    std::unique_ptr<PrinterSimProcess> sim;
    std::unique_ptr<TcpPrinterPort> port;
    std::unique_ptr<HostContext> context = std::make_unique<HostContext>();
    EngineHandle handle = 0;
};

}  // namespace

// A write drops the connection; with the printer told to stay off, the probe
// and opens fail; once it may come back, the port reopens and the new settings
// are read back.
TEST_F(TcpTransport, ConnectionDropsAtRestartAndComesBack) {
    Start({"restart=never", "restart-ms=0", "ready-ms=0"});
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);

    SettingsBlock read = SettingsBlock::ForRead();
    EXPECT_EQ(engine.Read(handle, read.bytes), kEngineCommFailed);
    EXPECT_EQ(port->IsOpen(), 0);
    int32_t state = -5;
    EXPECT_NE(port->GetStatus(&state), 0);
    EXPECT_NE(port->probe(DeviceInfo()), 0);
    EXPECT_NE(port->Open(1), 0);

    HostResult configured = port->Configure("restart=normal");
    ASSERT_TRUE(configured) << configured;
    EXPECT_EQ(port->probe(DeviceInfo()), 0);
    port->Close();
    EXPECT_EQ(port->resetA(DeviceInfo()), 0);
    EXPECT_EQ(port->resetB(DeviceInfo()), 0);
    ASSERT_EQ(port->Open(1), 0);
    EXPECT_EQ(port->confirm(), 0);
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, 0);
    read = SettingsBlock::ForRead();
    ASSERT_EQ(engine.Read(handle, read.bytes), kEngineSuccess);
    EXPECT_EQ(read, written);
}

// A printer switched off and on between two uses: the port notices that the
// connection is gone without reading from it, and the next status query, send
// or open connects to the printer that came back, with the flag of the last
// open; the engine's "Play" then reaches it without anyone reopening the port.
TEST_F(TcpTransport, PrinterKilledAndStartedAgainIsReachedAgain) {
    Start({});
    const uint16_t number = sim->Port();
    ASSERT_EQ(port->Open(1), 0);
    uint8_t test[2] = {3, 1};
    ASSERT_EQ(engine.Test(handle, test), kEngineSuccess);

    enum class FirstUse { kStatusQuery, kPlay, kOpen };
    for (FirstUse use : {FirstUse::kStatusQuery, FirstUse::kPlay, FirstUse::kOpen}) {
        const uint32_t reconnectsBefore = port->Reconnects();
        sim.reset();  // the printer goes off: its end of the connection closes
        sim = std::make_unique<PrinterSimProcess>(std::vector<std::string>{"--port", std::to_string(number)});
        ASSERT_EQ(sim->Port(), number) << "printer-sim said: " << sim->FirstLine();
        EXPECT_EQ(port->IsOpen(), 0) << "a closed peer is not an open port";
        EXPECT_FALSE(port->LastProblem());
        EXPECT_NE(port->LastProblem().Message().find("closed the connection"), std::string::npos)
            << port->LastProblem();
        int32_t state = -5;
        switch (use) {
            case FirstUse::kStatusQuery:
                ASSERT_EQ(port->GetStatus(&state), 0);
                EXPECT_EQ(state, 0);
                EXPECT_EQ(port->Reconnects(), reconnectsBefore + 1);
                EXPECT_EQ(engine.Test(handle, test), kEngineSuccess);
                break;
            case FirstUse::kPlay:
                EXPECT_EQ(engine.Test(handle, test), kEngineSuccess);
                EXPECT_EQ(port->Reconnects(), reconnectsBefore + 1);
                EXPECT_EQ(engine.Test(handle, test), kEngineSuccess);
                break;
            case FirstUse::kOpen:
                ASSERT_EQ(port->Open(0), 0);
                EXPECT_EQ(port->Reconnects(), reconnectsBefore) << "an open is not a reconnect";
                ASSERT_EQ(port->GetStatus(&state), 0);
                break;
        }
        EXPECT_EQ(port->IsOpen(), 1);
        EXPECT_TRUE(port->LastProblem()) << port->LastProblem();
        EXPECT_EQ(port->GetActivity().lastOpenFlag, use == FirstUse::kOpen ? 0 : 1);
    }
}

// A port the plug-in closed stays closed while the printer restarts: only Open
// brings it back, so the restart wait sees the printer as it really is.
TEST_F(TcpTransport, AClosedPortDoesNotReconnectByItself) {
    Start({});
    const uint16_t number = sim->Port();
    port->Close();
    sim.reset();
    sim = std::make_unique<PrinterSimProcess>(std::vector<std::string>{"--port", std::to_string(number)});
    ASSERT_EQ(sim->Port(), number) << "printer-sim said: " << sim->FirstLine();
    int32_t state = -5;
    EXPECT_EQ(port->GetStatus(&state), kPortClosed);
    uint8_t test[2] = {3, 1};
    EXPECT_EQ(engine.Test(handle, test), kEngineCommFailed);
    EXPECT_EQ(port->IsOpen(), 0);
    EXPECT_EQ(port->Reconnects(), 0u);
    EXPECT_EQ(port->probe(DeviceInfo()), 0) << "the probe uses a connection of its own";
    ASSERT_EQ(port->Open(1), 0);
    EXPECT_EQ(engine.Test(handle, test), kEngineSuccess);
}

// A printer that stays away: every use fails at once with the reason, and the
// port keeps trying on each later use rather than giving up for good.
TEST_F(TcpTransport, APrinterThatStaysAwayIsTriedAgainOnEachUse) {
    Start({});
    const uint16_t number = sim->Port();
    sim.reset();
    int32_t state = -5;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(port->GetStatus(&state), 0);
    uint8_t test[2] = {3, 1};
    EXPECT_EQ(engine.Test(handle, test), kEngineCommFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(2 * TcpPrinterPort::kConnectTimeoutMs));
    EXPECT_NE(port->LastProblem().Message().find("cannot connect to 127.0.0.1:" + std::to_string(number)),
              std::string::npos)
        << port->LastProblem();
    sim = std::make_unique<PrinterSimProcess>(std::vector<std::string>{"--port", std::to_string(number)});
    ASSERT_EQ(sim->Port(), number) << "printer-sim said: " << sim->FirstLine();
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(port->Reconnects(), 1u);
}

// While the printer settles after its restart, its status is "not ready".
TEST_F(TcpTransport, StatusIsNotReadyWhileSettling) {
    Start({"restart-ms=0", "ready-ms=600000"});
    SettingsBlock written = SettingsBlock::Of(kWords);
    ASSERT_EQ(engine.Write(handle, written.bytes), kEngineSuccess);
    ASSERT_EQ(port->Open(1), 0);
    int32_t state = -5;
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, 1);
    SettingsBlock read = SettingsBlock::ForRead();
    EXPECT_EQ(engine.Read(handle, read.bytes), kEngineBusy);
}

// Fault settings given on printer-sim's command line, in each spelling.
TEST_F(TcpTransport, FaultsFromTheCommandLine) {
    Start({"write=refuse", "--test=refuse", "--status", "16", "--available=0"});
    SettingsBlock written = SettingsBlock::Of(kWords);
    EXPECT_EQ(engine.Write(handle, written.bytes), kEngineRefused);
    uint8_t test[2] = {3, 1};
    EXPECT_EQ(engine.Test(handle, test), kEngineRefused);
    int32_t state = -5;
    ASSERT_EQ(port->GetStatus(&state), 0);
    EXPECT_EQ(state, 16);
    EXPECT_EQ(port->available, 0);
}

// Settings sent over the connection take effect, and a bad one is refused with
// the simulator's reason.
TEST_F(TcpTransport, ConfigureOverTheConnection) {
    Start({});
    HostResult refused = port->Configure("volume=11");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Message().find("unknown setting"), std::string::npos) << refused;
    HostResult configured = port->Configure("read-fail=1");
    ASSERT_TRUE(configured) << configured;
    SettingsBlock read = SettingsBlock::ForRead();
    EXPECT_EQ(engine.Read(handle, read.bytes), kEnginePrinterFailed);
    EXPECT_EQ(engine.Read(handle, read.bytes), kEngineSuccess);
    ASSERT_TRUE(port->Configure("reset-a=fail"));
    EXPECT_NE(port->resetA(DeviceInfo()), 0);
    ASSERT_TRUE(port->Configure("open-fail=1"));
    EXPECT_NE(port->Open(0), 0);
    EXPECT_EQ(port->Open(0), 0);
}

// printer-sim skips noise on the wire and answers the frame after it.
TEST_F(TcpTransport, ServerSkipsNoiseBeforeAFrame) {
    Start({});
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(sim->Port());
    port->Close();  // printer-sim serves one connection at a time
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::vector<uint8_t> bytes = {'n', 'o', 'i', 's', 'e', 0xFF};
    std::vector<uint8_t> probe = PrinterProtocol::EncodeFrame(PrinterProtocol::kProbe, 77, {});
    bytes.insert(bytes.end(), probe.begin(), probe.end());
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::vector<uint8_t> expected = PrinterProtocol::EncodeReply(PrinterProtocol::kProbe, 77, PrinterProtocol::kAck);
    std::vector<uint8_t> got(expected.size());
    size_t have = 0;
    while (have < got.size()) {
        ssize_t n = ::recv(fd, got.data() + have, got.size() - have, 0);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    EXPECT_EQ(got, expected);
}

// One connection at a time: while the host's port holds the printer, a second
// port cannot open (within its bounded wait); once the first lets go, it can.
TEST_F(TcpTransport, ServesOneConnectionAtATime) {
    Start({});
    TcpPrinterPort second("127.0.0.1", sim->Port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(second.Open(0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(TcpPrinterPort::kConnectTimeoutMs + TcpPrinterPort::kRequestTimeoutMs + 500));
    port->Close();
    EXPECT_EQ(second.Open(0), 0);
    int32_t state = -1;
    EXPECT_EQ(second.GetStatus(&state), 0);
}

// Nothing listening: opening fails at once, and so does everything else.
TEST(TcpPrinterPortAlone, NoPrinterGivesFailuresNotHangs) {
    uint16_t unused = UnusedPort();
    TcpPrinterPort port("127.0.0.1", unused);
    EXPECT_NE(port.Open(0), 0);
    EXPECT_EQ(port.IsOpen(), 0);
    int32_t state = 0;
    EXPECT_NE(port.GetStatus(&state), 0);
    EXPECT_NE(port.probe(nullptr), 0);
    uint8_t byte = 0;
    EXPECT_EQ(port.Send(&byte, 1), kPortClosed);
    std::unique_ptr<TcpPrinterPort> none;
    HostResult connected = TcpPrinterPort::Connect("tcp://127.0.0.1:" + std::to_string(unused), none);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(connected.Message().find("cannot connect"), std::string::npos) << connected;
    connected = TcpPrinterPort::Connect("tcp://127.0.0.1", none);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(connected.Message().find("bad printer address"), std::string::npos) << connected;
}

TEST(TcpPrinterPortAlone, ParsesAddresses) {
    static const struct {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"tcp://127.0.0.1:9100", true, "127.0.0.1", 9100},
        {"localhost:1", true, "localhost", 1},
        {"tcp://printer-7.local:65535", true, "printer-7.local", 65535},
        {"tcp://[::1]:9100", true, "::1", 9100},
        {"[fe80::1]:7", true, "fe80::1", 7},
        {"tcp://[::1]9100", false, "", 0},
        {"tcp://[]:9100", false, "", 0},
        {"tcp://[::g]:9100", false, "", 0},
        {"tcp://127.0.0.1", false, "", 0},
        {"tcp://127.0.0.1:0", false, "", 0},
        {"tcp://127.0.0.1:65536", false, "", 0},
        {"tcp://:9100", false, "", 0},
        {"tcp://a b:9100", false, "", 0},
        {"tcp://host:91x", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        uint16_t port = 7;
        EXPECT_EQ(TcpPrinterPort::ParseAddress(c.text, &host, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_EQ(host, "unchanged");
            EXPECT_EQ(port, 7);
        }
    }
}

TEST(PrinterSimProgram, HelpExplainsEveryOption) {
    PrinterSimProcess::Output out = PrinterSimProcess::Run({"--help"});
    EXPECT_EQ(out.exitStatus, 0);
    for (const char* word : {"--port",        "--idle-ms",      "--verbose",    "127.0.0.1",
                             "write=refuse",  "write-result=N", "read-fail=N",  "readback=differ-tail",
                             "readback=drop", "restart=never",  "restart-ms=N", "ready-ms=N",
                             "open-fail=N",   "available=0",    "reset-a=fail", "reset-b=fail",
                             "confirm=fail",  "status=N",       "status=fail",  "test=refuse",
                             "reset",         "--version"})
        EXPECT_NE(out.out.find(word), std::string::npos) << word;
}

TEST(PrinterSimProgram, BadOptionsAreRefusedClearly) {
    static const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"volume=3"}, "unknown setting"},  {{"write=maybe"}, "bad value"},    {{"--port", "70000"}, "bad port"},
        {{"--port"}, "needs a number"},     {{"--ready-ms"}, "needs a value"}, {{"--idle-ms", "0"}, "bad --idle-ms"},
        {{"--idle-ms=x"}, "bad --idle-ms"}, {{"--idle-ms"}, "needs a number"},
    };
    for (const auto& c : cases) {
        PrinterSimProcess::Output out = PrinterSimProcess::Run(c.args);
        EXPECT_EQ(out.exitStatus, 2) << c.says;
        EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
    }
}
