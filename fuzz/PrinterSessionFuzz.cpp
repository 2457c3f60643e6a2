// The printer's half of the protocol (engine/PrinterSession.h over a
// PrinterSimulator) fed arbitrary client bytes in chunks. The first input
// bytes may configure the simulated printer's faults and timings with one
// of its own settings.
//
// Checked: the printer answers only with whole, well-formed reply frames
// (reply flag set, a status byte, a good checksum), each echoing the
// sequence of a request it was sent; it answers no more frames than it was
// sent; a frame with a bad checksum gets kNakBadFrame; once dropped the
// session stays dropped and says nothing more; and the same bytes fed at
// once or in any chunks give the same answers; what the printer remembers
// stays bounded.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PrinterProtocol.h"
#include "engine/PrinterSession.h"
#include "engine/PrinterSimulator.h"
#include "fuzz/FuzzCheck.h"
#include "platform/platform.h"

using namespace PrinterProtocol;

namespace {

const char* const kSettings[] = {
    "",
    "write=refuse",
    "read-fail=2",
    "readback=differ",
    "readback=differ-tail",
    "restart=never",
    "open-fail=1",
    "status=1",
    "status=fail",
    "reset-a=fail",
    "confirm=fail",
    "restart-ms=0",
    "ready-ms=0",
    "available=0",
    "test=refuse",
};

struct Sent {
    size_t frames = 0;  // complete frames (good or bad checksum)
    std::vector<uint8_t> sequences;
    std::vector<bool> badChecksum;
};

// The frames a printer reads from the bytes, by the same resynchronising
// rule: not a frame up to the next start byte is skipped.
Sent FramesIn(const std::vector<uint8_t>& bytes) {
    Sent s;
    size_t at = 0;
    while (at < bytes.size()) {
        Frame f;
        const DecodeResult d = DecodeFrame(std::span<const uint8_t>(bytes).subspan(at), &f);
        if (d.status == DecodeStatus::kIncomplete) break;
        FUZZ_CHECK(d.consumed > 0, "the decoder always moves on");
        at += d.consumed;
        if (d.status == DecodeStatus::kComplete || d.status == DecodeStatus::kBadChecksum) {
            ++s.frames;
            s.sequences.push_back(f.sequence);
            s.badChecksum.push_back(d.status == DecodeStatus::kBadChecksum);
        }
    }
    return s;
}

struct Run {
    std::vector<uint8_t> replies;
    bool dropped = false;
};

Run Feed(const std::string& setting, const std::vector<std::vector<uint8_t>>& chunks) {
    PrinterSimulator printer;
    printer.Configure(setting);
    PrinterSession session(printer);
    Run run;
    for (const auto& chunk : chunks) {
        const size_t before = run.replies.size();
        const PrinterSession::State state = session.Feed(chunk, &run.replies);
        if (run.dropped) {
            FUZZ_CHECK(state == PrinterSession::State::kDropped, "a dropped session stays dropped");
            FUZZ_CHECK(run.replies.size() == before, "a dropped session answers nothing");
        }
        if (state == PrinterSession::State::kDropped) run.dropped = true;
        FUZZ_CHECK(session.CurrentState() == state, "the state Feed answers is the session's");
    }
    FUZZ_CHECK(printer.SoundedPatterns().size() <= PrinterSimulator::kRememberedTests,
               "the printer remembers a bounded number of tests");
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool clock = (platform::UseVirtualClock(), true);
    (void)clock;
    FuzzBytes in(data, size);
    const std::string setting = kSettings[in.Byte() % (sizeof kSettings / sizeof kSettings[0])];
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<uint8_t> all;
    while (!in.Empty()) {
        std::vector<uint8_t> chunk = in.Take((in.Byte() % 80) + 1);
        if (chunk.empty()) break;
        all.insert(all.end(), chunk.begin(), chunk.end());
        chunks.push_back(std::move(chunk));
    }

    const Run chunked = Feed(setting, chunks);
    const Run whole = Feed(setting, {all});
    FUZZ_CHECK(chunked.replies == whole.replies && chunked.dropped == whole.dropped,
               "the same bytes in any chunks give the same answers");

    const Sent sent = FramesIn(all);
    size_t at = 0, replies = 0;
    while (at < chunked.replies.size()) {
        Frame reply;
        const DecodeResult d = DecodeFrame(std::span<const uint8_t>(chunked.replies).subspan(at), &reply);
        FUZZ_CHECK(d.status == DecodeStatus::kComplete, "the printer answers whole, well-formed frames only");
        at += d.consumed;
        FUZZ_CHECK((reply.code & kReplyFlag) != 0, "an answer is a reply");
        FUZZ_CHECK(!reply.payload.empty() && reply.payload[0] <= kLastStatus, "a reply starts with a status");
        FUZZ_CHECK(replies < sent.sequences.size() && reply.sequence == sent.sequences[replies],
                   "replies come in request order, each with its request's sequence");
        if (sent.badChecksum[replies])
            FUZZ_CHECK(reply.payload[0] == kNakBadFrame, "a frame with a bad checksum gets kNakBadFrame");
        ++replies;
    }
    FUZZ_CHECK(replies <= sent.frames, "no more replies than frames sent");
    if (!chunked.dropped) FUZZ_CHECK(replies == sent.frames, "a printer that keeps the connection answers every frame");
    return 0;
}
