// SetOutcome: what the host saw of one "Set" and, when it stored nothing,
// why, in plain words for the status line.
//
// The page's own message ("Failed to change settings.") is the plug-in's and
// says only that it failed. The host knows more: whether the worker ran at
// all, the state it answered when the plug-in asked whether the printer is
// ready, the worker's exit code (the engine's result or the page's), how far
// the progress got, what the port did meanwhile and what the port last found
// wrong with the connection. ReasonOfFailedSet turns that into one reason,
// ExplainFailedSet into its words.
//
// A printer that acknowledged the write and then could not be read back (it
// refused the read, failed it, or the connection was lost) may well hold the
// new settings: its reason says so, and not that the printer refused them.
//
// Values; any thread (the texts are the process's, UtilityTexts.h).
#pragma once

#include <cstdint>
#include <string>

#include "formview/CommStages.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

struct SetReport {
    bool stored = false;          // the data manager's record was written
    bool ran = false;             // the worker ran under the progress dialog
    bool exitCodeKnown = false;   // the worker's exit code could be read
    int32_t exitCode = 0;         // the worker's result
    bool stateAsked = false;      // the plug-in asked whether the printer is ready
    int32_t printerState = 0;     // what the host answered (-1: the query failed)
    int lastStage = -1;           // the last progress value below 100; -1 for none
    bool functionsUsable = true;  // the port's preparation and probe functions at the end
    uint32_t resets = 0;          // reconnect preparations (reset A) during the run
    uint32_t opens = 0;           // opens of the port during the run
    std::string portProblem;      // what the port last found wrong; empty for none
};

// Why a "Set" stored nothing: one of the reasons among the utility's texts,
// the value it names (a state, a code) and the port's own sentence (English,
// naming the printer) when it adds something.
struct SetFailure {
    UiText why = UiText::kWhyNoDialog;
    std::string value;   // {1} of `why`, when it has one
    std::string detail;  // after a colon; empty for none
};

SetFailure ReasonOfFailedSet(const SetReport& report);
// The reason in the process's language, without a final full stop.
std::string Describe(const SetFailure& failure);
inline std::string ExplainFailedSet(const SetReport& report) { return Describe(ReasonOfFailedSet(report)); }

}  // namespace larkspur
