// The controller's initialisation and finalisation, page windows, menu-state
// steps and function codes.
#include "plugin/CFormViewCtrl.h"

#include <cstring>

#include "formview/CCommonFormView.h"
#include "formview/HostMessages.h"
#include "langres/LangMessages.h"
#include "platform/toolkit.h"
#include "plugin/HostContext.h"
#include "plugin/HostText.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"

namespace {

void StoreWord(void* record, size_t offset, uint32_t value) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

}  // namespace

CFormViewCtrl::CFormViewCtrl() = default;

CFormViewCtrl::~CFormViewCtrl() {
    // Finalize only acts when still initialised; the engine it closes again
    // was closed by the derived controller's destructor (a handle of 0 is
    // ignored).
    Finalize();
}

int32_t CFormViewCtrl::WriteDefaultPluginData(PluginDataType type) { return PluginResult::kPageOk; }

int32_t CFormViewCtrl::GetDependPluginData(int32_t value, int32_t* answer) {
    // This plug-in depends on no other plug-in's data.
    if (answer != nullptr) *answer = 0;
    return PluginResult::kPageOk;
}

int32_t CFormViewCtrl::CallFunction(int32_t code, int32_t argument) {
    return code == FunctionCode::kNoAction6 ? PluginResult::kPageOk : PluginResult::kUnknownFunction;
}

int32_t CFormViewCtrl::CheckMenuState() {
    int32_t result = 0;
    for (size_t i = 0; i < pages.size(); ++i)
        if (CCommonFormView* page = pages[i]) result = page->GetMenuState();
    return result;
}

int32_t CFormViewCtrl::PreInitialize() { return PluginResult::kOk; }

void CFormViewCtrl::OnPageShown() {}

void CFormViewCtrl::CreatePages() {}

EngineHandle CFormViewCtrl::OpenEngine(PrinterPort* port) { return 0; }

void CFormViewCtrl::CloseEngine(EngineHandle* handle) {
    if (handle != nullptr) *handle = 0;
}

void* CFormViewCtrl::FillPluginDataHeader(void* record) {
    if (record == nullptr) return nullptr;
    std::memset(static_cast<uint8_t*>(record) + 4, 0, kPluginDataHeaderSize - 4);
    StoreWord(record, offsetof(PluginDataHeader, signature), kPluginDataSignature);
    StoreWord(record, offsetof(PluginDataHeader, dataType), pluginDataType);
    StoreWord(record, offsetof(PluginDataHeader, version), pluginVersion);
    StoreWord(record, offsetof(PluginDataHeader, dataSize), pluginDataSize);
    return record;
}

void* CFormViewCtrl::FillPluginDataHeaderWith(void* record, PluginDataType type, uint32_t version, uint32_t size) {
    if (record == nullptr) return nullptr;
    std::memset(static_cast<uint8_t*>(record) + offsetof(PluginDataHeader, reserved), 0,
                sizeof(PluginDataHeader::reserved));
    StoreWord(record, offsetof(PluginDataHeader, signature), kPluginDataSignature);
    StoreWord(record, offsetof(PluginDataHeader, dataType), type);
    StoreWord(record, offsetof(PluginDataHeader, version), version);
    StoreWord(record, offsetof(PluginDataHeader, dataSize), size);
    return record;
}

int32_t CFormViewCtrl::Initialize(HostContext* context, CWnd* mainWindow, CWnd* containerWindow) {
    // A null context would crash the first data-manager access, and replacing
    // the context of an initialised controller would leave the page working
    // with another one than the controller; both are refused and the stored
    // context kept. A first call that fails further on still keeps its
    // context, so that a later call can continue.
    if (context == nullptr || initialized != 0) return PluginResult::kAlreadyDone;
    hostContext = context;

    const int32_t pre = PreInitialize();
    if (pre != PluginResult::kOk) return pre;

    containerWnd = containerWindow;
    mainWnd = mainWindow;

    if (engineHandle == 0) {
        engineHandle = OpenEngine(hostContext->printerPort);
        if (engineHandle == 0) return PluginResult::kNoEngine;
    }

    CreatePages();
    CreatePageWindows();
    activeIndex = 0;
    initialized = 1;

    // Without a language file the built-in English texts serve; the result
    // is not needed.
    commonTexts.SelectLangFile(ReadHostText(hostContext, HostTextField::LanguageDir),
                               static_cast<int32_t>(hostContext->languageId), kLanguageIdEnglish);
    commonTexts.LoadLangRes(kPageNameCommon);
    return PluginResult::kOk;
}

int32_t CFormViewCtrl::InitializeEngine(HostContext* context) {
    if (engineHandle != 0) return PluginResult::kOk;
    if (context == nullptr) return PluginResult::kNoEngine;
    engineHandle = OpenEngine(context->printerPort);
    return engineHandle != 0 ? PluginResult::kOk : PluginResult::kNoEngine;
}

void CFormViewCtrl::CreatePageWindows() {
    DWORD style = WS_CHILD | kPageWindowExtraStyle;
    RECT rect{0, 0, 0, 0};
    if (containerWnd != nullptr) {
        style |= containerWnd->GetStyle();
        containerWnd->GetClientRect(&rect);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        CCommonFormView* page = pages[i];
        if (page == nullptr) continue;
        page->viewCtrl = this;
        page->commCtrl.engineHandle = engineHandle;
        // A page whose window cannot be made stays in the list, hidden and
        // initialised; every window operation on it then fails harmlessly.
        page->Create(nullptr, nullptr, style, rect, containerWnd, static_cast<UINT>(page->windowId), nullptr);
        page->ShowWindow(SW_HIDE);
        page->OnInitialUpdate();
        pagesCreated = 1;
    }
}

