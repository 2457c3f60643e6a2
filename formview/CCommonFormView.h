// CCommonFormView: the base of every plug-in page that lives in the host's
// container window. It links the page to its view controller (and through it to
// the HostContext and the host's main window), loads the page's texts from the
// language files (falling back to English, or closing the host when there is no
// file at all), keeps the page filling its parent, embeds the engine
// communication block that runs printer traffic on a worker thread, and offers
// the printer-port helpers a page needs after the printer restarts.
//
// Ownership: the controller creates the page; once its window exists, the
// window owns the page (PostNcDestroy deletes it, as the toolkit's views do).
// A page that is deleted while its controller still lists it clears its own
// entry in the controller's page list, so the controller never calls into a
// deleted page (the host may destroy its container before finalising).
//
// Threads: everything runs on the thread that created the page window (the
// host's user-interface thread), except ReconnectPrinterPort,
// WaitForPrinterRestart and WaitPrinterReady, which run on the worker thread of
// a "Set" while the user-interface thread waits in the host's progress dialog
// and the host's printer lock is held for the worker. The static helpers may be
// called from any thread.
#pragma once

#include <cstdint>

#include "platform/toolkit.h"
#include "platform/win32.h"

#include "formview/CEngineCommCtrl.h"
#include "formview/CommTiming.h"
#include "formview/EngineTypes.h"
#include "formview/HostMessages.h"
#include "formview/IPageController.h"
#include "langres/CLangResInfoMgr.h"

struct HostContext;
class PrinterPort;

// Results of the page base's operations. Pages and the engine use 1 for
// success; the port helpers use 0 for an opened port.
namespace FormViewResult {
inline constexpr int32_t kOk = 1;
inline constexpr int32_t kPortOpened = 0;
inline constexpr int32_t kNoControllerReconnect = -24;
// The runner's codes for the same failures: no controller (-25), printer
// not ready (-64).
inline constexpr int32_t kNoController = EngineCommResult::kNoWindowOrThread;
inline constexpr int32_t kCommunicationError = -60;  // already shown to the user
inline constexpr int32_t kNotReady = EngineCommResult::kNotReady;
inline constexpr int32_t kNotBack = -66;
inline constexpr int32_t kPortUnusable = -68;
inline constexpr int32_t kNoTextShown = 2;  // ShowWarning with a null text
inline constexpr int32_t kNoSuchItem = -1;  // SelectComboItemByData
}  // namespace FormViewResult

class CCommonFormView : public CFormView {
public:
    CCommonFormView();
    ~CCommonFormView() override;

    CCommonFormView(const CCommonFormView&) = delete;
    CCommonFormView& operator=(const CCommonFormView&) = delete;

    // The hooks through which the controller drives a page, in slot order.
    virtual int32_t IsSettingChanged();                   // 1: base 0
    virtual bool CanLeave();                              // 2: base true
    virtual int32_t WriteSettings();                      // 3: base 1
    virtual int32_t SaveSettings();                       // 4: base 1
    virtual void LoadSettings();                          // 5: base nothing
    virtual int32_t ReadPrinterSettings();                // 6: base 1
    virtual int32_t GetVerifyTiming(CommTiming* timing);  // 7: null -> 0; else 1
    virtual int32_t GetMenuState();                       // 8: base 0
    virtual bool SkipDestroyAtFinalize();                 // 9: base false
    // 10-13: SetPluginData / GetPluginData on the host's PluginDataMgr.
    // Results are those of the data manager operations (0 or -1); -1 also when
    // the page has no controller or the host no data manager.
    virtual int32_t WritePluginDataOfType(uint32_t type, void* record, uint32_t size);    // 10
    virtual int32_t WriteOwnPluginData(void* record, uint32_t size);                      // 11
    virtual int32_t ReadPluginDataOfType(uint32_t type, void* buffer, uint32_t maxSize);  // 12
    virtual int32_t ReadOwnPluginData(void* buffer, uint32_t maxSize);                    // 13
    virtual int32_t GetRestartTiming(CommTiming* timing);                                 // 14: null -> 0; else 1
    virtual void CloseApplication();  // 15: posts WM_CLOSE to the main window

    // Loads "QUORL_APP" into appTexts, then the page's own texts.
    void OnInitialUpdate() override;

    // 2, 1 or -1, as SelectLangFile answered: kLangSelectedUser,
    // kLangSelectedFallback (only English) or kLangNotFound (no file at all).
    int32_t LoadPageTexts();

    // Worker thread. 0, -24, -60 (message shown) or -68.
    int32_t ReconnectPrinterPort(int32_t flag);
    // User-interface thread. 0 or the last Open result; 0 without touching the
    // port unless portFlagA is 1 and portFlagB is 3.
    int32_t ReopenPrinterPort(int32_t flag);
    // Worker thread. 1, -25, -60, -64 or -66. callback may be null; it is called
    // with commCtrl as its context.
    int32_t WaitForPrinterRestart(EngineProgressCallback callback);
    // Worker thread. 1 once the printer reports a ready state, -64 when the
    // status query fails or 60 s pass on the tick count.
    int32_t WaitPrinterReady();

    // A warning box (caption kUtilityName, warning icon, OK) owned by owner
    // (may be null). Answers the box's result, or 2 with nothing shown for a null
    // text. Blocks until answered; any thread.
    static int32_t ShowWarning(HWND owner, LPCWSTR text);
    // Clears the selection, then selects the first item whose data (as an
    // unsigned 32-bit value) equals value. Its index, or -1 with no selection.
    static int32_t SelectComboItemByData(CComboBox* combo, uint32_t value);

    // Marks an operation of the page on the user-interface thread that runs
    // the thread's messages before it returns: a "Set" under the host's
    // progress dialog, a question box. From inside those messages a host may
    // finalise the plug-in or destroy its container, while the worker and the
    // frames of this operation still use the page. While one is under way the
    // page outlives its window; when the outermost one ends, a page whose
    // window went is deleted and the controller finishes a finalisation that
    // had to wait for it (CFormViewCtrl::ContinueFinalize). Nothing may touch
    // the page after the outermost scope has ended.
    class BusyScope {
    public:
        explicit BusyScope(CCommonFormView& page);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CCommonFormView& page_;
    };
    // Whether a BusyScope of this page is under way.
    bool IsBusy() const { return busyDepth > 0; }

    // The controller's HostContext, or null before the controller created the
    // page's window.
    HostContext* GetHostContext() const;
    // The host's main window, or null.
    HWND GetMainWindow() const;

    // Fields, in this order (the controller and the worker reach them).
    CEngineCommCtrl commCtrl;
    CLangResInfoMgr pageTexts;            // "QUORLBUZZERSTG_DLL"
    IPageController* viewCtrl = nullptr;  // the controller (plugin/CFormViewCtrl)
    CLangResInfoMgr appTexts;             // "QUORL_APP"
    int32_t windowId = kHostPageWindowId;
    int32_t englishNoticeShown = 0;

protected:
    void OnSize(UINT type, int cx, int cy);
    // Takes the page out of its controller's list before the window deletes it.
    void PostNcDestroy() override;

    // The long-wait interface: kind 4 with "NX-W" or "Wi-Fi" in its name.
    bool IsLongWaitInterface() const;
    PrinterPort* GetPrinterPort() const;
    void* GetDeviceInfo() const;

    DECLARE_MESSAGE_MAP()

private:
    void LeaveController();

    int32_t busyDepth = 0;
    bool destroyedWhileBusy = false;
};
