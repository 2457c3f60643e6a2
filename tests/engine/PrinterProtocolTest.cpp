// The frame codec of the engine's printer protocol: layout, checksum, and what
// the decoder says about every kind of damaged input.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "engine/PrinterProtocol.h"

using namespace PrinterProtocol;

namespace {

// Takes ints so that the tables below can mix plain numbers with the protocol's constants in one
// braced list; each value is cut to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

// Fills n bytes counting up from 0x30, so neighbouring bytes differ and a shifted or swapped
// payload fails the comparison. The count wraps within a byte: index 207 holds 0xFF and index 208
// holds 0x00.
std::vector<uint8_t> Payload(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), static_cast<uint8_t>(0x30));
    return v;
}

}  // namespace

// The checksum is CRC-16 with polynomial 0x1021 and initial value 0xFFFF; its
// well-known check value pins the variant.
TEST(PrinterProtocol, CrcMatchesTheCheckValue) {
    std::string check = "123456789";
    EXPECT_EQ(Crc16(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0x29B1);
    // With no bytes to process the initial value comes back unchanged, which also rules out a
    // final inversion.
    EXPECT_EQ(Crc16({}), 0xFFFF);
}

// A frame is start, code, sequence, length, payload and the CRC of bytes 1..,
// low byte first.
TEST(PrinterProtocol, EncodedFrameHasTheDocumentedLayout) {
    std::vector<uint8_t> payload = Bytes({0xAA, 0x55});
    std::vector<uint8_t> frame = EncodeFrame(kTestBuzzer, 0x7E, payload);
    // Four header bytes, two of payload and two of checksum make 8; the assertion stops the test
    // before the indexing below could run past a shorter frame.
    ASSERT_EQ(frame.size(), 4u + 2u + 2u);
    EXPECT_EQ(frame[0], kStartByte);
    EXPECT_EQ(frame[1], kTestBuzzer);
    EXPECT_EQ(frame[2], 0x7E);
    EXPECT_EQ(frame[3], 2);
    EXPECT_EQ(frame[4], 0xAA);
    EXPECT_EQ(frame[5], 0x55);
    // Five bytes from index 1 are code, sequence, length and the two payload bytes; the start byte
    // stays outside the checksum.
    uint16_t crc = Crc16(std::span<const uint8_t>(frame).subspan(1, 5));
    EXPECT_EQ(frame[6], crc & 0xFF);
    EXPECT_EQ(frame[7], crc >> 8);
}

// The sizes run from an empty payload to the largest one allowed, the sequences include both ends
// of the byte, 0 and 255, and one code carries the reply flag.
TEST(PrinterProtocol, RoundTripsEveryPayloadSize) {
    static const struct {
        uint8_t code;
        uint8_t sequence;
        size_t size;
    } cases[] = {
        {kProbe, 0, 0},
        {kOpen, 1, 1},
        {kReadSettings, 200, kSettingsTailSize},
        {kWriteSettings, 255, kSettingsBlockSize},
        {kConfigure, 9, kMaxPayload},
        {kReadSettings | kReplyFlag, 3, kSettingsBlockSize + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " size " << c.size);
        std::vector<uint8_t> payload = Payload(c.size);
        std::vector<uint8_t> bytes = EncodeFrame(c.code, c.sequence, payload);
        ASSERT_EQ(bytes.size(), kHeaderSize + c.size + kTrailerSize);
        Frame frame;
        DecodeResult d = DecodeFrame(bytes, &frame);
        EXPECT_EQ(d.status, DecodeStatus::kComplete);
        // The count must cover header, payload and trailer, since a reader steps to the next frame
        // by adding it to its position.
        EXPECT_EQ(d.consumed, bytes.size());
        EXPECT_EQ(frame.code, c.code);
        EXPECT_EQ(frame.sequence, c.sequence);
        EXPECT_EQ(frame.payload, payload);
    }
}

// An empty vector is the refusal. A reply spends one payload byte on its status, so its data may
// hold at most kMaxPayload - 1 bytes: one more and the reply is refused too.
TEST(PrinterProtocol, RefusesToEncodeAnOversizedPayload) {
    EXPECT_TRUE(EncodeFrame(kConfigure, 1, Payload(kMaxPayload + 1)).empty());
    EXPECT_TRUE(EncodeReply(kConfigure, 1, kAck, Payload(kMaxPayload)).empty());
    EXPECT_FALSE(EncodeReply(kConfigure, 1, kAck, Payload(kMaxPayload - 1)).empty());
}

// A reply carries the request's code with the reply flag, the same sequence,
// and the status before its data.
TEST(PrinterProtocol, ReplyCarriesStatusThenData) {
    std::vector<uint8_t> bytes = EncodeReply(kStatus, 42, kAck, Bytes({0x10, 0, 0, 0}));
    Frame frame;
    ASSERT_EQ(DecodeFrame(bytes, &frame).status, DecodeStatus::kComplete);
    EXPECT_EQ(frame.code, kStatus | kReplyFlag);
    EXPECT_EQ(frame.sequence, 42);
    EXPECT_EQ(frame.payload, Bytes({kAck, 0x10, 0, 0, 0}));
}

TEST(PrinterProtocol, DecoderNamesEveryKindOfDamage) {
    std::vector<uint8_t> good = EncodeFrame(kStatus, 5, {});
    ASSERT_EQ(good.size(), 6u);
    std::vector<uint8_t> badCrc = good;
    // With no payload the checksum sits at indexes 4 and 5, so this damages only its high byte;
    // the header stays valid and the decoder gets as far as comparing checksums.
    badCrc[5] ^= 0x40;
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0x99);
    // A start byte in the leftovers looks like the beginning of another frame; the decoder must
    // still stop after the first 6 bytes.
    trailing.push_back(kStartByte);

    static const struct {
        const char* name;
        int which;  // 0 literal bytes, 1 bad crc, 2 good with trailing bytes
        std::vector<uint8_t> bytes;
        DecodeStatus status;
        // Incomplete input consumes 0, so the bytes can be offered again with more behind them. A
        // bad start or length consumes 1, letting a search resume at the very next byte. A whole
        // frame consumes all 6, even when its checksum is wrong.
        size_t consumed;
    } cases[] = {
        {"empty", 0, {}, DecodeStatus::kIncomplete, 0},
        {"garbage first", 0, Bytes({0x41, 0x02, 0x03}), DecodeStatus::kBadStart, 1},
        {"start only", 0, Bytes({kStartByte}), DecodeStatus::kIncomplete, 0},
        {"header cut", 0, Bytes({kStartByte, kStatus, 5}), DecodeStatus::kIncomplete, 0},
        {"length too big", 0, Bytes({kStartByte, kStatus, 5, 251, 0, 0}), DecodeStatus::kBadLength, 1},
        {"payload cut", 0, Bytes({kStartByte, kStatus, 5, 3, 1, 2}), DecodeStatus::kIncomplete, 0},
        {"crc cut", 0, Bytes({kStartByte, kStatus, 5, 0, 0x12}), DecodeStatus::kIncomplete, 0},
        {"bad checksum", 1, {}, DecodeStatus::kBadChecksum, 6},
        {"trailing bytes", 2, {}, DecodeStatus::kComplete, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& bytes = c.which == 1 ? badCrc : c.which == 2 ? trailing : c.bytes;
        Frame frame;
        DecodeResult d = DecodeFrame(bytes, &frame);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.consumed, c.consumed);
    }
}