int32_t CFormViewCtrl::Finalize() {
    if (initialized == 0) return PluginResult::kNotInitialized;
    // The host sees a finalised controller from here on, even when the pages
    // have to stay until a run under way has ended.
    for (CCommonFormView* page : pages)
        if (page != nullptr) finalizingPages.push_back(page);
    pages.clear();
    finalizePending = true;
    ContinueFinalize();
    return PluginResult::kOk;
}

void CFormViewCtrl::LetGoAtProcessEnd() {
    engineHandle = 0;
    pages.clear();
    finalizingPages.clear();
    finalizePending = false;
}

void CFormViewCtrl::ContinueFinalize() {
    if (!finalizePending) return;
    // A host may finalise from inside a page's run (its UWM_RUN_PROGRESS
    // handler, or any message its progress dialog dispatches, the worker's
    // own progress report included). Waiting for the worker there could
    // deadlock (the worker may be blocked in the very send being handled),
    // and even after the wait the page's frames further down would go on
    // using the page. So the engine stays open and the page stands until
    // the run has returned, and the page calls again then.
    for (CCommonFormView* page : finalizingPages)
        if (page != nullptr && page->IsBusy()) return;
    finalizePending = false;
    CloseEngine(&engineHandle);
    while (!finalizingPages.empty()) {
        CCommonFormView* page = finalizingPages.front();
        if (page != nullptr) {
            if (page->SkipDestroyAtFinalize()) {
                // The page lives on beyond this list, possibly beyond the
                // controller: it must not reach back into it when it goes.
                page->viewCtrl = nullptr;
            } else if (page->GetSafeHwnd() != nullptr && ::IsWindow(page->GetSafeHwnd())) {
                // The window owns the page: destroying it deletes the page,
                // which clears its entry in this list.
                page->DestroyWindow();
            } else {
                // Its window was never made, so nothing else will delete it.
                delete page;
            }
        }
        finalizingPages.erase(finalizingPages.begin());
    }
}

void CFormViewCtrl::HidePage(CCommonFormView* page) {
    page->EnableWindow(FALSE);
    page->ShowWindow(SW_HIDE);
}

int32_t CFormViewCtrl::LeavePage(CCommonFormView* page) {
    if (page == nullptr) return PluginResult::kNotFound;
    // Storing sends the host its settings-saved message and the question is a
    // message box: the host may finalise from inside either, and the page
    // must stand until the leave is done.
    CCommonFormView::BusyScope busy(*page);

    bool everyPageLets = true;
    for (size_t i = 0; i < pages.size(); ++i)
        if (CCommonFormView* p = pages[i])
            if (!p->CanLeave()) everyPageLets = false;

    if (everyPageLets) {
        bool changed = false;
        for (size_t i = 0; i < pages.size() && !changed; ++i)
            if (CCommonFormView* p = pages[i]) changed = p->IsSettingChanged() != 0;
        if (changed) page->SaveSettings();  // its result does not decide whether the page is left
        HidePage(page);
        return PluginResult::kOk;
    }

    std::u16string question;
    commonTexts.JoinMessages(question);
    const int answer = ::MessageBoxW(page->GetSafeHwnd(), question.c_str(), kUtilityName, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        HidePage(page);
        return PluginResult::kOk;
    }
    return PluginResult::kUserStays;
}

int32_t CFormViewCtrl::ShowPage(CCommonFormView* page) {
    if (page == nullptr) return 0;
    if (pagesCreated == 0) page->OnInitialUpdate();
    CWnd* parent = page->GetParent();
    if (parent == nullptr) return 0;
    RECT client{0, 0, 0, 0};
    parent->GetClientRect(&client);
    page->MoveWindow(client, TRUE);
    page->EnableWindow(TRUE);
    page->ShowWindow(SW_SHOW);
    page->SetActiveWindow();
    page->SetFocus();
    OnPageShown();
    pagesCreated = 1;
    return PluginResult::kPageOk;
}

int32_t CFormViewCtrl::FocusPage(CCommonFormView* page) {
    if (page == nullptr || pagesCreated == 0 || page->GetParent() == nullptr) return 0;
    page->SetFocus();
    return PluginResult::kPageOk;
}

int32_t CFormViewCtrl::ReadPrinterSettings() {
    int32_t result = PluginResult::kPageOk;
    for (size_t i = 0; i < pages.size(); ++i)
        if (CCommonFormView* page = pages[i]) result = page->ReadPrinterSettings();
    return result;
}

CCommonFormView* CFormViewCtrl::GetActivePage() const {
    if (pages.empty() || activeIndex < 0 || static_cast<size_t>(activeIndex) >= pages.size()) return nullptr;
    return pages[static_cast<size_t>(activeIndex)];
}

void CFormViewCtrl::ForgetPage(const CCommonFormView* page) {
    if (page == nullptr) return;
    for (CCommonFormView*& entry : pages)
        if (entry == page) entry = nullptr;
    for (CCommonFormView*& entry : finalizingPages)
        if (entry == page) entry = nullptr;
}
