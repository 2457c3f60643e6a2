// CWinApp: a module's application object and its module state; both forms.
#include "platform/toolkit/CWinApp.h"

CWinApp::CWinApp(LPCWSTR lpszAppName, platform::ModuleState* moduleState)
    : m_pszAppName(lpszAppName), m_moduleState(moduleState) {
    m_hInstance = moduleState->module;
    moduleState->currentApp = this;
}

CWinApp::~CWinApp() {
    // Another application constructed later may hold the slot, and its entry must stay.
    if (m_moduleState->currentApp == this) m_moduleState->currentApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }
