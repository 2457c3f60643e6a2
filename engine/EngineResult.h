// Results of the engine's operations and of the byte transport beneath them.
// Shared by the engine module, the printer simulator and the host's printer
// ports (which speak the same protocol for their own requests).
//
// 1 is success everywhere the plug-in looks; every failure is a distinct
// negative code so a person reading a result knows what went wrong. -60 is left
// out on purpose: the plug-in treats it as "communication error already shown".
// A result above 1 is the printer's own code, passed on unchanged (a
// kOtherResult reply, PrinterProtocol.h); the plug-in takes it as a failure.
#pragma once

#include <cstdint>

inline constexpr int32_t kEngineSuccess = 1;
inline constexpr int32_t kEngineNoSuchHandle = -101;   // handle 0, closed or never issued
inline constexpr int32_t kEngineCommFailed = -102;     // port not open, send failed, or connection dropped
inline constexpr int32_t kEngineTimeout = -103;        // no whole reply within the engine's timeout
inline constexpr int32_t kEngineBadReply = -104;       // garbage, bad checksum, wrong length or wrong reply code
inline constexpr int32_t kEngineRefused = -105;        // the printer refused (write, test or open refused)
inline constexpr int32_t kEngineBusy = -106;           // the printer is not ready yet
inline constexpr int32_t kEngineRejected = -107;       // the printer did not understand the request
inline constexpr int32_t kEnginePrinterFailed = -108;  // the printer tried and failed (e.g. a read)
inline constexpr int32_t kEngineBadArgument = -109;    // null block
inline constexpr int32_t kEngineInternalError = -110;  // out of memory or another unexpected failure

// Results of the printer port's transport slots (0..7) and of FrameChannel.
inline constexpr int32_t kPortOk = 0;
inline constexpr int32_t kPortTimeout = 1;  // Receive: nothing arrived in time
inline constexpr int32_t kPortClosed = -1;  // not open, dropped by the peer, or an I/O error

// How long the engine waits for a whole reply. The wait is in real time: it
// bounds a wait for bytes from another process, which no virtual clock governs.
inline constexpr uint32_t kEngineReplyTimeoutMs = 1500;
