// CommTiming: how long a page waits for the printer, filled by the page base's
// two timing hooks (GetVerifyTiming, GetRestartTiming). A plain value; any
// thread may hold one.
#pragma once

#include <cstdint>

struct CommTiming {
    int32_t initialWait = 0;  // milliseconds before the first attempt
    int32_t attempts = 0;     // how many attempts
    int32_t interval = 0;     // milliseconds between attempts
};

// Results of the two timing hooks.
inline constexpr int32_t kTimingFilled = 1;
inline constexpr int32_t kTimingNoOutput = 0;  // null CommTiming: nothing written
