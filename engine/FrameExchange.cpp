// Sending one framed request and reading its whole reply over a byte channel.
#include "engine/FrameExchange.h"

#include <algorithm>
#include <chrono>

using namespace PrinterProtocol;

int32_t ResultOfStatus(Status status) {
    switch (status) {
        case kAck:
            return kEngineSuccess;
        case kNakRefused:
            return kEngineRefused;
        case kNakBusy:
            return kEngineBusy;
        case kNakBadRequest:
        case kNakBadFrame:
            return kEngineRejected;
        case kNakFailed:
            return kEnginePrinterFailed;
        case kOtherResult:
            break;  // its code is in the data (OtherResultOf)
    }
    return kEngineBadReply;
}

int32_t OtherResultOf(std::span<const uint8_t> data) {
    if (data.size() != kOtherResultSize) return kEngineBadReply;
    const uint32_t u = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                       (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    const int32_t code = static_cast<int32_t>(u);
    // 1 and below are the engine's own words; a printer cannot speak them.
    return code > kEngineSuccess ? code : kEngineBadReply;
}

ExchangeResult Exchange(FrameChannel& channel, uint8_t command, uint8_t sequence, std::span<const uint8_t> payload,
                        uint32_t timeoutMs) {
    ExchangeResult out;
    std::vector<uint8_t> request = EncodeFrame(command, sequence, payload);
    if (request.empty()) {
        out.result = kEngineBadArgument;
        return out;
    }

    channel.Purge();
    if (channel.Send(request.data(), static_cast<uint32_t>(request.size())) != kPortOk) {
        out.result = kEngineCommFailed;
        return out;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> pending;
    uint8_t chunk[kMaxFrame];
    for (;;) {
        // Take every whole frame already buffered before waiting for more.
        for (;;) {
            Frame frame;
            DecodeResult d = DecodeFrame(pending, &frame);
            if (d.status == DecodeStatus::kIncomplete) break;
            if (d.status != DecodeStatus::kComplete) {
                out.result = kEngineBadReply;
                return out;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(d.consumed));
            if (frame.sequence != sequence) continue;  // a late reply to an abandoned request
            if (frame.code != static_cast<uint8_t>(command | kReplyFlag) || frame.payload.empty()) {
                out.result = kEngineBadReply;
                return out;
            }
            uint8_t status = frame.payload[0];
            if (status > kLastStatus) {
                out.result = kEngineBadReply;
                return out;
            }
            out.status = static_cast<Status>(status);
            out.data.assign(frame.payload.begin() + 1, frame.payload.end());
            if (out.status == kOtherResult) {
                out.result = OtherResultOf(out.data);
                return out;
            }
            if (out.status != kAck) {
                out.result = ResultOfStatus(out.status);
                return out;
            }
            int expected = AckDataSize(command);
            out.result =
                (expected >= 0 && out.data.size() == static_cast<size_t>(expected)) ? kEngineSuccess : kEngineBadReply;
            return out;
        }

        auto now = Clock::now();
        if (now >= deadline) {
            out.result = kEngineTimeout;
            return out;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        uint32_t wait = static_cast<uint32_t>(std::max<long long>(1, left));
        uint32_t got = 0;
        int32_t r = channel.Receive(chunk, sizeof chunk, &got, wait);
        if (r == kPortTimeout) {
            out.result = kEngineTimeout;
            return out;
        }
        if (r != kPortOk) {
            out.result = kEngineCommFailed;
            return out;
        }
        got = std::min<uint32_t>(got, sizeof chunk);
        pending.insert(pending.end(), chunk, chunk + got);
    }
}
