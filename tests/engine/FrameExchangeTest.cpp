// The client half of the protocol over an in-memory channel whose peer is
// scripted byte by byte: what each kind of reply, good or bad, gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/FrameExchange.h"

using namespace PrinterProtocol;

namespace {

// A channel that records what was sent and delivers a scripted byte stream,
// `chunk` bytes per Receive; after the script, it times out or reports the
// peer closed.
class ScriptedChannel final : public FrameChannel {
public:
    std::vector<uint8_t> sent;
    std::deque<uint8_t> incoming;
    // Larger than any reply scripted here, so by default the caller's capacity is the only thing
    // that splits one.
    size_t chunk = 1000;
    bool closedAfterScript = false;
    bool failSend = false;
    int purges = 0;

    int32_t Send(const uint8_t* data, uint32_t length) override {
        // Fails before recording, so `sent` holds only bytes that were accepted.
        if (failSend) return kPortClosed;
        sent.insert(sent.end(), data, data + length);
        return kPortOk;
    }
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t) override {
        *received = 0;
        // Answers at once instead of waiting: the timeout argument is ignored, and an empty script
        // stands for time that has run out.
        if (incoming.empty()) return closedAfterScript ? kPortClosed : kPortTimeout;
        size_t n = std::min<size_t>({chunk, capacity, incoming.size()});
        for (size_t i = 0; i < n; ++i) {
            buffer[i] = incoming.front();
            incoming.pop_front();
        }
        *received = static_cast<uint32_t>(n);
        return kPortOk;
    }
    // Only counts. The replies are scripted before Exchange is called, and Exchange purges before
    // it asks, so clearing `incoming` here would throw the script away.
    void Purge() override { ++purges; }

    // Appends, so several calls queue their replies back to back in one stream.
    void Script(const std::vector<uint8_t>& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
};

// A state as the four data bytes of a status reply, lowest byte first: 18 gives 12 00 00 00 in
// hex.
std::vector<uint8_t> StatusData(int32_t state) {
    uint32_t u = static_cast<uint32_t>(state);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

}  // namespace

TEST(FrameExchange, SendsOneFrameAndTakesTheAck) {
    ScriptedChannel channel;
    channel.Script(EncodeReply(kStatus, 9, kAck, StatusData(18)));
    ExchangeResult r = Exchange(channel, kStatus, 9, {}, 100);
    EXPECT_EQ(r.result, kEngineSuccess);
    // The reply's payload is the status byte and then the data; `data` holds only the four bytes
    // after the status.
    EXPECT_EQ(r.data, StatusData(18));
    EXPECT_EQ(channel.sent, EncodeFrame(kStatus, 9, {}));
    EXPECT_EQ(channel.purges, 1);  // stale bytes are dropped before asking
}

// A reply that trickles in one byte at a time is still one reply.
TEST(FrameExchange, AssemblesAReplyDeliveredInPieces) {
    ScriptedChannel channel;
    // Every byte now takes its own Receive, so Exchange must keep what it has and go on reading
    // while the frame is incomplete.
    channel.chunk = 1;
    std::vector<uint8_t> block(kSettingsBlockSize, 0x5A);
    channel.Script(EncodeReply(kReadSettings, 3, kAck, block));
    ExchangeResult r = Exchange(channel, kReadSettings, 3, std::vector<uint8_t>(kSettingsTailSize), 100);
    EXPECT_EQ(r.result, kEngineSuccess);
    EXPECT_EQ(r.data, block);
}

// A reply to an earlier request that was given up on is skipped.
TEST(FrameExchange, SkipsALateReplyToAnEarlierRequest) {
    ScriptedChannel channel;
    // The two replies differ in sequence number (8, then 9) and in state (1, then 0), so the state
    // that comes back shows which one was taken.
    channel.Script(EncodeReply(kStatus, 8, kAck, StatusData(1)));
    channel.Script(EncodeReply(kStatus, 9, kAck, StatusData(0)));
    ExchangeResult r = Exchange(channel, kStatus, 9, {}, 100);
    EXPECT_EQ(r.result, kEngineSuccess);
    EXPECT_EQ(r.data, StatusData(0));
}

// Two naks share kEngineRejected, so the result alone cannot tell a bad request from a bad frame;
// `status` keeps the difference. ResultOfStatus is checked against the same table, so the mapping
// and the exchange cannot drift apart unnoticed.
TEST(FrameExchange, MapsEachNakToItsResult) {
    static const struct {
        Status status;
        int32_t result;
    } cases[] = {
        {kNakRefused, kEngineRefused},      {kNakBusy, kEngineBusy},         {kNakBadRequest, kEngineRejected},
        {kNakFailed, kEnginePrinterFailed}, {kNakBadFrame, kEngineRejected},
    };
    for (const auto& c : cases) {
        ScriptedChannel channel;
        channel.Script(EncodeReply(kWriteSettings, 1, c.status));
        ExchangeResult r = Exchange(channel, kWriteSettings, 1, std::vector<uint8_t>(kSettingsBlockSize), 100);
        EXPECT_EQ(r.result, c.result) << int(c.status);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ResultOfStatus(c.status), c.result);
    }
}

