// The printer's side of a connection: what the simulator answers to bytes that
// are good, damaged, split or misplaced, and how a restart ends connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PrinterSession.h"
#include "engine/PrinterSimulator.h"
#include "platform/platform.h"

using namespace PrinterProtocol;

namespace {

// Decodes every reply in `bytes`.
std::vector<Frame> Replies(const std::vector<uint8_t>& bytes) {
    std::vector<Frame> frames;
    size_t at = 0;
    while (at < bytes.size()) {
        Frame f;
        DecodeResult d = DecodeFrame(std::span<const uint8_t>(bytes).subspan(at), &f);
        if (d.status != DecodeStatus::kComplete) break;
        frames.push_back(f);
        at += d.consumed;
    }
    return frames;
}

class PrinterSessionTest : public testing::Test {
protected:
    void SetUp() override { platform::UseVirtualClock(); }
    void TearDown() override { platform::UseRealClock(); }

    PrinterSimulator printer;
};

}  // namespace

// Noise before a frame is skipped; the frame is still answered.
TEST_F(PrinterSessionTest, SkipsNoiseUpToTheNextFrame) {
    PrinterSession session(printer);
    // Stray bytes, then a start byte whose header gives an impossible length.
    std::vector<uint8_t> bytes = {0x00, 0xFF, 'x', kStartByte, kStatus, 0x01, 0xFF};
    std::vector<uint8_t> probe = EncodeFrame(kProbe, 5, {});
    bytes.insert(bytes.end(), probe.begin(), probe.end());
    std::vector<uint8_t> out;
    EXPECT_EQ(session.Feed(bytes, &out), PrinterSession::State::kOpen);
    std::vector<Frame> replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, kProbe | kReplyFlag);
    EXPECT_EQ(replies[0].sequence, 5);
    EXPECT_EQ(replies[0].payload, std::vector<uint8_t>{kAck});
}

// A request that arrives in pieces is answered once, when it is whole.
TEST_F(PrinterSessionTest, AnswersARequestWhenItIsWhole) {
    PrinterSession session(printer);
    std::vector<uint8_t> request = EncodeFrame(kStatus, 9, {});
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < request.size(); ++i) {
        session.Feed(std::span<const uint8_t>(&request[i], 1), &out);
        EXPECT_TRUE(out.empty()) << i;
    }
    session.Feed(std::span<const uint8_t>(&request.back(), 1), &out);
    std::vector<Frame> replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, (std::vector<uint8_t>{kAck, 0, 0, 0, 0}));
}

TEST_F(PrinterSessionTest, NaksBadRequests) {
    std::vector<uint8_t> damaged = EncodeFrame(kStatus, 3, {});
    ASSERT_EQ(damaged.size(), 6u);
    damaged[5] ^= 0x01;
    static const struct {
        const char* name;
        std::vector<uint8_t> request;
        uint8_t code;
        Status status;
    } cases[] = {
        {"bad checksum", damaged, kStatus | kReplyFlag, kNakBadFrame},
        {"unknown command", EncodeFrame(0x33, 3, {}), 0x33 | kReplyFlag, kNakBadRequest},
        {"read without the tail", EncodeFrame(kReadSettings, 3, std::vector<uint8_t>(19)), kReadSettings | kReplyFlag,
         kNakBadRequest},
        {"write of 35 bytes", EncodeFrame(kWriteSettings, 3, std::vector<uint8_t>(35)), kWriteSettings | kReplyFlag,
         kNakBadRequest},
        {"open without its flag", EncodeFrame(kOpen, 3, {}), kOpen | kReplyFlag, kNakBadRequest},
        {"status with a payload", EncodeFrame(kStatus, 3, std::vector<uint8_t>{1}), kStatus | kReplyFlag,
         kNakBadRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterSession session(printer);
        std::vector<uint8_t> out;
        EXPECT_EQ(session.Feed(c.request, &out), PrinterSession::State::kOpen);
        std::vector<Frame> replies = Replies(out);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].code, c.code);
        EXPECT_EQ(replies[0].sequence, 3);
        ASSERT_FALSE(replies[0].payload.empty());
        EXPECT_EQ(replies[0].payload[0], c.status);
    }
    EXPECT_EQ(printer.AcceptedWrites(), 0u);
}

// A write is acknowledged, then the printer closes that connection and drops
// every other one at its next request; the connection itself stays dropped.
TEST_F(PrinterSessionTest, AWriteEndsEveryConnection) {
    PrinterSession writer(printer);
    PrinterSession other(printer);
    std::vector<uint8_t> out;
    std::vector<uint8_t> write = EncodeFrame(kWriteSettings, 1, std::vector<uint8_t>(kSettingsBlockSize, 1));
    std::vector<uint8_t> probe = EncodeFrame(kProbe, 2, {});
    std::vector<uint8_t> both = write;
    both.insert(both.end(), probe.begin(), probe.end());
    EXPECT_EQ(writer.Feed(both, &out), PrinterSession::State::kDropped);
    std::vector<Frame> replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);  // the probe after the write is never answered
    EXPECT_EQ(replies[0].code, kWriteSettings | kReplyFlag);

    out.clear();
    EXPECT_EQ(writer.Feed(probe, &out), PrinterSession::State::kDropped);
    EXPECT_TRUE(out.empty());

    // Long after the restart, a connection from before it is still gone.
    platform::AdvanceVirtualClock(60000);
    EXPECT_EQ(other.Feed(probe, &out), PrinterSession::State::kDropped);
    EXPECT_TRUE(out.empty());
    PrinterSession fresh(printer);
    EXPECT_EQ(fresh.Feed(probe, &out), PrinterSession::State::kOpen);
    EXPECT_EQ(Replies(out).size(), 1u);
}

// Settings reach the simulator while the printer is off, so a test can bring
// back a printer told never to come back; its reason comes with a refusal.
TEST_F(PrinterSessionTest, ConfigureWorksWhileThePrinterIsOff) {
    ASSERT_TRUE(printer.Configure("restart=never"));
    PrinterSession writer(printer);
    std::vector<uint8_t> out;
    writer.Feed(EncodeFrame(kWriteSettings, 1, std::vector<uint8_t>(kSettingsBlockSize)), &out);
    ASSERT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kDown);

    std::string setting = "restart=normal";
    PrinterSession control(printer);
    out.clear();
    EXPECT_EQ(control.Feed(EncodeFrame(kConfigure, 4, std::vector<uint8_t>(setting.begin(), setting.end())), &out),
              PrinterSession::State::kOpen);
    std::vector<Frame> replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, std::vector<uint8_t>{kAck});
    // The restart now runs its normal course, timed from the write.
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kRestarting);
    platform::AdvanceVirtualClock(PrinterSimulator::kDefaultRestartMs + PrinterSimulator::kDefaultReadyMs);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kReady);

    std::string bad = "loudness=9";
    out.clear();
    control.Feed(EncodeFrame(kConfigure, 5, std::vector<uint8_t>(bad.begin(), bad.end())), &out);
    replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_FALSE(replies[0].payload.empty());
    EXPECT_EQ(replies[0].payload[0], kNakBadRequest);
    std::string reason(replies[0].payload.begin() + 1, replies[0].payload.end());
    EXPECT_NE(reason.find("loudness"), std::string::npos) << reason;
}

// The restart follows the platform's tick count, also across its wrap.
TEST_F(PrinterSessionTest, RestartTimingSurvivesATickWrap) {
    platform::UseVirtualClock(0xFFFFFFFFull - 1000);  // GetTickCount wraps 1 s from now
    PrinterSession writer(printer);
    std::vector<uint8_t> out;
    writer.Feed(EncodeFrame(kWriteSettings, 1, std::vector<uint8_t>(kSettingsBlockSize)), &out);
    platform::AdvanceVirtualClock(PrinterSimulator::kDefaultRestartMs - 1);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kRestarting);
    platform::AdvanceVirtualClock(1);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kSettling);
    platform::AdvanceVirtualClock(PrinterSimulator::kDefaultReadyMs);
    EXPECT_EQ(printer.CurrentPhase(), PrinterSimulator::Phase::kReady);
}

// The observer hears of each request and its fate, in words.
TEST_F(PrinterSessionTest, ObserverHearsEveryRequest) {
    std::vector<std::string> events;
    printer.SetObserver([&](const std::string& e) { events.push_back(e); });
    ASSERT_TRUE(printer.Configure("test=refuse"));
    PrinterSession session(printer);
    std::vector<uint8_t> out;
    std::vector<uint8_t> block(kSettingsBlockSize, 0);
    block[0] = 0xAB;
    session.Feed(EncodeFrame(kTestBuzzer, 1, std::vector<uint8_t>{3, 1}), &out);
    session.Feed(EncodeFrame(kWriteSettings, 2, block), &out);
    PrinterSession late(printer);
    late.Feed(EncodeFrame(kProbe, 3, {}), &out);
    printer.SetObserver(nullptr);
    late.Feed(EncodeFrame(kProbe, 4, {}), &out);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "test buzzer pattern 3: refused",
                          "write settings AB000000000000000000000000000000: ack, restarting",
                          "probe: no answer, connection dropped (printer off or restarted)",
                      }));
}
