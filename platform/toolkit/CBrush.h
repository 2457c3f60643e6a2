// CBrush: a solid brush, handed out as the colour of a control.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CGdiObject.h"
#include "platform/win32.h"

class PLATFORM_API CBrush : public CGdiObject {
public:
    CBrush() = default;  // empty: no drawing object yet
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};
