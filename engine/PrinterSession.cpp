// Feeding a client's bytes to the simulator frame by frame and gathering its
// replies.
#include "engine/PrinterSession.h"

using namespace PrinterProtocol;

PrinterSession::PrinterSession(PrinterSimulator& simulator) : printer(simulator), epoch(simulator.Epoch()) {}

// Bytes gather in `pending`, and `at` marks how far they are used up. Every result but kIncomplete
// consumes at least one byte, so the loop ends.
PrinterSession::State PrinterSession::Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>* replies) {
    if (state == State::kDropped) return state;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < pending.size()) {
        Frame frame;
        DecodeResult d = DecodeFrame(std::span<const uint8_t>(pending).subspan(at), &frame);
        // What stays behind is the start of one frame, at most 255 bytes, and is decoded again
        // from its first byte on the next call.
        if (d.status == DecodeStatus::kIncomplete) break;
        if (d.status == DecodeStatus::kBadStart || d.status == DecodeStatus::kBadLength) {
            at += d.consumed;  // resynchronise on the next start byte
            continue;
        }
        at += d.consumed;
        if (d.status == DecodeStatus::kBadChecksum) {
            // EncodeReply sets the reply flag itself, so it is masked off the received code first.
            std::vector<uint8_t> nak =
                EncodeReply(static_cast<uint8_t>(frame.code & ~kReplyFlag), frame.sequence, kNakBadFrame);
            replies->insert(replies->end(), nak.begin(), nak.end());
            continue;
        }
        PrinterSimulator::Answer answer = printer.Handle(epoch, frame);
        replies->insert(replies->end(), answer.reply.begin(), answer.reply.end());
        // Frames queued behind the one that dropped the connection are discarded unanswered, and
        // later calls return at once.
        if (answer.connection == PrinterSimulator::Connection::kDrop) {
            state = State::kDropped;
            pending.clear();
            return state;
        }
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    return state;
}
