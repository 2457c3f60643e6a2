// CObject: the root of the toolkit's classes, and the small macros class
// declarations of the toolkit use.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32.h"

// Marks message handlers and data-exchange functions, as in the toolkit's
// usual declarations.
#define afx_msg
#define AFXAPI

// Checked down-cast: null when the object is not of the class (run-time
// class information is C++'s own here).
#define DYNAMIC_DOWNCAST(class_name, object) (dynamic_cast<class_name*>(object))

class PLATFORM_API CObject {
public:
    CObject() = default;
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
