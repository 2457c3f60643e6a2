/*
 * Builds a scratch path unique to each running process, without creating the file.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/FuzzCheck.h"

std::string FuzzScratchFile(std::string_view target) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the path would begin at the root.
    std::string dir = (tmp && *tmp) ? tmp : "/tmp";
    return dir + "/bz-fuzz-" + std::string(target) + "-" + std::to_string(getpid());
}
