// Encoding and decoding the protocol's frames, with their check sum.
#include "engine/PrinterProtocol.h"

namespace PrinterProtocol {

// Relies on the Command values forming one unbroken run from 0x01 to 0x0A. A code with kReplyFlag
// set, such as 0x81, falls outside it, so a reply is not taken for a request.
bool IsKnownCommand(uint8_t code) { return code >= kOpen && code <= kConfigure; }

uint16_t Crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        // Each byte enters at the top, high bit first. With 0x02 as the first byte, 0xFFFF becomes
        // 0xFDFF; its top bit is set, so the first step gives 0xFBFE ^ 0x1021 = 0xEBDF.
        crc ^= static_cast<uint16_t>(b) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

std::vector<uint8_t> EncodeFrame(uint8_t code, uint8_t sequence, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxPayload) return {};
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + payload.size() + kTrailerSize);
    out.push_back(kStartByte);
    out.push_back(code);
    out.push_back(sequence);
    out.push_back(static_cast<uint8_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // Must run before the trailer is appended, since it covers all of `out` except the start byte.
    uint16_t crc = Crc16(std::span<const uint8_t>(out).subspan(1));
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

std::vector<uint8_t> EncodeReply(uint8_t command, uint8_t sequence, Status status, std::span<const uint8_t> data) {
    // The status byte takes one place of the payload, so at most 249 bytes of data fit.
    if (data.size() + 1 > kMaxPayload) return {};
    std::vector<uint8_t> payload;
    payload.reserve(data.size() + 1);
    payload.push_back(status);
    payload.insert(payload.end(), data.begin(), data.end());
    return EncodeFrame(static_cast<uint8_t>(command | kReplyFlag), sequence, payload);
}

DecodeResult DecodeFrame(std::span<const uint8_t> bytes, Frame* frame) {
    if (bytes.empty()) return {DecodeStatus::kIncomplete, 0};
    if (bytes[0] != kStartByte) return {DecodeStatus::kBadStart, 1};
    if (bytes.size() < kHeaderSize) {
        // The length byte may already be there and already be impossible.
        return {DecodeStatus::kIncomplete, 0};
    }
    size_t length = bytes[3];
    // Consuming a single byte lets the caller search the bytes behind this false start for a real
    // one.
    if (length > kMaxPayload) return {DecodeStatus::kBadLength, 1};
    size_t total = kHeaderSize + length + kTrailerSize;
    if (bytes.size() < total) return {DecodeStatus::kIncomplete, 0};

    // With a payload of 1 byte the total is 7: the sum covers bytes 1 to 4, and bytes 5 and 6
    // carry it, low byte first.
    uint16_t expected = Crc16(bytes.subspan(1, kHeaderSize - 1 + length));
    uint16_t carried = static_cast<uint16_t>(bytes[kHeaderSize + length] | (bytes[kHeaderSize + length + 1] << 8));
    if (frame) {
        frame->code = bytes[1];
        frame->sequence = bytes[2];
    }
    if (expected != carried) {
        if (frame) frame->payload.clear();
        return {DecodeStatus::kBadChecksum, total};
    }
    if (frame) frame->payload.assign(bytes.begin() + kHeaderSize, bytes.begin() + kHeaderSize + length);
    return {DecodeStatus::kComplete, total};
}

// 0 means the ack must carry no data, which differs from -1, where no length is known.
int AckDataSize(uint8_t command) {
    switch (command) {
        case kOpen:
            return 1;
        case kStatus:
            return 4;
        case kReadSettings:
            return static_cast<int>(kSettingsBlockSize);
        case kProbe:
        case kWriteSettings:
        case kTestBuzzer:
        case kResetA:
        case kResetB:
        case kConfirm:
        case kConfigure:
            return 0;
        default:
            return -1;
    }
}

}  // namespace PrinterProtocol
