// PrinterProtocol: the framed byte protocol spoken between the engine (and the
// host's printer port) and the printer. Pure functions over byte views; no I/O,
// no state, callable from any thread.
//
// Frame (every request and every reply):
//
//   offset  size  content
//   0       1     kStartByte (0x02)
//   1       1     code: a Command for a request; the request's command | 0x80
//                 for its reply
//   2       1     sequence number, chosen by the requester and echoed in the
//                 reply, so a late reply to an abandoned request is recognised
//   3       1     payload length N, 0..kMaxPayload
//   4       N     payload
//   4+N     2     CRC-16 (polynomial 0x1021, initial value 0xFFFF, no final
//                 xor) over bytes 1 .. 3+N, low byte first
//
// A reply's payload starts with one Status byte; the data follows it. What each
// command carries:
//
//   command          request payload          ack data
//   kOpen            flag (1 byte)            available (1 byte, 0 or 1)
//   kProbe           none                     none
//   kStatus          none                     state (int32, little-endian)
//   kReadSettings    bytes 16..35 of the      the 36-byte settings block: the
//                    caller's block (20)      printer's 16 bytes, then the 20
//                                             bytes as the printer echoes them
//   kWriteSettings   the 36-byte block        none; the printer then restarts
//                                             and drops the connection
//   kTestBuzzer      pattern 1..5, then 1     none
//   kResetA/B        none                     none
//   kConfirm         none                     none
//   kConfigure       "key=value" (ASCII)      none; kNakBadRequest carries the
//                                             reason as ASCII text
//
// A printer that did not do what was asked, for a reason of its own that no
// nak names, answers kOtherResult with its result code as data (int32,
// little-endian, above 1: the engine's success is 1 and its failures are
// negative); the requester answers that code unchanged, and a kOtherResult
// with any other data is malformed.
//
// A reply whose data has another length than the table gives is malformed. A
// printer that is restarting answers nothing and closes the connection. What a
// requester makes of a bad, short, garbled or missing reply (always a failure
// result, never a wait beyond its timeout) is FrameExchange's, and the results
// are listed in EngineResult.h. A printer skips bytes that are not a frame up to
// the next start byte and answers a frame with a bad checksum with
// kNakBadFrame (PrinterSession).
//
// Decoding reports, for the bytes at the front of a view: a complete frame and
// how many bytes it took, that more bytes are needed, or why the front is not a
// frame (wrong start byte, length over kMaxPayload, checksum mismatch). It never
// reads outside the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace PrinterProtocol {

inline constexpr uint8_t kStartByte = 0x02;
inline constexpr uint8_t kReplyFlag = 0x80;
inline constexpr size_t kHeaderSize = 4;    // start, code, sequence, length
inline constexpr size_t kTrailerSize = 2;   // CRC-16
inline constexpr size_t kMaxPayload = 250;  // keeps a whole frame within 256 bytes
inline constexpr size_t kMaxFrame = kHeaderSize + kMaxPayload + kTrailerSize;

inline constexpr size_t kSettingsBlockSize = 36;
inline constexpr size_t kSettingsSize = 16;      // the printer's own bytes
inline constexpr size_t kSettingsTailSize = 20;  // bytes 16..35, echoed
inline constexpr size_t kTestBlockSize = 2;

enum Command : uint8_t {
    kOpen = 0x01,
    kProbe = 0x02,
    kStatus = 0x03,
    kReadSettings = 0x04,
    kWriteSettings = 0x05,
    kTestBuzzer = 0x06,
    kResetA = 0x07,
    kResetB = 0x08,
    kConfirm = 0x09,
    kConfigure = 0x0A,
};

// Whether `code` names a request this protocol defines.
bool IsKnownCommand(uint8_t code);

enum Status : uint8_t {
    kAck = 0x00,
    kNakRefused = 0x01,     // the printer will not do it (write or test refused, open refused)
    kNakBusy = 0x02,        // not ready yet (restarting, settling)
    kNakBadRequest = 0x03,  // unknown command or a payload of the wrong length or value
    kNakFailed = 0x04,      // the printer tried and failed (read, reset, confirm, status)
    kNakBadFrame = 0x05,    // the request frame's checksum did not match
    kOtherResult = 0x06,    // not done; the data is the printer's own result code
};

// The reply statuses this protocol defines.
inline constexpr uint8_t kLastStatus = kOtherResult;
// The data of a kOtherResult reply.
inline constexpr size_t kOtherResultSize = 4;

struct Frame {
    uint8_t code = 0;
    uint8_t sequence = 0;
    std::vector<uint8_t> payload;
};

enum class DecodeStatus {
    kComplete,     // `frame` holds the frame; `consumed` bytes belong to it
    kIncomplete,   // the view holds the start of a frame; wait for more bytes
    kBadStart,     // the first byte is not kStartByte
    kBadLength,    // the length byte exceeds kMaxPayload
    kBadChecksum,  // a whole frame, `consumed` bytes long, whose CRC does not match
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::kIncomplete;
    size_t consumed = 0;  // bytes of the view the result refers to; 0 for kIncomplete
};

uint16_t Crc16(std::span<const uint8_t> bytes);

// Empty when `payload` is longer than kMaxPayload.
std::vector<uint8_t> EncodeFrame(uint8_t code, uint8_t sequence, std::span<const uint8_t> payload);

// A reply frame: `status` and `data` form its payload. Empty when too long.
std::vector<uint8_t> EncodeReply(uint8_t command, uint8_t sequence, Status status, std::span<const uint8_t> data = {});

// Decodes the frame at the front of `bytes`; `frame` is written only for
// kComplete (and, for kBadChecksum, gets the code and sequence so a receiver can
// name the frame it rejects).
DecodeResult DecodeFrame(std::span<const uint8_t> bytes, Frame* frame);

// The data length an ack to `command` must carry; -1 when it varies or the
// command is unknown.
int AckDataSize(uint8_t command);

}  // namespace PrinterProtocol
