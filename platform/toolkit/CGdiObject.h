// CGdiObject: a drawing object (a brush here) that the toolkit object owns.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CObject.h"
#include "platform/win32.h"

class PLATFORM_API CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;  // deletes the object only when one exists

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;
};
