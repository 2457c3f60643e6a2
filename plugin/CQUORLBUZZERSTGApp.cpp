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
    // With the controller still here, ExitInstance never ran: the process is
    // ending with the module loaded, and ExitInstance's rules are followed
    // only as far as that is safe now.
    // - Windows: the process ended without FreeLibrary. The entry point's
    //   detach came with lpReserved set (processEnding): the other threads
    //   were stopped where they stood, with whatever locks they held (the
    //   heap's among them), the modules this one uses may have been detached
    //   first, and the loader's lock is held. Nothing is done at all, not
    //   even freeing memory: the end of the process takes it all.
    // - Elsewhere: the host called exit() without unloading the module, and
    //   the static destructors run in the reverse order of their making, so
    //   the engine's and the window layer's (made later, at the engine's
    //   first open and at the first window) have run already. The controller
    //   and what only this module holds are released; the engine is not
    //   closed and the page windows are not destroyed (both would call into
    //   what has ended), and the engine module is not unloaded.
    if (viewCtrl != nullptr && !platformModuleState.processEnding) {
        viewCtrl->LetGoAtProcessEnd();
        delete viewCtrl;
        viewCtrl = nullptr;
    }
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
