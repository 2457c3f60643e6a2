// CTime: calendar time in whole seconds.
#pragma once

#include <cstdint>

#include "platform/PlatformApi.h"
#include "platform/toolkit/CTimeSpan.h"

// Calendar time in whole seconds since 1970-01-01 UTC, on the platform clock.
class PLATFORM_API CTime {
public:
    CTime() = default;
    explicit CTime(int64_t time) : m_time(time) {}
    static CTime GetCurrentTime();
    int64_t GetTime() const { return m_time; }
    CTimeSpan operator-(const CTime& other) const { return CTimeSpan(m_time - other.m_time); }
    bool operator==(const CTime& other) const = default;

private:
    int64_t m_time = 0;
};
