// SetOutcome: what the host saw of one "Set" and, when it stored nothing,
// why, in plain words for the status line.
//
// The page's own message ("Failed to change settings.") is the plug-in's and
// says only that it failed. The host knows more: whether the worker ran at
// all, the state it answered when the plug-in asked whether the printer is
// ready, the worker's exit code (the engine's result or the page's), how far
// the progress got, what the port did meanwhile and what the port last found
// wrong with the connection. ExplainFailedSet turns that into one reason.
//
// Values; any thread (the texts are the process's, UtilityTexts.h).
#pragma once

#include <cstdint>
#include <string>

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

// The reason a "Set" that stored nothing failed, without a final full stop;
// in the process's language, with the port's own sentence (English, naming
// the printer) after a colon when it adds something.
std::string ExplainFailedSet(const SetReport& report);

}  // namespace larkspur
