// The Windows form of SessionClock (the Linux form is ../SessionClock.cpp): the
// system's clock, which every module of the process reads directly; there is no
// virtual one to choose.
#include "host/session/SessionClock.h"

namespace larkspur {

bool SelectClock(ClockKind kind) { return kind == ClockKind::Real; }

}  // namespace larkspur
