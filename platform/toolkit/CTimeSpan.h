// CTimeSpan: a number of seconds between two CTime values.
#pragma once

#include <cstdint>

class CTimeSpan {
public:
    explicit CTimeSpan(int64_t seconds = 0) : m_span(seconds) {}
    int64_t GetTotalSeconds() const { return m_span; }

private:
    int64_t m_span;
};
