// The clock of platform.h on the system's own: the tick count and the
// calendar time are the ones every other program reads.
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {

uint64_t NowTickMs() { return GetTickCount64(); }

int64_t CalendarSeconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100-nanosecond ticks since 1601-01-01; 11644473600 seconds lie between
    // that day and 1970-01-01.
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600;
}

}  // namespace platform
