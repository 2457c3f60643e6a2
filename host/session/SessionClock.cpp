// The Linux form of SessionClock (the Windows form is win/SessionClock.cpp).
#include "host/session/SessionClock.h"

#include "platform/platform.h"

namespace larkspur {

bool SelectClock(ClockKind kind) {
    if (kind == ClockKind::Virtual) {
        platform::UseVirtualClock();
    } else {
        platform::UseRealClock();
    }
    return true;
}

}  // namespace larkspur
