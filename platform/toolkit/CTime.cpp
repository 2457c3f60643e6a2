/*
 * Builds the current time from the platform clock's calendar seconds.
 */
#include "platform/toolkit/CTime.h"

#include "platform/platform.h"

CTime CTime::GetCurrentTime() { return CTime(platform::CalendarSeconds()); }