// A printer's own result code comes through unchanged when it is one the
// engine never gives (above 1); any other kOtherResult is malformed.
TEST(FrameExchange, PassesOnThePrintersOwnResultAboveOne) {
    // Lowest byte first, as in StatusData: -105 becomes 97 FF FF FF in hex, which read back as a
    // signed number is negative and so refused.
    auto code = [](uint32_t u) {
        return std::vector<uint8_t>{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                    static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    };
    static const struct {
        const char* name;
        std::vector<uint8_t> data;
        int32_t result;
    } cases[] = {
        {"two", code(2), 2},
        {"largest", code(0x7FFFFFFF), 0x7FFFFFFF},
        {"one, the engine's success", code(1), kEngineBadReply},
        {"zero", code(0), kEngineBadReply},
        {"negative, the engine's failures", code(static_cast<uint32_t>(-105)), kEngineBadReply},
        {"three bytes", {2, 0, 0}, kEngineBadReply},
        {"five bytes", {2, 0, 0, 0, 0}, kEngineBadReply},
        {"no data", {}, kEngineBadReply},
    };
    for (const auto& c : cases) {
        ScriptedChannel channel;
        channel.Script(EncodeReply(kWriteSettings, 1, kOtherResult, c.data));
        ExchangeResult r = Exchange(channel, kWriteSettings, 1, std::vector<uint8_t>(kSettingsBlockSize), 100);
        EXPECT_EQ(r.result, c.result) << c.name;
        // The status is reported even when the data behind it is malformed, so a caller can still
        // see that the printer answered kOtherResult.
        EXPECT_EQ(r.status, kOtherResult) << c.name;
    }
}

TEST(FrameExchange, MalformedRepliesAreFailures) {
    std::vector<uint8_t> badCrc = EncodeReply(kStatus, 4, kAck, StatusData(0));
    // Four header bytes (start, code, sequence, length) and the status byte come first, so index 5
    // is the first byte of the state. It turns from 00 to FF while the checksum stays as computed,
    // and the two no longer agree.
    badCrc[5] ^= 0xFF;
    std::vector<uint8_t> full = EncodeReply(kStatus, 4, kAck, StatusData(0));
    // The whole reply is 11 bytes: 4 of header, 5 of payload, 2 of checksum. The 8 that are left
    // lack the checksum and the last data byte, so the frame can never be completed.
    std::vector<uint8_t> cut(full.begin(), full.end() - 3);

    // Bytes that can't be a valid reply to this request give kEngineBadReply, even when the frame
    // itself is sound, as with a wrong data length or another command's code. A reply that is
    // missing or unfinished is judged by how the channel ends instead: the same `cut` bytes give a
    // timeout after silence and a communication failure after a close.
    static const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool closeAfter;
        int32_t result;
    } cases[] = {
        {"garbage", {'H', 'E', 'L', 'L', 'O'}, false, kEngineBadReply},
        {"bad checksum", badCrc, false, kEngineBadReply},
        {"length over the limit", {kStartByte, kStatus | kReplyFlag, 4, 0xFF, 0, 0}, false, kEngineBadReply},
        {"wrong data length", EncodeReply(kStatus, 4, kAck, std::vector<uint8_t>{1, 2}), false, kEngineBadReply},
        {"no status byte", EncodeFrame(kStatus | kReplyFlag, 4, {}), false, kEngineBadReply},
        {"unknown status", EncodeFrame(kStatus | kReplyFlag, 4, std::vector<uint8_t>{0x33, 0, 0, 0, 0}), false,
         kEngineBadReply},
        {"reply to another command", EncodeReply(kProbe, 4, kAck), false, kEngineBadReply},
        {"request instead of reply", EncodeFrame(kStatus, 4, {}), false, kEngineBadReply},
        {"cut short, then silence", cut, false, kEngineTimeout},
        {"cut short, then closed", cut, true, kEngineCommFailed},
        {"silence", {}, false, kEngineTimeout},
        {"closed", {}, true, kEngineCommFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel;
        channel.Script(c.bytes);
        // Takes effect only once the scripted bytes have been read, so the partial reply is
        // delivered before the close is reported.
        channel.closedAfterScript = c.closeAfter;
        ExchangeResult r = Exchange(channel, kStatus, 4, {}, 100);
        EXPECT_EQ(r.result, c.result);
    }
}

// The channel's kPortClosed must not reach the caller as it is; it is turned into the engine's own
// code, the same one a close during the reply gives.
TEST(FrameExchange, AFailedSendIsACommunicationFailure) {
    ScriptedChannel channel;
    channel.failSend = true;
    EXPECT_EQ(Exchange(channel, kProbe, 1, {}, 100).result, kEngineCommFailed);
}

// One byte over the payload limit. The empty `sent` shows that the size is checked before anything
// goes out, and kEngineBadArgument sets this apart from a request the printer itself turned down.
TEST(FrameExchange, AnOversizedRequestIsNotSent) {
    ScriptedChannel channel;
    EXPECT_EQ(Exchange(channel, kConfigure, 1, std::vector<uint8_t>(kMaxPayload + 1), 100).result, kEngineBadArgument);
    EXPECT_TRUE(channel.sent.empty());
}

// The nak of a configure request explains itself.
TEST(FrameExchange, NakDataIsPassedOn) {
    ScriptedChannel channel;
    std::string reason = "unknown setting \"x\"";
    channel.Script(EncodeReply(kConfigure, 2, kNakBadRequest, std::vector<uint8_t>(reason.begin(), reason.end())));
    ExchangeResult r = Exchange(channel, kConfigure, 2, std::vector<uint8_t>{'x', '=', '1'}, 100);
    // The nak still decides the result; the text only comes along in `data`, without the status
    // byte in front of it.
    EXPECT_EQ(r.result, kEngineRejected);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), reason);
}
