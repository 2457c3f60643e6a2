// CCmdTarget: an object with a message map.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/toolkit/CObject.h"
#include "platform/toolkit/MessageMap.h"

class PLATFORM_API CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // Looks the message up in this object's map chain; TRUE when a handler ran.
    BOOL DispatchFromMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
