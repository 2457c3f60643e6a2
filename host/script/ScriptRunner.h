// ScriptRunner: the scripted mode. Reads actions from a stream, one a line
// (ScriptCommand.h), carries each out through the session and writes one
// result line per action; message boxes ("message: CAPTION: TEXT") and
// progress values ("progress: N") are written as they happen, before the
// result line of the action that caused them. A bad line writes
// "error: ..." and the run goes on; so does a line longer than
// kMaxScriptLineBytes ("error: line N is longer than ...; it is skipped").
// Every output line is one record: line breaks, zero bytes and other control
// characters in what it quotes are written as escapes (EscapeControls).
//
// Result lines:
//   menu N: RESULT                 call CODE ARG: RESULT
//   read-printer-settings: RESULT  click ID: done
//   printer: KEY = VALUE (one per setting, in the document's key names),
//   then read-printer: shown, not stored | read-printer: failed: ...
//   select ID DATA: item INDEX "TEXT"
//   set: stored | set: not stored: REASON  (whether the data manager was
//                                  written; why not, in plain words)
//   record: 128 hexadecimal digits | record: none
//   window: ... (one per window, see FormatTreeLine), then tree: N windows
//   export FILE: RESULT            import FILE: RESULT
//   printer SETTING: done          answer ANSWER: for the next message box
//   data-file FILE: saved          (the data is kept in FILE from now on)
//   error: the settings could not be saved in FILE: REASON
//                                  (after the command that changed them; once
//                                  per change, until a save works)
//   closed: ...                    (the plug-in closed the utility; the run ends)
//
// Threads: Run on the session's thread. The message-box handler it installs
// runs on the platform's presenter thread while the caller of MessageBoxW
// waits; output is serialised by a lock.
#pragma once

#include <cstdio>
#include <deque>
#include <istream>
#include <mutex>
#include <string>

#include "host/script/ScriptCommand.h"
#include "host/session/LarkspurSession.h"
#include "host/session/UtilityCommands.h"

namespace larkspur {

// The end of the first line of a run whose printer cannot be reached at the
// start ("error: WHY" and this), so that a reader of the lines can tell WHY.
inline constexpr const char* kUnreachableAtStartTail =
    "; the stored settings are shown, and set and Play try the printer again";

class ScriptRunner {
public:
    ScriptRunner(LarkspurSession& session, std::FILE* out);

    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Installs the message-box handler and the progress listener; call before
    // the session starts, so the boxes of the start-up are written too.
    void Install();
    // Runs every line; answers the exit status (0, or 1 when the plug-in
    // closed the utility).
    int Run(std::istream& in);

private:
    // Carries out one command and writes its result lines.
    void Execute(const ScriptCommand& command);
    void Emit(const std::string& line);
    void EmitFailure(const HostResult& failure);

    // One per verb that acts.
    void RunMenu(const ScriptCommand& command);
    void RunCall(const ScriptCommand& command);
    void RunReadPrinterSettings(const ScriptCommand& command);
    void RunReadPrinter(const ScriptCommand& command);
    void RunClick(const ScriptCommand& command);
    void RunSelect(const ScriptCommand& command);
    void RunSet(const ScriptCommand& command);
    void RunRecord(const ScriptCommand& command);
    void RunTree(const ScriptCommand& command);
    void RunExport(const ScriptCommand& command);
    void RunImport(const ScriptCommand& command);
    void RunDataFile(const ScriptCommand& command);
    void RunPrinter(const ScriptCommand& command);
    void RunAnswer(const ScriptCommand& command);
    void RunHelp(const ScriptCommand& command);
    void RunClock(const ScriptCommand& command);
    int AnswerBox(const MessageBoxRecorder::Box& box);

    LarkspurSession& session;
    UtilityCommands commands;
    std::FILE* out;
    std::mutex outputMutex;
    std::mutex answersMutex;
    std::deque<int> answers;
};

}  // namespace larkspur
