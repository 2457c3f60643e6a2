#include "host/session/SetOutcome.h"

#include "engine/EngineResult.h"
#include "formview/HostMessages.h"
#include "host/session/UtilityTexts.h"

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

// The page reports 80 and more while it reads the settings back.
constexpr int kReadBackStage = 80;

std::string WithDetail(UiText reason, const std::string& detail, std::initializer_list<std::string_view> values = {}) {
    const std::string text = Tr(reason, values);
    return detail.empty() ? text : Tr(UiText::kWhyDetail, {text, detail});
}

std::string ReasonOfExitCode(const SetReport& r) {
    const bool readingBack = r.lastStage >= kReadBackStage;
    switch (r.exitCode) {
        case kEngineRefused:
            return Tr(UiText::kWhyRefused);
        case kReadBackDiffers:
            return Tr(UiText::kWhyReadBackDifferent);
        case kNotBack:
            return r.functionsUsable ? WithDetail(UiText::kWhyDidNotComeBack, r.portProblem)
                                     : Tr(UiText::kWhyCannotProbe);
        case kCommunicationError:
            return WithDetail(UiText::kWhyReconnectFailed, r.portProblem);
        case kNotReady:
            if (readingBack) return Tr(UiText::kWhyReadBackTooLong);
            // The reconnect after the restart stopped at its preparation, so
            // the port stayed closed and the status could not be asked.
            if (r.resets > 0 && r.opens == 0) return WithDetail(UiText::kWhyReconnectFailed, r.portProblem);
            return WithDetail(UiText::kWhyNotReadyAfterRestart, r.portProblem);
        case kEngineCommFailed:
            return WithDetail(UiText::kWhyConnectionLost, r.portProblem);
        case kEngineTimeout:
            return WithDetail(UiText::kWhyNoAnswer, r.portProblem);
        case kEngineBadReply:
        case kEngineRejected:
            return Tr(UiText::kWhyGarbled);
        case kEngineBusy:
            return Tr(UiText::kWhyBusy);
        case kEnginePrinterFailed:
            return Tr(readingBack ? UiText::kWhyReadBackFailed : UiText::kWhyRefused);
        case kWorkerFailed:
            return Tr(UiText::kWhyWorker);
        case kNoDialogOrThread:
            return Tr(UiText::kWhyNoDialog);
        default:
            return Tr(UiText::kWhyCode, {std::to_string(r.exitCode)});
    }
}

}  // namespace

std::string ExplainFailedSet(const SetReport& r) {
    if (!r.ran) {
        // The plug-in found the printer not ready before it started.
        if (r.stateAsked && r.printerState == -1) return WithDetail(UiText::kWhyNoStatus, r.portProblem);
        if (r.stateAsked && !IsReadyState(r.printerState))
            return Tr(UiText::kWhyNotReady, {std::to_string(r.printerState)});
        return Tr(UiText::kWhyNoDialog);
    }
    if (!r.exitCodeKnown) return Tr(UiText::kWhyWorker);
    return ReasonOfExitCode(r);
}

}  // namespace larkspur
