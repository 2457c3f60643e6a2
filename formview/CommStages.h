// CommStages: what the progress values of a "Set" mean, and the steps of the
// waits after the printer's restart, beside the timings of CommTiming.h.
//
// The page reports its own progress, in bands:
//   0 to 39    the settings are being written
//   40 to 49   the printer took them and restarts (the first wait, in steps
//              of kRestartStepMs)
//   50 to 79   the page asks whether the printer is back (50 to 59, one value
//              per attempt), then reconnects and waits for it to be ready
//              (no value of its own)
//   80 to 99   the settings are read back (one value per failed read)
//   100        the end, after success and failure alike
// The page, the hosts' progress displays and the reasons of a failed "Set"
// read the bands from here, so a stage is named the same everywhere.
//
// Values; any thread.
#pragma once

#include <cstdint>

// --- the progress values the page reports -----------------------------------
inline constexpr int32_t kProgressWritten = 40;    // the write answered: the restart wait begins
inline constexpr int32_t kProgressPollBase = 50;   // the first "is it back?" attempt
inline constexpr int32_t kProgressBandWidth = 10;  // the first wait and the polling each spread over this
inline constexpr int32_t kProgressReadBack = 80;   // the read-back begins
inline constexpr int32_t kProgressDone = 100;      // the run ended, whatever its outcome

// The stage a progress value belongs to.
enum class SetStage { kWriting, kRestarting, kPolling, kReadingBack, kFinishing };

constexpr SetStage StageOfProgress(int32_t percent) {
    if (percent >= kProgressDone) return SetStage::kFinishing;
    if (percent >= kProgressReadBack) return SetStage::kReadingBack;
    if (percent >= kProgressPollBase) return SetStage::kPolling;
    if (percent >= kProgressWritten) return SetStage::kRestarting;
    return SetStage::kWriting;
}

// --- the steps of the waits after a restart ---------------------------------
inline constexpr uint32_t kRestartStepMs = 500;     // one step of the first wait
inline constexpr uint32_t kReconnectPauseMs = 500;  // after a failed open while reconnecting
inline constexpr int kReconnectOpenAttempts = 10;
inline constexpr int kReopenAttempts = 10;
inline constexpr uint32_t kReadyPollMs = 200;       // between status queries while not ready
inline constexpr uint32_t kReadyCeilingMs = 60000;  // the longest the page waits for ready
