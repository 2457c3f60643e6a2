// CFormViewCtrl: the view controller shared by the host's plug-ins, the one
// long-lived object of a plug-in. It holds what the host hands over at
// initialisation (the HostContext, the main window, the container window),
// the engine handle, the plug-in info values, the list of pages with the
// index of the active one, and the plug-in's common texts ("PLUGIN_COMMON").
// It creates the pages and their windows, shows, hides and focuses the active
// page when the host changes its menu state, routes the host's function codes
// and tears everything down. CBUZZERSTGViewCtrl derives from it. Its pages
// reach it through IPageController (formview/), whose five operations follow
// the destructor in the table of virtual operations, ahead of the numbered
// ones below, which keep their order.
//
// Ownership: the controller creates the page objects; once a page's window
// exists the window owns the page (destroying the window deletes it). A page
// that is deleted while the controller still lists it clears its own entry
// (ForgetPage), so every loop here skips null entries. The controller owns
// commonTexts and the list itself; the HostContext, the windows and what the
// context points to belong to the host.
//
// Threads: every operation runs on the host's user-interface thread, the
// thread that owns the main and container windows. The controller takes no
// lock. The worker of a "Set" reads hostContext and mainWnd through its page
// while the user-interface thread waits; nothing here changes them then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formview/EngineTypes.h"
#include "formview/IPageController.h"
#include "langres/CLangResInfoMgr.h"
#include "plugin/PluginData.h"

class CWnd;
class CCommonFormView;
class PrinterPort;
struct HostContext;

// The window style bit (besides WS_CHILD) that the container's style gets
// for the page windows.
inline constexpr uint32_t kPageWindowExtraStyle = 0x00000400;

class CFormViewCtrl : public IPageController {
public:
    CFormViewCtrl();
    // Finalises: removes the pages when still initialised. A derived
    // controller closes its engine in its own destructor, before this one
    // runs (its CloseEngine is no longer reached from here).
    ~CFormViewCtrl() override;  // 1

    CFormViewCtrl(const CFormViewCtrl&) = delete;
    CFormViewCtrl& operator=(const CFormViewCtrl&) = delete;

    // The host asks for its default record of `type`. Base: 1.
    virtual int32_t WriteDefaultPluginData(PluginDataType type);  // 2
    // Sets *answer to 0 when answer is not null; value is not used. 1.
    virtual int32_t GetDependPluginData(int32_t value, int32_t* answer);  // 3
    // Base: code 6 -> 1, any other -> -9995.
    virtual int32_t CallFunction(int32_t code, int32_t argument);  // 4
    // The last page's GetMenuState, 0 with no page.
    virtual int32_t CheckMenuState();  // 5
    // A nonzero result makes Initialize fail with it. Base: 0.
    virtual int32_t PreInitialize();  // 6
    // Runs after the active page has been shown. Base: nothing.
    virtual void OnPageShown();  // 7
    // Puts the plug-in's pages into `pages`. Base: nothing.
    virtual void CreatePages();  // 8
    // Clears bytes 4-31 and writes the signature and the three plug-in info
    // values; answers record, or null for a null record.
    virtual void* FillPluginDataHeader(void* record);  // 9
    // Clears bytes 16-31 and writes the signature, type, version and size;
    // answers record, or null for a null record.
    virtual void* FillPluginDataHeaderWith(void* record, PluginDataType type, uint32_t version,
                                           uint32_t size);  // 10
    // The plug-in's engine for the host's printer port: a handle, or 0 when
    // it cannot be opened. Base: no engine, 0.
    virtual EngineHandle OpenEngine(PrinterPort* port);  // 11
    // Closes the engine of *handle and sets it to 0; ignores a null pointer
    // and a handle of 0. Base: sets it to 0.
    virtual void CloseEngine(EngineHandle* handle);  // 12

    // 0; -3 when already initialised or hostContext is null (the stored
    // context is kept then); -4 when the engine cannot be opened; or the
    // nonzero result of PreInitialize. A first call that fails with -4 or a
    // PreInitialize result still stores the context, so that a later call can
    // continue.
    int32_t Initialize(HostContext* context, CWnd* mainWindow, CWnd* containerWindow);
    // Opens the engine for the host's FORMVIEWDLL_InitializeEngine when no
    // handle is held: 0 (opened or already open), -4 (no handle, also for a
    // null context). Does not store the context.
    int32_t InitializeEngine(HostContext* context);
    // 0; -2 before a successful Initialize. Closes the engine, destroys the
    // page windows and empties the list; the flags stay set. Called while a
    // page is busy (a "Set" runs, from the messages its progress dialog
    // handles), the list is emptied at once and the rest waits until that
    // page's operation has returned (ContinueFinalize): the worker and the
    // frames below the caller still use the engine and the page.
    int32_t Finalize();
    // The process is ending with the module loaded (no ExitInstance): forgets
    // the engine handle and the pages without calling into the engine or the
    // window layer, so that destroying the controller then touches nothing
    // but its own memory.
    void LetGoAtProcessEnd();
    // Closes the engine and destroys the pages of a Finalize that waited, once
    // no page of it is busy any more; nothing otherwise. A page calls it when
    // its outermost busy operation ends.
    void ContinueFinalize() override;
    // Menu-state type 1: 0 left, -5 the user chose to stay.
    int32_t LeavePage(CCommonFormView* page);
    // Menu-state type 2: 1 shown, 0 the page window has no parent.
    int32_t ShowPage(CCommonFormView* page);
    // Menu-state type 3: 1 focused, 0 never created or no parent.
    int32_t FocusPage(CCommonFormView* page);
    // The last page's ReadPrinterSettings, 1 with no page.
    int32_t ReadPrinterSettings();
    // Creates each page's window hidden in the container and runs its initial
    // update.
    void CreatePageWindows();

    // The page at activeIndex, or null (no page, index -1, a null entry, an
    // index outside the list).
    CCommonFormView* GetActivePage() const;
    // What a page reads of the controller (IPageController): hostContext,
    // mainWnd and pluginDataType; ForgetPage makes every entry that points to
    // the page null.
    HostContext* GetHostContext() const override { return hostContext; }
    CWnd* GetMainWnd() const override { return mainWnd; }
    uint32_t GetPluginDataType() const override { return pluginDataType; }
    void ForgetPage(const CCommonFormView* page) override;

    // Fields, in this order.
    CWnd* containerWnd = nullptr;
    CWnd* mainWnd = nullptr;
    std::vector<CCommonFormView*> pages;
    HostContext* hostContext = nullptr;
    uint32_t pluginDataType = PluginDataTypes::kBuzzerSettings;
    uint32_t pluginVersion = kPluginDataVersion;
    uint32_t pluginDataSize = 0;
    EngineHandle engineHandle = 0;
    int32_t activeIndex = -1;
    int32_t initialized = 0;
    int32_t pagesCreated = 0;
    CLangResInfoMgr commonTexts;  // "PLUGIN_COMMON"

protected:
    // Disables and hides the page's window.
    static void HidePage(CCommonFormView* page);

private:
    // The pages a Finalize took out of `pages` and has not destroyed yet.
    std::vector<CCommonFormView*> finalizingPages;
    bool finalizePending = false;
};
