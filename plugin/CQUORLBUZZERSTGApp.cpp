// The module's one application object, which makes the controller at load
// and destroys it at the last unload.
#include "plugin/CQUORLBUZZERSTGApp.h"

#include <new>

#include "buzzer/EngineApi.h"
#include "plugin/CBUZZERSTGViewCtrl.h"

// The module's one application object, constructed when the module is loaded.
static CQUORLBUZZERSTGApp theApp;

CQUORLBUZZERSTGApp::CQUORLBUZZERSTGApp() : CWinApp(u"QUORLBUZZERSTG") {}

CQUORLBUZZERSTGApp::~CQUORLBUZZERSTGApp() {
    // A host that never let ExitInstance run (the module was torn down without
    // its detach hook) still must not leak the controller.
    delete viewCtrl;
    viewCtrl = nullptr;
}

BOOL CQUORLBUZZERSTGApp::InitInstance() {
    CWinApp::InitInstance();
    try {
        viewCtrl = new CBUZZERSTGViewCtrl();
    } catch (...) {
        viewCtrl = nullptr;
    }
    return TRUE;
}

int CQUORLBUZZERSTGApp::ExitInstance() {
    CWinApp::ExitInstance();
    CBUZZERSTGViewCtrl* ctrl = viewCtrl;
    viewCtrl = nullptr;
    try {
        delete ctrl;
    } catch (...) {
        // Destructors do not throw here; the module is going away regardless.
    }
    // The controller has closed the engine for the last time.
    EngineApi::Unload();
    return 0;
}

CBUZZERSTGViewCtrl* FindViewCtrl() {
    auto* app = DYNAMIC_DOWNCAST(CQUORLBUZZERSTGApp, AfxGetApp());
    return app != nullptr ? app->viewCtrl : nullptr;
}
