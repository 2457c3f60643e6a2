// IPageController: what a page asks of the view controller that created its
// window, and nothing more: the HostContext and main window the host handed
// over, the plug-in's own data type, and a way to leave the controller's page
// list, and a call when a page's last busy operation has returned, so that a
// Finalize that came meanwhile can finish. The page base is written against this, so formview/ needs nothing of
// the controller that implements it (plugin/CFormViewCtrl).
//
// Threads: the three answers are read on the user-interface thread and by the
// worker of a "Set" while the user-interface thread waits; the controller
// does not change them then. ForgetPage runs on the user-interface thread.
#pragma once

#include <cstdint>

class CCommonFormView;
class CWnd;
struct HostContext;

// The destructor comes first, so that in a controller's table of virtual
// operations it keeps the first place, ahead of these five and of the
// controller's own.
class IPageController {
protected:
    // A page never deletes its controller.
    virtual ~IPageController() = default;

public:
    // The HostContext of the host's initialisation, or null before it.
    virtual HostContext* GetHostContext() const = 0;
    // The host's main window, or null.
    virtual CWnd* GetMainWnd() const = 0;
    // The type under which the page stores its own record in the host's data
    // manager.
    virtual uint32_t GetPluginDataType() const = 0;
    // Called by a page that is being deleted: the controller must no longer
    // reach it. Safe with a page the controller does not list.
    virtual void ForgetPage(const CCommonFormView* page) = 0;
    // Called on the user-interface thread when the outermost busy operation
    // of a page has returned (the page may have been deleted just before):
    // whatever a Finalize left waiting for it is done now.
    virtual void ContinueFinalize() = 0;
};
