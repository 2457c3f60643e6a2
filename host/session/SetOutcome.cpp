// What the host saw of one Set and, when nothing was stored, the reason, as a typed value for the faces.
#include "host/session/SetOutcome.h"

#include "engine/EngineResult.h"
#include "formview/HostMessages.h"

namespace larkspur {

namespace {

// The page's own results of "Set" (besides the engine's): the host's printer
// reconnect failed after the restart (the plug-in showed its communication
// error), not ready (before the run, after the restart, or reading back for
// more than a minute), read back other settings, not back after the restart;
// the worker could not run, or no progress dialog or thread.
constexpr int32_t kCommunicationError = -60;
constexpr int32_t kNotReady = -64;
constexpr int32_t kReadBackDiffers = -65;
constexpr int32_t kNotBack = -66;
constexpr int32_t kWorkerFailed = -24;
constexpr int32_t kNoDialogOrThread = -25;

SetFailure Because(UiText why, std::string detail = {}) { return SetFailure{why, {}, std::move(detail)}; }

SetFailure ReasonOfExitCode(const SetReport& r) {
    // The page reads back only after the printer acknowledged the write and
    // came back from its restart.
    const bool readingBack = r.lastStage >= 0 && StageOfProgress(r.lastStage) == SetStage::kReadingBack;
    switch (r.exitCode) {
        case kEngineRefused:
            return Because(readingBack ? UiText::kWhyTookThenUnreadable : UiText::kWhyRefused);
        case kReadBackDiffers:
            return Because(UiText::kWhyReadBackDifferent);
        case kNotBack:
            return r.functionsUsable ? Because(UiText::kWhyDidNotComeBack, r.portProblem)
                                     : Because(UiText::kWhyCannotProbe);
        case kCommunicationError:
            return Because(UiText::kWhyReconnectFailed, r.portProblem);
        case kNotReady:
            if (readingBack) return Because(UiText::kWhyReadBackTooLong);
            // The reconnect after the restart stopped at its preparation, so
            // the port stayed closed and the status could not be asked.
            if (r.resets > 0 && r.opens == 0) return Because(UiText::kWhyReconnectFailed, r.portProblem);
            return Because(UiText::kWhyNotReadyAfterRestart, r.portProblem);
        case kEngineCommFailed:
            return readingBack ? Because(UiText::kWhyTookThenLost) : Because(UiText::kWhyConnectionLost, r.portProblem);
        case kEngineTimeout:
            return readingBack ? Because(UiText::kWhyTookThenLost) : Because(UiText::kWhyNoAnswer, r.portProblem);
        case kEngineBadReply:
        case kEngineRejected:
            return Because(readingBack ? UiText::kWhyTookThenUnreadable : UiText::kWhyGarbled);
        case kEngineBusy:
            return Because(readingBack ? UiText::kWhyTookThenUnreadable : UiText::kWhyBusy);
        case kEnginePrinterFailed:
            return Because(readingBack ? UiText::kWhyTookThenUnreadable : UiText::kWhyRefused);
        case kWorkerFailed:
            return Because(UiText::kWhyWorker);
        case kNoDialogOrThread:
            return Because(UiText::kWhyNoDialog);
        default:
            return SetFailure{UiText::kWhyCode, std::to_string(r.exitCode), {}};
    }
}

}  // namespace

SetFailure ReasonOfFailedSet(const SetReport& r) {
    if (!r.ran) {
        // The plug-in found the printer not ready before it started.
        if (r.stateAsked && r.printerState == -1) return Because(UiText::kWhyNoStatus, r.portProblem);
        if (r.stateAsked && !IsReadyState(r.printerState))
            return SetFailure{UiText::kWhyNotReady, std::to_string(r.printerState), {}};
        return Because(UiText::kWhyNoDialog);
    }
    if (!r.exitCodeKnown) return Because(UiText::kWhyWorker);
    return ReasonOfExitCode(r);
}

std::string Describe(const SetFailure& failure) {
    const std::string text = Tr(failure.why, {failure.value});
    return failure.detail.empty() ? text : Tr(UiText::kWhyDetail, {text, failure.detail});
}

}  // namespace larkspur
