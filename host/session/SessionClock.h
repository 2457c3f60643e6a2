// SessionClock: the clock a session's waits run on (--clock). On Linux the
// platform layer serves every wait of the plug-in and the engine, and its
// virtual clock makes each of them end at once (SessionClock.cpp). On Windows
// the plug-in waits on the system's own clock (win/SessionClock.cpp): the
// Windows host puts the loaded modules' time imports on a virtual clock of its
// own once the session has started (host/winhost/VirtualClock.h).
//
// Threads: before the session starts, on its thread.
#pragma once

#include "host/session/LarkspurOptions.h"

namespace larkspur {

// Puts the process on the clock `kind` names. False when this system has no
// such clock (the waits then run in real time).
bool SelectClock(ClockKind kind);

}  // namespace larkspur
