// The open-file limit beside the mode's children (OpenFileLimit.h). The
// Linux form reads and raises RLIMIT_NOFILE; Windows has no such limit on a
// process's handles, only the system's.
#include "host/fleet/OpenFileLimit.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#endif

namespace larkspur {

#ifdef _WIN32

ChildrenAtOnce FitChildrenAtOnce(int wanted) { return {wanted < 1 ? 1 : wanted, 0}; }

#else

namespace {

// Pipe ends a running child keeps here, and the three more a child holds
// for a moment while it starts (the child's own ends, closed after the
// start).
constexpr long kPerChild = 3;
constexpr long kStarting = 3;
// For what else the mode opens while children run: the list, the document,
// the report and its temporary file, the language file.
constexpr long kSpare = 16;

long OpenNow() {
    long count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
        return count - 1;  // the directory's own
    }
    return 3;
}

}  // namespace

ChildrenAtOnce FitChildrenAtOnce(int wanted) {
    wanted = std::max(wanted, 1);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return {wanted, 0};
    const long open = OpenNow();
    const long needed = open + kSpare + kStarting + kPerChild * wanted;
    if (files.rlim_cur != RLIM_INFINITY && static_cast<long>(files.rlim_cur) < needed) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY
                              ? static_cast<rlim_t>(needed)
                              : std::min<rlim_t>(files.rlim_max, static_cast<rlim_t>(needed));
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY) return {wanted, 0};
    const long limit = static_cast<long>(files.rlim_cur);
    const long room = (limit - open - kSpare - kStarting) / kPerChild;
    return {static_cast<int>(std::clamp<long>(room, 1, wanted)), limit};
}

#endif

}  // namespace larkspur
