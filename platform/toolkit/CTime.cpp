// CTime: the calendar time from the platform's one clock; both forms.
#include "platform/toolkit/CTime.h"

#include "platform/platform.h"

CTime CTime::GetCurrentTime() { return CTime(platform::CalendarSeconds()); }
