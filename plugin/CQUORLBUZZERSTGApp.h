// CQUORLBUZZERSTGApp: the plug-in module's application object. Exactly one
// exists, a static object of the module, constructed when the host loads the
// module. The module loader runs InitInstance right after loading (it creates
// the view controller) and ExitInstance at the last FreeLibrary (it destroys
// the controller). Every export finds the controller through the module's
// current application object (AfxGetApp), checked with a run-time down-cast.
//
// The application object owns the controller. It is used on the host's
// user-interface thread, the thread that loads and unloads the module.
#pragma once

#include "platform/toolkit.h"

class CBUZZERSTGViewCtrl;

class CQUORLBUZZERSTGApp : public CWinApp {
public:
    CQUORLBUZZERSTGApp();
    ~CQUORLBUZZERSTGApp() override;

    // Creates the controller; always succeeds (a controller that could not be
    // made leaves viewCtrl null, and the exports answer "no controller").
    BOOL InitInstance() override;
    // Destroys the controller (which closes the engine and removes the pages).
    int ExitInstance() override;

    CBUZZERSTGViewCtrl* viewCtrl = nullptr;
};

// The controller of this module, or null (no application object of this
// class, or no controller).
CBUZZERSTGViewCtrl* FindViewCtrl();
