// FaultHooks.h: the one-shot faults platform.h's hooks arm, as the functions
// they fail see them. Not for use outside platform/.
#pragma once

#include "platform/win32.h"

namespace platform::detail {

enum class Fault { CreateThread, ResumeThread, GetExitCodeThread, CreateEvent };

// Whether the fault is armed; disarms it. Lock not needed.
bool TakeFault(Fault fault);
// What the failed ResumeThread answers.
DWORD FailedResumeAnswer();

}  // namespace platform::detail
