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

// What the two hooks fill in for every interface but the long-wait one, and
// what a wait falls back on when its hook gives nothing.
inline constexpr CommTiming kDefaultVerifyTiming{1000, 30, 1000};
inline constexpr CommTiming kDefaultRestartTiming{5000, 10, 2000};
// The first wait of both timings on the long-wait interface.
inline constexpr int32_t kLongWaitInitialWait = 15000;

// Results of the two timing hooks.
inline constexpr int32_t kTimingFilled = 1;
inline constexpr int32_t kTimingNoOutput = 0;  // null CommTiming: nothing written
