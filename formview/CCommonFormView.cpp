// The page base's hooks and their base behaviour, its link to the controller,
// its texts, and the printer-port waits after a restart (the helpers that need
// no page are CCommonFormViewHelpers.cpp).
#include "formview/CCommonFormView.h"

#include <string>

#include "formview/CommStages.h"
#include "formview/HostMessages.h"
#include "formview/PrinterPort.h"
#include "langres/LangFile.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "plugin/HostContext.h"
#include "plugin/HostText.h"
#include "plugin/PluginData.h"
#include "resources/BuzzerPageIds.h"

namespace {

// The long-wait interfaces: wireless ones, whose printers take longer to come
// back and to answer.
constexpr int32_t kLongWaitInterfaceKind = 4;
// Matched as case-sensitive substrings, so "NX-W2" would count and "WI-FI" would not.
constexpr std::u16string_view kLongWaitNames[] = {u"NX-W", u"Wi-Fi"};

}  // namespace

BEGIN_MESSAGE_MAP(CCommonFormView, CFormView)
ON_WM_SIZE()
END_MESSAGE_MAP()

CCommonFormView::CCommonFormView() : CFormView(kBuzzerPageTemplateId) {}

// Covers a page deleted without passing through PostNcDestroy, such as one whose window was never
// created.
CCommonFormView::~CCommonFormView() { LeaveController(); }

// Runs twice for a page deleted by its window, from PostNcDestroy and again from the destructor,
// unless viewCtrl is cleared in between. ForgetPage therefore has to accept a page that has
// already left the list.
void CCommonFormView::LeaveController() {
    // The host may destroy the page's window (by destroying its container)
    // before it finalises the plug-in; the controller must not keep a pointer
    // to a deleted page.
    if (viewCtrl) viewCtrl->ForgetPage(this);
}

void CCommonFormView::PostNcDestroy() {
    LeaveController();
    if (busyDepth > 0) {
        // An operation further down this thread's stack (and perhaps its
        // worker) still uses the page; the outermost one deletes it.
        destroyedWhileBusy = true;
        return;
    }
    CFormView::PostNcDestroy();  // deletes this page
}

CCommonFormView::BusyScope::BusyScope(CCommonFormView& page) : page_(page) { ++page_.busyDepth; }

CCommonFormView::BusyScope::~BusyScope() {
    if (--page_.busyDepth > 0) return;
    IPageController* controller = page_.viewCtrl;
    if (page_.destroyedWhileBusy) delete &page_;
    if (controller) controller->ContinueFinalize();
}

// --- hooks with their base behaviour ----------------------------------------

int32_t CCommonFormView::IsSettingChanged() { return 0; }
bool CCommonFormView::CanLeave() { return true; }
// Success without any work, so a page that overrides nothing does not stop its caller with an
// error.
int32_t CCommonFormView::WriteSettings() { return FormViewResult::kOk; }
int32_t CCommonFormView::SaveSettings() { return FormViewResult::kOk; }
void CCommonFormView::LoadSettings() {}
int32_t CCommonFormView::ReadPrinterSettings() { return FormViewResult::kOk; }
int32_t CCommonFormView::GetMenuState() { return 0; }
bool CCommonFormView::SkipDestroyAtFinalize() { return false; }

int32_t CCommonFormView::GetVerifyTiming(CommTiming* timing) {
    if (!timing) return kTimingNoOutput;
    *timing = kDefaultVerifyTiming;
    // Only the first wait differs for the long-wait interfaces; the other fields keep their
    // default values.
    if (IsLongWaitInterface()) timing->initialWait = kLongWaitInitialWait;
    return kTimingFilled;
}

// WaitForPrinterRestart reads its timing through this hook, so an override changes the length of
// the wait and the progress steps with it.
int32_t CCommonFormView::GetRestartTiming(CommTiming* timing) {
    if (!timing) return kTimingNoOutput;
    *timing = kDefaultRestartTiming;
    if (IsLongWaitInterface()) timing->initialWait = kLongWaitInitialWait;
    return kTimingFilled;
}

int32_t CCommonFormView::WritePluginDataOfType(uint32_t type, void* record, uint32_t size) {
    HostContext* context = GetHostContext();
    return SetPluginData(context ? context->pluginDataMgr : nullptr, type, record, size);
}

int32_t CCommonFormView::WriteOwnPluginData(void* record, uint32_t size) {
    if (!viewCtrl) return -1;
    return WritePluginDataOfType(viewCtrl->GetPluginDataType(), record, size);
}

int32_t CCommonFormView::ReadPluginDataOfType(uint32_t type, void* buffer, uint32_t maxSize) {
    HostContext* context = GetHostContext();
    return GetPluginData(context ? context->pluginDataMgr : nullptr, type, buffer, maxSize);
}

