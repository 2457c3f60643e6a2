// FrameExchange: one request and its reply over a byte channel, the client half
// of PrinterProtocol. Used by the engine (over the host's printer port) and by
// the host's ports for their own requests (open, status, probe, resets).
//
// A FrameChannel is whatever carries the bytes; it is used by one thread at a
// time, and Exchange adds no locking of its own.
//
// Exchange never waits longer than its timeout (real time) and never reads past
// what the channel delivered. Whatever arrives that is not the awaited reply
// gives a failure: garbage, a bad checksum or a reply of the wrong code or
// length give kEngineBadReply at once; a reply to an earlier, abandoned request
// (another sequence number) is skipped; a frame cut short gives kEngineTimeout
// when the rest never comes, or kEngineCommFailed when the connection closes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/EngineResult.h"
#include "engine/PrinterProtocol.h"

class FrameChannel {
public:
    // kPortOk when all bytes went out, kPortClosed otherwise.
    virtual int32_t Send(const uint8_t* data, uint32_t length) = 0;
    // Waits up to timeoutMs for at least one byte. kPortOk with *received >= 1,
    // kPortTimeout when nothing came, kPortClosed when the peer has closed (after
    // every byte it sent has been delivered) or the channel is not open.
    virtual int32_t Receive(uint8_t* buffer, uint32_t capacity, uint32_t* received, uint32_t timeoutMs) = 0;
    // Discards bytes received but not yet read.
    virtual void Purge() = 0;

protected:
    ~FrameChannel() = default;
};

struct ExchangeResult {
    int32_t result = kEngineCommFailed;                            // kEngineSuccess for an ack of the right length
    PrinterProtocol::Status status = PrinterProtocol::kNakFailed;  // the printer's status, when a reply came
    std::vector<uint8_t> data;  // the reply's data (after the status byte), ack or nak
};

// Maps a printer's nak status to the engine's result (kEngineBadReply for
// kOtherResult, whose result is in its data).
int32_t ResultOfStatus(PrinterProtocol::Status status);
// The result a kOtherResult reply's data gives: the printer's code when it is
// four bytes holding a value above 1, else kEngineBadReply.
int32_t OtherResultOf(std::span<const uint8_t> data);

ExchangeResult Exchange(FrameChannel& channel, uint8_t command, uint8_t sequence, std::span<const uint8_t> payload,
                        uint32_t timeoutMs);
