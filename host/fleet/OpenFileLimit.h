// How many children the many-printers mode can hold at once: each running
// child keeps three pipe ends open in this process (its input, output and
// error), and a system's default limit of open files can be lower than what
// the mode's largest --jobs needs. Past the limit a child would not start
// ("Too many open files") and its printer would be reported failed for a
// reason that is none of its own.
#pragma once

namespace larkspur {

struct ChildrenAtOnce {
    int fit = 0;     // how many run at once: `wanted`, or fewer when the limit is too low even when raised
    long limit = 0;  // the limit of open files now in force (0 where there is none to speak of)
};

// Raises this process's soft limit of open files towards its hard limit as
// far as `wanted` children need, and answers how many fit (at least one).
// The Windows form has no such limit and answers `wanted`.
ChildrenAtOnce FitChildrenAtOnce(int wanted);

}  // namespace larkspur
