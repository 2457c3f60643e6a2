// CDC: a device context, as a control-colour handler receives it.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CObject.h"
#include "platform/win32.h"

class PLATFORM_API CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;  // an attached device context stays with whoever made it

    BOOL Attach(HDC hDC);
    HDC Detach();
    COLORREF SetTextColor(COLORREF color);

    HDC m_hDC = nullptr;
};
