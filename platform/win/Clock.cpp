// Windows form; the Linux form is Clock.cpp.
//
// The clock of platform.h on the system's own: the tick count and the
// calendar time are the ones every other program reads.
#include <ctime>

#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {

uint64_t NowTickMs() { return GetTickCount64(); }

// The C runtime's calendar clock, which is also what a program's time()
// reads.
int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace platform
