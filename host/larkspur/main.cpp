// larkspur: the utility program that loads the buzzer settings plug-in and
// lets a person use its page in a terminal, or runs a script of actions.
#include <cstdio>
#include <string>
#include <vector>

#include "host/larkspur/LarkspurOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    larkspur::OptionsResult parsed = larkspur::ParseOptions(arguments);
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Help) {
        std::fputs(larkspur::HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Error) {
        std::fprintf(stderr, "larkspur: %s\nTry 'larkspur --help' for the options.\n", parsed.error.c_str());
        return larkspur::kExitUsage;
    }
    std::fprintf(stderr, "larkspur: not ready yet\n");
    return larkspur::kExitStartFailed;
}
