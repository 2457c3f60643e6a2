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
