// larkspur: the utility program that loads the buzzer settings plug-in and
// lets a person use its page in a terminal, or runs a script of actions read
// from standard input (--script). See --help.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "host/fleet/ManyPrinters.h"
#include "host/script/ScriptRunner.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/LarkspurSession.h"
#include "host/terminal/TerminalFrontEnd.h"

namespace {

int RunScript(const larkspur::LarkspurOptions& options) {
    larkspur::LarkspurSession session(options);
    larkspur::ScriptRunner runner(session, stdout);
    runner.Install();
    if (HostResult started = session.Start(); !started) {
        // Shut down while the runner, which answers any last box, still exists.
        (void)session.Shutdown();
        std::fprintf(stderr, "larkspur: %s\n", started.Message().c_str());
        return larkspur::kExitStartFailed;
    }
    int status = runner.Run(std::cin);
    if (HostResult saved = session.Shutdown(); !saved) {
        std::fprintf(stderr, "larkspur: the settings could not be saved in %s: %s; they are lost\n",
                     session.DataPath().c_str(), session.SaveFailureReason(saved).c_str());
        return larkspur::kExitNotSaved;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    larkspur::OptionsResult parsed = larkspur::ParseOptions(arguments);
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Help) {
        std::fputs(larkspur::HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Version) {
        std::fputs(larkspur::VersionText().c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Error) {
        std::fprintf(stderr, "larkspur: %s\nTry 'larkspur --help' for the options.\n", parsed.error.c_str());
        return larkspur::kExitUsage;
    }
    if (parsed.options.printer == larkspur::PrinterKind::Tcp && parsed.options.clock == larkspur::ClockKind::Virtual) {
        std::fprintf(stderr,
                     "larkspur: note: the virtual clock does not reach a printer in another process; its restart "
                     "after a write runs in real time there\n");
    }
    try {
        if (parsed.options.mode == larkspur::RunMode::Printers)
            return larkspur::RunManyPrinters(parsed.options, larkspur::OwnProgramPath(), stdout, stderr);
        if (parsed.options.mode == larkspur::RunMode::Script) return RunScript(parsed.options);
        return larkspur::RunTerminalFrontEnd(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkspur: stopped by an unexpected failure: %s\n", e.what());
        return larkspur::kExitStartFailed;
    }
}
