// A printer on a loopback port that answers the port's open and then sends
// bytes nobody asked for without a pause. Throwing away what arrived unasked
// (before every request) must stop after a bounded amount and give a
// communication failure whose reason the host can show, not read for ever
// with the port's lock held. Built for both socket forms (BSD sockets, and
// Winsock under Wine).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/EngineResult.h"
#include "host/hostkit/TcpPrinterPort.h"
#include "host/hostkit/TcpSocket.h"
#include "tests/engine/FloodingPrinter.h"

namespace {

struct FloodCase {
    const char* name;
    // What the host or the engine does next with the port; answers its result.
    std::function<int32_t(TcpPrinterPort&)> use;
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class TcpFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(TcpFlood, IsACommunicationFailureWithItsReason) {
    FloodingPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    std::unique_ptr<TcpPrinterPort> port;
    HostResult connected = TcpPrinterPort::Connect(printer.Address(), port);
    ASSERT_TRUE(connected) << connected;
    // Enough waiting at the port to pass the limit, whatever the buffers hold.
    ASSERT_TRUE(printer.FloodStarted(2 * TcpSocket::kPurgeByteLimit));

    const int32_t result = GetParam().use(*port);

    EXPECT_NE(result, 0);
    EXPECT_EQ(port->IsOpen(), 0);
    const HostResult problem = port->LastProblem();
    EXPECT_FALSE(problem);
    EXPECT_EQ(problem.Message(), "the printer at " + printer.Address() + " sent more than " +
                                     std::to_string(TcpSocket::kPurgeByteLimit) + " bytes that were not asked for");
    port.reset();
    // The port stopped reading soon after the limit: what the printer got out
    // is the limit and what the two sides' buffers hold, far from its budget.
    EXPECT_LT(printer.Sent(), FloodingPrinter::kBudget / 4);
}

INSTANTIATE_TEST_SUITE_P(Uses, TcpFlood,
                         ::testing::Values(
                             // The host's status query, a request of the port's own.
                             FloodCase{"StatusQuery",
                                       [](TcpPrinterPort& port) {
                                           int32_t state = -1;
                                           return port.GetStatus(&state);
                                       }},
                             // What the engine does before each of its requests.
                             FloodCase{"EnginePurge",
                                       [](TcpPrinterPort& port) {
                                           port.Purge();
                                           return port.IsOpen() == 1 ? 0 : -1;
                                       }}),
                         [](const ::testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

}  // namespace
