// The child-process tests of both builds gather a child's lines the same way.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"

// Waits (real time, at most `seconds`) until `child` has ended, gathering its lines.
inline std::vector<std::string> LinesUntilEnded(larkspur::ChildProcess& child, int seconds) {
    std::vector<std::string> lines;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!child.Ended() && std::chrono::steady_clock::now() < until) {
        larkspur::WaitForChildren({&child}, 100);
        for (std::string& line : child.TakeLines()) lines.push_back(std::move(line));
    }
    for (std::string& line : child.TakeLines()) lines.push_back(std::move(line));
    return lines;
}
