// The client half of the printer protocol (engine/FrameExchange.h,
// PrinterProtocol.h) against a printer that answers arbitrary bytes. The
// input gives the request (command, sequence, payload), then the reply bytes
// in chunks as a channel would deliver them, and how the channel ends (it
// times out or the peer closes).
//
// Checked: the request on the wire is one frame that decodes to what was
// asked; decoding any bytes never claims more than it was given, and a
// complete frame encodes back to exactly the bytes it came from; Exchange's
// result is the one the protocol's rules give for the same bytes, worked out
// here frame by frame, whatever the chunking; it never asks the channel for
// more after the channel said it ended; it answers well within its timeout.
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/EngineResult.h"
#include "engine/FrameExchange.h"
#include "engine/PrinterProtocol.h"
#include "fuzz/FuzzCheck.h"

using namespace PrinterProtocol;

namespace {

class ScriptedChannel final : public FrameChannel {
public:
    ScriptedChannel(std::vector<std::vector<uint8_t>> chunks, bool endsClosed)
        : chunks_(std::move(chunks)), endsClosed_(endsClosed) {}

    int32_t Send(const uint8_t* data, uint32_t length) override {
        sent_.insert(sent_.end(), data, data + length);
        return kPortOk;
    }
    int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t) override {
        FUZZ_CHECK(!ended_, "Exchange asks nothing more of a channel that has ended");
        if (next_ >= chunks_.size()) {
            ended_ = true;
            *received = 0;
            return endsClosed_ ? kPortClosed : kPortTimeout;
        }
        std::vector<uint8_t>& chunk = chunks_[next_];
        const uint32_t n = chunk.size() < capacity ? static_cast<uint32_t>(chunk.size()) : capacity;
        std::copy(chunk.begin(), chunk.begin() + n, buffer);
        chunk.erase(chunk.begin(), chunk.begin() + n);
        if (chunk.empty()) ++next_;
        *received = n;
        return kPortOk;
    }
    void Purge() override {}
    const std::vector<uint8_t>& Sent() const { return sent_; }

private:
    std::vector<std::vector<uint8_t>> chunks_;
    size_t next_ = 0;
    bool endsClosed_;
    bool ended_ = false;
    std::vector<uint8_t> sent_;
};

// Decodes every prefix the way a receiver would, checking the decoder's own
// promises on the way.
DecodeResult CheckedDecode(std::span<const uint8_t> bytes, Frame* frame) {
    const DecodeResult d = DecodeFrame(bytes, frame);
    FUZZ_CHECK(d.consumed <= bytes.size(), "a decode never claims more bytes than it was given");
    if (d.status == DecodeStatus::kIncomplete) FUZZ_CHECK(d.consumed == 0, "an incomplete frame consumes nothing");
    if (d.status != DecodeStatus::kIncomplete) FUZZ_CHECK(d.consumed > 0, "a decided front consumes bytes");
    if (d.status == DecodeStatus::kComplete) {
        const std::vector<uint8_t> again = EncodeFrame(frame->code, frame->sequence, frame->payload);
        FUZZ_CHECK(again.size() == d.consumed && std::equal(again.begin(), again.end(), bytes.begin()),
                   "a complete frame encodes back to the bytes it came from");
    }
    return d;
}

struct Expected {
    int32_t result;
    std::vector<uint8_t> data;
    bool hasStatus = false;
    Status status = kNakFailed;
};

// The result the rules give for the reply bytes of a request.
Expected Judge(const std::vector<uint8_t>& bytes, uint8_t command, uint8_t sequence, bool endsClosed) {
    size_t at = 0;
    for (;;) {
        Frame frame;
        const DecodeResult d = CheckedDecode(std::span<const uint8_t>(bytes).subspan(at), &frame);
        if (d.status == DecodeStatus::kIncomplete) return {endsClosed ? kEngineCommFailed : kEngineTimeout, {}};
        if (d.status != DecodeStatus::kComplete) return {kEngineBadReply, {}};
        at += d.consumed;
        if (frame.sequence != sequence) continue;  // a late reply to an abandoned request
        if (frame.code != (command | kReplyFlag) || frame.payload.empty() || frame.payload[0] > kLastStatus)
            return {kEngineBadReply, {}};
        Expected e;
        e.hasStatus = true;
        e.status = static_cast<Status>(frame.payload[0]);
        e.data.assign(frame.payload.begin() + 1, frame.payload.end());
        if (e.status == kOtherResult) {
            int32_t code = 0;
            if (e.data.size() == 4)
                code = static_cast<int32_t>(static_cast<uint32_t>(e.data[0]) | (static_cast<uint32_t>(e.data[1]) << 8) |
                                            (static_cast<uint32_t>(e.data[2]) << 16) |
                                            (static_cast<uint32_t>(e.data[3]) << 24));
            e.result = code > 1 ? code : kEngineBadReply;
        } else if (e.status != kAck) {
            e.result = ResultOfStatus(e.status);
        } else {
            const int size = AckDataSize(command);
            e.result = size >= 0 && e.data.size() == static_cast<size_t>(size) ? kEngineSuccess : kEngineBadReply;
        }
        return e;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint8_t command = in.Byte();
    const uint8_t sequence = in.Byte();
    const bool endsClosed = in.Flag();
    const std::vector<uint8_t> payload = in.Take(in.Byte());
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<uint8_t> all;
    while (!in.Empty()) {
        // A chunk of 1 to 64 bytes, or up to 300 (more than one frame).
        const uint8_t n = in.Byte();
        std::vector<uint8_t> chunk = in.Take((n & 0x80) ? (n & 0x7F) * 3 + 1 : (n & 0x3F) + 1);
        if (chunk.empty()) break;
        all.insert(all.end(), chunk.begin(), chunk.end());
        chunks.push_back(std::move(chunk));
    }

    ScriptedChannel channel(chunks, endsClosed);
    const auto started = std::chrono::steady_clock::now();
    const ExchangeResult r = Exchange(channel, command, sequence, payload, 10000);
    const auto took = std::chrono::steady_clock::now() - started;
    FUZZ_CHECK(took < std::chrono::seconds(5), "an exchange whose channel never blocks answers at once");

    if (payload.size() > kMaxPayload) {
        FUZZ_CHECK(r.result == kEngineBadArgument && channel.Sent().empty(), "a payload too long is not sent");
        return 0;
    }
    Frame sent;
    const DecodeResult d = CheckedDecode(channel.Sent(), &sent);
    FUZZ_CHECK(d.status == DecodeStatus::kComplete && d.consumed == channel.Sent().size(),
               "the request is one whole frame");
    FUZZ_CHECK(sent.code == command && sent.sequence == sequence && sent.payload == payload,
               "the request frame holds the command, sequence and payload asked for");

    const Expected e = Judge(all, command, sequence, endsClosed);
    FUZZ_CHECK(r.result == e.result, "Exchange's result is the one the protocol gives for these bytes");
    if (e.hasStatus) {
        FUZZ_CHECK(r.status == e.status && r.data == e.data, "the reply's status and data are passed on");
    }
    if (r.result == kEngineSuccess) FUZZ_CHECK(r.status == kAck, "success is an ack");
    return 0;
}