int32_t CCommonFormView::ReadOwnPluginData(void* buffer, uint32_t maxSize) {
    if (!viewCtrl) return -1;
    return ReadPluginDataOfType(viewCtrl->GetPluginDataType(), buffer, maxSize);
}

void CCommonFormView::CloseApplication() {
    HWND mainWindow = GetMainWindow();
    // Posted rather than sent, so the caller finishes its work before the host handles the close.
    if (mainWindow) PostMessageW(mainWindow, WM_CLOSE, 0, 0);
}

// --- context ------------------------------------------------------------------

HostContext* CCommonFormView::GetHostContext() const { return viewCtrl ? viewCtrl->GetHostContext() : nullptr; }

HWND CCommonFormView::GetMainWindow() const {
    CWnd* mainWnd = viewCtrl ? viewCtrl->GetMainWnd() : nullptr;
    return mainWnd ? mainWnd->GetSafeHwnd() : nullptr;
}

PrinterPort* CCommonFormView::GetPrinterPort() const {
    HostContext* context = GetHostContext();
    return context ? context->printerPort : nullptr;
}

void* CCommonFormView::GetDeviceInfo() const {
    HostContext* context = GetHostContext();
    return context ? static_cast<void*>(context->deviceInfo) : nullptr;
}

// Both the kind and the name must match: kind 4 named "Wi-Fi" qualifies, while kind 3 with the
// same name, or kind 4 with an unrelated name, does not.
bool CCommonFormView::IsLongWaitInterface() const {
    const HostContext* context = GetHostContext();
    if (!context || context->interfaceKind != kLongWaitInterfaceKind) return false;
    const std::u16string name = ReadHostText(context, HostTextField::InterfaceName);
    for (std::u16string_view part : kLongWaitNames)
        if (name.find(part) != std::u16string::npos) return true;
    return false;
}

// --- initial update and texts ------------------------------------------------

void CCommonFormView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    const HostContext* context = GetHostContext();
    const std::u16string directory = ReadHostText(context, HostTextField::LanguageDir);
    const int32_t languageId = context ? static_cast<int32_t>(context->languageId) : 0;
    // A missing file is passed over silently here, because LoadPageTexts searches the same
    // directory next and reports it. This also has to run before that call, which may change the
    // host's language to English.
    if (appTexts.SelectLangFile(directory, languageId, kLanguageIdEnglish) >= 0) appTexts.LoadLangRes(kPageNameApp);
    LoadPageTexts();
}

int32_t CCommonFormView::LoadPageTexts() {
    HostContext* context = GetHostContext();
    const std::u16string directory = ReadHostText(context, HostTextField::LanguageDir);
    const int32_t languageId = context ? static_cast<int32_t>(context->languageId) : 0;
    const int32_t choice = pageTexts.SelectLangFile(directory, languageId, kLanguageIdEnglish);

    if (choice < 0) {  // kLangNotFound: neither file exists
        ShowWarning(nullptr, kTextNoLanguageFile);
        // The close is only posted, so this function still returns to its caller, with pageTexts
        // left unloaded.
        CloseApplication();
        return choice;
    }
    if (choice == kLangSelectedFallback) {
        const bool showNotice = englishNoticeShown == 0;
        // Set before the box opens: the box runs its own message loop, and a call arriving through
        // it must not show the notice again.
        if (showNotice) englishNoticeShown = 1;
        // Switch the host to English before the notice, so whoever reads the
        // context while the box is up already sees the language in use.
        if (context) {
            context->languageId = kLanguageIdEnglish;
            WriteHostText(context, HostTextField::LanguageCode, LangCodeText(kLanguageIdEnglish));
        }
        if (showNotice) ShowWarning(nullptr, kTextEnglishFallback);
    }
    pageTexts.LoadLangRes(kPageNameBuzzer);
    return choice;
}

// --- size -----------------------------------------------------------------------

void CCommonFormView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;

    RECT parentRect{};
    RECT ownRect{};
    ::GetClientRect(parent, &parentRect);
    ::GetClientRect(m_hWnd, &ownRect);
    const int parentWidth = parentRect.right - parentRect.left;
    const int parentHeight = parentRect.bottom - parentRect.top;
    const int ownWidth = ownRect.right - ownRect.left;
    const int ownHeight = ownRect.bottom - ownRect.top;
    // One larger dimension is enough for the page to take the parent's whole client size. A
    // 600x400 page in an 800x300 parent becomes 800x300, while in a 500x300 parent it stays
    // 600x400. The move may bring another WM_SIZE, but the nesting ends once the size no longer
    // changes.
    if (parentWidth > ownWidth || parentHeight > ownHeight)
        ::MoveWindow(m_hWnd, parentRect.left, parentRect.top, parentWidth, parentHeight, FALSE);
    else
        ::MoveWindow(m_hWnd, parentRect.left, parentRect.top, ownWidth, ownHeight, FALSE);
}

