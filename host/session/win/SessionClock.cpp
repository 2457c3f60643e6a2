// The Windows form of SessionClock (the Linux form is ../SessionClock.cpp):
// the system's clock, which every module of the process reads directly; the
// virtual one is the Windows host's, put on the modules once they are loaded
// (host/winhost/VirtualClock.h).
#include "host/session/SessionClock.h"

namespace larkspur {

bool SelectClock(ClockKind kind) { return kind == ClockKind::Real; }

}  // namespace larkspur