// Every proper prefix of a frame asks for more bytes; none is taken for a frame.
TEST(PrinterProtocol, EveryPrefixIsIncomplete) {
    std::vector<uint8_t> bytes = EncodeFrame(kWriteSettings, 77, Payload(kSettingsBlockSize));
    for (size_t n = 0; n < bytes.size(); ++n) {
        Frame frame;
        // The span shows the decoder only the first n bytes, starting with none at all; the
        // complete frame is left out because the loop ends at size - 1.
        DecodeResult d = DecodeFrame(std::span<const uint8_t>(bytes.data(), n), &frame);
        EXPECT_EQ(d.status, DecodeStatus::kIncomplete) << "prefix " << n;
    }
}

// No single flipped bit yields a frame that decodes as complete.
TEST(PrinterProtocol, EverySingleBitErrorIsCaught) {
    std::vector<uint8_t> bytes = EncodeFrame(kReadSettings | kReplyFlag, 12, Payload(kSettingsBlockSize + 1));
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> damaged = bytes;
            damaged[i] ^= static_cast<uint8_t>(1 << bit);
            Frame frame;
            DecodeResult d = DecodeFrame(damaged, &frame);
            // The exact status depends on the byte hit: a changed start byte is a bad start, while
            // a length raised by the flip can leave the decoder waiting for more. Only completion
            // is ruled out.
            EXPECT_NE(d.status, DecodeStatus::kComplete) << "byte " << i << " bit " << bit;
        }
    }
}

// The size counts the data after the status byte, so kStatus gives 4 although its acknowledgement
// has a 5-byte payload. 0 means a known command that returns no data, and -1 an unknown one.
TEST(PrinterProtocol, KnowsTheAckSizeOfEachCommand) {
    static const struct {
        uint8_t command;
        int size;
    } cases[] = {
        {kOpen, 1},       {kProbe, 0},  {kStatus, 4}, {kReadSettings, 36}, {kWriteSettings, 0},
        {kTestBuzzer, 0}, {kResetA, 0}, {kResetB, 0}, {kConfirm, 0},       {kConfigure, 0},
        {0x00, -1},       {0x0B, -1},   {0x85, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AckDataSize(c.command), c.size) << int(c.command);
        // Ties the two functions together: a command added to one but not the other fails here
        // once it has a row in the table.
        EXPECT_EQ(IsKnownCommand(c.command), c.size >= 0) << int(c.command);
    }
}
