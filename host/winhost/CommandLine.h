// CommandLine: the program's arguments as the terminal utility's option
// parser reads them, UTF-8 text without the program's name, taken from the
// process's UTF-16 command line (so a file name in any script survives; the
// narrow arguments of the C runtime would pass through the ANSI code page).
//
// No state; any thread.
#pragma once

#include <string>
#include <vector>

namespace winhost {

std::vector<std::string> CommandLineArguments();

}  // namespace winhost