// --- printer port helpers ------------------------------------------------------

int32_t CCommonFormView::ReconnectPrinterPort(int32_t flag) {
    if (!viewCtrl) return FormViewResult::kNoControllerReconnect;
    PrinterPort* port = GetPrinterPort();
    if (!port) return FormViewResult::kPortUnusable;
    void* deviceInfo = GetDeviceInfo();
    // The order is close, resetA, resetB, open, confirm; a failing reset or confirm ends the
    // sequence at once, and only the open is retried.
    port->Close();
    // A port that says it is available but lacks a function member is as
    // unusable as one that says it is not.
    if (!port->available || !port->resetA || port->resetA(deviceInfo) != 0) return FormViewResult::kPortUnusable;
    if (!port->available || !port->resetB || port->resetB(deviceInfo) != 0) return FormViewResult::kPortUnusable;

    for (int attempt = 0; attempt < kReconnectOpenAttempts; ++attempt) {
        if (port->Open(flag) == 0) {
            if (!port->available || !port->confirm || port->confirm() != 0) return FormViewResult::kPortUnusable;
            return FormViewResult::kPortOpened;
        }
        // Also follows the tenth failure, so the error message appears after at least 5 seconds of
        // pauses.
        Sleep(kReconnectPauseMs);
    }

    const std::u16string text = LookupMessage(appTexts, kMsgIdCommError, kMsgTextCommError);
    // Blocks the worker until the user answers, so the run does not end and the printer lock stays
    // held meanwhile.
    ShowWarning(m_hWnd ? ::GetParent(m_hWnd) : nullptr, text.c_str());
    return FormViewResult::kCommunicationError;
}

int32_t CCommonFormView::ReopenPrinterPort(int32_t flag) {
    const HostContext* context = GetHostContext();
    // Only one kind of host connection needs the port reopened around engine
    // calls made on the user-interface thread.
    if (!context || context->portFlagA != 1 || context->portFlagB != 3) return FormViewResult::kPortOpened;
    PrinterPort* port = context->printerPort;
    if (!port) return FormViewResult::kPortOpened;
    port->Close();
    int32_t result = -1;
    // The tries follow each other without a pause, and the result of the last Open is what the
    // caller gets.
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        result = port->Open(flag);
        if (result == 0) break;
    }
    return result;
}

int32_t CCommonFormView::WaitForPrinterRestart(EngineProgressCallback callback) {
    if (!viewCtrl) return FormViewResult::kNoController;
    PrinterPort* port = GetPrinterPort();
    void* deviceInfo = GetDeviceInfo();
    if (port) port->Close();

    CommTiming timing;
    if (GetRestartTiming(&timing) == kTimingNoOutput) timing = kDefaultRestartTiming;

    const int32_t firstWaitSteps = timing.initialWait / static_cast<int32_t>(kRestartStepMs);
    if (firstWaitSteps > 0) {
        const double step = static_cast<double>(kProgressBandWidth) / firstWaitSteps;
        for (int32_t i = 0; i < firstWaitSteps; ++i) {
            if (callback) callback(static_cast<int32_t>(i * step + kProgressWritten), &commCtrl);
            Sleep(kRestartStepMs);
        }
    }

    if (timing.attempts <= 0) return FormViewResult::kNotBack;
    const double step = static_cast<double>(kProgressBandWidth) / timing.attempts;
    bool back = false;
    for (int32_t j = 0; j < timing.attempts; ++j) {
        if (port && port->available && port->probe && port->probe(deviceInfo) == 0) {
            back = true;
            break;
        }
        if (callback) callback(static_cast<int32_t>(j * step + kProgressPollBase), &commCtrl);
        Sleep(static_cast<DWORD>(timing.interval > 0 ? timing.interval : 0));
    }
    if (!back) return FormViewResult::kNotBack;

    // Only a communication error (already shown) ends the wait here; a port
    // that could not be prepared may still report a ready printer.
    const int32_t reconnect = ReconnectPrinterPort(1);
    if (reconnect == FormViewResult::kCommunicationError) return reconnect;
    return WaitPrinterReady();
}

int32_t CCommonFormView::WaitPrinterReady() {
    PrinterPort* port = GetPrinterPort();
    const DWORD start = GetTickCount();
    // The status is asked at least once, before the time limit is looked at.
    do {
        int32_t state = 0;
        // A failed query ends the wait at once; only a printer that answers with a state that is
        // not ready is asked again.
        if (!port || port->GetStatus(&state) != 0) return FormViewResult::kNotReady;
        if (IsReadyState(state)) return FormViewResult::kOk;
        Sleep(kReadyPollMs);
        // Unsigned difference: a wrap of the tick counter does no harm.
    } while (static_cast<DWORD>(GetTickCount() - start) < kReadyCeilingMs);
    return FormViewResult::kNotReady;
}
