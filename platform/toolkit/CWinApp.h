// CWinApp: the application object, one per binary (program or module), and
// AfxGetApp.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/platform.h"
#include "platform/toolkit/CCmdTarget.h"
#include "platform/win32.h"

class CWnd;

// One per binary. Constructing it makes it the binary's current application;
// the module loader runs InitInstance at attach and ExitInstance at detach.
class PLATFORM_API CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr, platform::ModuleState* moduleState = &platformModuleState);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

private:
    platform::ModuleState* m_moduleState;
};

// The current application of the binary whose code calls it (never the
// host's when called from a module).
inline CWinApp* AfxGetApp(platform::ModuleState* moduleState = &platformModuleState) {
    return static_cast<CWinApp*>(moduleState->currentApp);
}
