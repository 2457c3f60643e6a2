// PrinterSession: one connection to a PrinterSimulator, at the byte level. The
// TCP server of printer-sim and the host's in-process port both feed it the
// bytes a client sent and pass on the bytes it answers, so the simulator is
// reached through the same protocol either way.
//
// Bytes that are not a frame are skipped up to the next start byte; a frame
// with a bad checksum is answered with kNakBadFrame; a frame cut short waits
// for the rest. Once the printer has dropped the connection (after a write, or
// because it restarted) the session stays dropped.
//
// Not thread-safe: one connection is used by one thread at a time. The
// simulator behind it is thread-safe and may be shared.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/PrinterSimulator.h"

class PrinterSession {
public:
    enum class State { kOpen, kDropped };

    explicit PrinterSession(PrinterSimulator& printer);
    PrinterSession(const PrinterSession&) = delete;
    PrinterSession& operator=(const PrinterSession&) = delete;

    // Handles the frames completed by `bytes` and appends the replies to
    // *replies. Answers kDropped when the printer has closed the connection;
    // replies appended before that are still to be delivered.
    State Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>* replies);
    State CurrentState() const { return state; }

private:
    PrinterSimulator& printer;
    uint64_t epoch;
    State state = State::kOpen;
    std::vector<uint8_t> pending;
};
