// The toolkit classes of toolkit.h on the system's user32 and gdi32.
//
// A CWnd receives its window's messages through AfxWndProc, which the window
// gets either at creation (CWnd::Create hooks the thread's window creation
// with a CBT hook, so the object sees the window's very first message) or by
// subclassing (SubclassWindow, DDX_Control). The window's previous procedure
// is kept and handles whatever the message map does not. Which object stands
// for which window is kept in the handle map (WindowMap.h).
//
// A form view is a modeless child dialog made from the dialog resource of the
// module that constructed the view, with the style its creator asks for.
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win/WindowMap.h"
#include "platform/win32.h"

namespace {

// The window class of CWnd::Create without a class name.
constexpr const char16_t* kToolkitWindowClass = u"PlatformToolkitWindow";

// The messages being handled on this thread, innermost last (for Default()).
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local std::vector<CurrentMessage> tlsMessages;

CWnd* MakeWrapper(HWND hwnd) {
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hwnd;
    return wrapper;
}

bool EqualsIgnoreAsciiCase(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// The module whose resources and classes the toolkit library itself uses.
HINSTANCE ToolkitInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ToolkitInstance), &module);
    return module;
}

// Registered once per process; the class is global so that any module's
// CreateWindowExW finds it whatever instance it names.
bool RegisterToolkitClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.hInstance = ToolkitInstance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kToolkitWindowClass;
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// The form view's dialog procedure: the view's message map runs first
// (AfxWndProc subclasses the dialog at creation); what reaches here gets the
// dialog manager's defaults. The focus stays where it is when the view is
// made, as it does for any other child window.
INT_PTR CALLBACK FormViewDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

// Private access for the creation hook below.
struct CWndAccess {
    static void Hook(CWnd* w, HWND hwnd) {
        if (!platform::win::AttachObject(hwnd, w)) return;
        w->m_hWnd = hwnd;
        w->m_pfnSuper =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    }
};

namespace {

// While a CWnd makes its window, a CBT hook on the thread gives the object
// the first window the thread creates, before that window's first message.
// Creations nest (a window may make children while it is being created).
thread_local CWnd* tlsCreating = nullptr;
thread_local HHOOK tlsCreationHook = nullptr;
thread_local int tlsCreationDepth = 0;

LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && tlsCreating) {
        CWnd* w = tlsCreating;
        tlsCreating = nullptr;
        CWndAccess::Hook(w, reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class CreationScope {
public:
    explicit CreationScope(CWnd* creating) : outer_(tlsCreating) {
        if (tlsCreationDepth++ == 0)
            tlsCreationHook = SetWindowsHookExW(WH_CBT, &CreationHookProc, nullptr, GetCurrentThreadId());
        tlsCreating = creating;
    }
    ~CreationScope() {
        tlsCreating = outer_;
        if (--tlsCreationDepth == 0 && tlsCreationHook) {
            UnhookWindowsHookEx(tlsCreationHook);
            tlsCreationHook = nullptr;
        }
    }
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

private:
    CWnd* outer_;
};

}  // namespace

// --- CObject, CCmdTarget --------------------------------------------------------

CObject::~CObject() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::DispatchFromMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message) continue;
            if (message == WM_COMMAND && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
            LRESULT r = 0;
            if (e->pfn(this, wParam, lParam, &r)) {
                if (result) *result = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// --- CWinApp ------------------------------------------------------------------------

CWinApp::CWinApp(LPCWSTR lpszAppName, platform::ModuleState* moduleState)
    : m_pszAppName(lpszAppName), m_moduleState(moduleState) {
    m_hInstance = moduleState->module;
    moduleState->currentApp = this;
}

CWinApp::~CWinApp() {
    if (m_moduleState->currentApp == this) m_moduleState->currentApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

// --- drawing objects ---------------------------------------------------------------

CGdiObject::~CGdiObject() {
    if (m_hObject) ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (m_hObject) return FALSE;
    return Attach(::CreateSolidBrush(color));
}

CDC::~CDC() = default;

BOOL CDC::Attach(HDC hDC) {
    if (!hDC) return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

// --- CWnd -----------------------------------------------------------------------------

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() {
    HWND h = m_hWnd;
    if (!h || platform::win::AttachedObject(h) != this) return;
    // The object goes first: its window must not call back into it, and
    // must not outlive it either.
    Detach();
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) ::DestroyWindow(h);
}

CWnd* CWnd::FromHandle(HWND hWnd) { return platform::win::ObjectOrWrapper(hWnd, &MakeWrapper); }

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return platform::win::AttachedObject(hWnd); }

BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd || !hWndNew) return FALSE;
    if (!platform::win::AttachObject(hWndNew, this)) return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (!h) return nullptr;
    if (platform::win::AttachedObject(h) == this) {
        if (m_pfnSuper && ::IsWindow(h)) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        platform::win::DetachObject(h, this);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    m_pfnSuper = old == &AfxWndProc ? nullptr : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND child = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return child ? SubclassWindow(child) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
    // Create makes child windows, as the toolkit's Create always has.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    if (!lpszClassName && !RegisterToolkitClass()) return FALSE;
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // A top-level window has no child id; its menu slot stays empty.
    HMENU menu = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    HWND h;
    {
        CreationScope scope(this);
        h = CreateWindowExW(dwExStyle, lpszClassName ? lpszClassName : kToolkitWindowClass, lpszWindowName, dwStyle,
                            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                            lpszClassName ? nullptr : ToolkitInstance(), lpParam);
    }
    return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }

void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (!lpRect) return;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd) {
    if (!::IsWindow(m_hWnd)) return FALSE;
    DWORD style = GetStyle();
    DWORD updated = (style & ~dwRemove) | dwAdd;
    if (updated == style) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(updated));
    return TRUE;
}

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(std::u16string& rString) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    rString = std::move(text);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetWindowTextW(::GetDlgItem(m_hWnd, nID), lpszString); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Posting to a null window would post to the thread; an unbound object
    // has nowhere to post.
    if (!m_hWnd) return FALSE;
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

void CWnd::Invalidate(BOOL bErase) {
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return DispatchFromMap(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, &result);
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return ReflectCtlColor(message, wParam, lParam, pResult);
    return DispatchFromMap(message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND child = reinterpret_cast<HWND>(lParam);
    UINT kind = message - WM_CTLCOLORMSGBOX;
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(wParam));
    // The control answers for itself first; a null brush leaves it to us.
    CWnd* control = FromHandlePermanent(child);
    if (control && control != this) {
        LRESULT brush = 0;
        if (control->DispatchFromMap(kReflectedCtlColor, 0, 0, reinterpret_cast<WPARAM>(&dc), kind, &brush) && brush) {
            *pResult = brush;
            dc.Detach();
            return TRUE;
        }
    }
    toolkit_detail::CtlColorArgs args{&dc, FromHandle(child), kind};
    LRESULT brush = 0;
    BOOL handled = DispatchFromMap(WM_CTLCOLOR, 0, 0, wParam, reinterpret_cast<LPARAM>(&args), &brush) && brush;
    dc.Detach();
    if (handled) *pResult = brush;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (tlsMessages.empty()) return 0;
    const CurrentMessage& m = tlsMessages.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

void CWnd::OnSize(UINT, int, int) { Default(); }

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    tlsMessages.push_back(CurrentMessage{hWnd, message, wParam, lParam});
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // A handler's exception must not unwind through the system's
        // dispatcher.
        result = 0;
    }
    tlsMessages.pop_back();
    if (message == WM_NCDESTROY) {
        // The window's last message: unbind, then let the object decide its
        // own fate (a view deletes itself).
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return result;
}

// --- data exchange ---------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) const {
    if (!m_pDlgWnd || !m_pDlgWnd->m_hWnd) return nullptr;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (!pDX || rControl.m_hWnd) return;
    HWND child = pDX->PrepareCtrl(nIDC);
    if (child) rControl.SubclassWindow(child);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (!pDX) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    bool first = true;
    while (h) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE));
        if (!first && (style & WS_GROUP)) break;
        first = false;
        char16_t cls[16] = {};
        ::GetClassNameW(h, cls, 16);
        DWORD type = style & BS_TYPEMASK;
        bool radio = EqualsIgnoreAsciiCase(cls, u"Button") && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        if (radio) {
            if (pDX->m_bSaveAndValidate) {
                if (value == -1 && ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    }
}

// --- CFormView ---------------------------------------------------------------------------

namespace {

// The header of a dialog resource. windres writes the extended form for
// DIALOGEX; the classic form is read too.
struct DialogHeaderEx {
    WORD dlgVer;
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
};
static_assert(sizeof(DialogHeaderEx) == 16);

// The style word of a dialog resource, wherever its form keeps it.
DWORD* DialogStyleWord(std::vector<BYTE>& resource) {
    if (resource.size() >= sizeof(DialogHeaderEx)) {
        auto* ex = reinterpret_cast<DialogHeaderEx*>(resource.data());
        if (ex->dlgVer == 1 && ex->signature == 0xFFFF) return &ex->style;
    }
    if (resource.size() >= sizeof(DLGTEMPLATE)) return &reinterpret_cast<DLGTEMPLATE*>(resource.data())->style;
    return nullptr;
}

// How the dialog manager reads the rest of the template depends on these
// bits (the font fields are there only with DS_SETFONT), so the view keeps
// the template's.
constexpr DWORD kTemplateLayoutBits = DS_SETFONT | DS_FIXEDSYS;

}  // namespace

BEGIN_MESSAGE_MAP(CFormView, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate, platform::ModuleState* moduleState)
    : m_nIDTemplate(nIDTemplate), m_moduleState(moduleState) {}

CFormView::~CFormView() = default;

const platform::DialogTemplate* CFormView::GetDialogTemplate() const {
    return platform::FindDialogTemplate(m_moduleState, m_nIDTemplate);
}

BOOL CFormView::Create(LPCWSTR, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void*) {
    if (m_hWnd) return FALSE;
    // A program's own state names no module: its resources are the program's.
    HINSTANCE instance = m_moduleState->module ? m_moduleState->module : GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(m_nIDTemplate), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    std::vector<BYTE> resource(static_cast<const BYTE*>(data),
                               static_cast<const BYTE*>(data) + SizeofResource(instance, found));
    DWORD* style = DialogStyleWord(resource);
    if (!style) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The window gets the style its creator asks for, as any other window.
    DWORD wanted = dwStyle;
    if (pParentWnd) wanted |= WS_CHILD;
    *style = wanted | (*style & kTemplateLayoutBits);

    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    HWND h;
    {
        CreationScope scope(this);
        h = CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(resource.data()), parent,
                                       &FormViewDialogProc, 0);
    }
    if (!h) return FALSE;
    if (wanted & WS_CHILD) SetWindowLongPtrW(h, GWLP_ID, static_cast<LONG_PTR>(nID));
    if (lpszWindowName) ::SetWindowTextW(h, lpszWindowName);
    // An empty rectangle keeps the template's size.
    RECT size;
    ::GetWindowRect(h, &size);
    int width = rect.right > rect.left ? rect.right - rect.left : size.right - size.left;
    int height = rect.bottom > rect.top ? rect.bottom - rect.top : size.bottom - size.top;
    ::MoveWindow(h, rect.left, rect.top, width, height, FALSE);
    return TRUE;
}

void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

void CFormView::OnSize(UINT nType, int cx, int cy) { CWnd::OnSize(nType, cx, cy); }

void CFormView::PostNcDestroy() {
    // The window owns its view: the view ends with it.
    delete this;
}

// --- controls --------------------------------------------------------------------------------

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(u"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Without a window every operation answers CB_ERR, as a failed send would
// answer 0 for some of them otherwise.
int CComboBox::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(CB_GETCOUNT)) : CB_ERR; }
int CComboBox::GetCurSel() const { return m_hWnd ? static_cast<int>(SendMessage(CB_GETCURSEL)) : CB_ERR; }

int CComboBox::SetCurSel(int nSelect) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))) : CB_ERR;
}

int CComboBox::AddString(LPCWSTR lpszString) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))) : CB_ERR;
}

int CComboBox::InsertString(int nIndex, LPCWSTR lpszString) {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)))
                  : CB_ERR;
}

int CComboBox::DeleteString(UINT nIndex) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)) : CB_ERR;
}

void CComboBox::ResetContent() {
    if (m_hWnd) SendMessage(CB_RESETCONTENT);
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return m_hWnd ? static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)))
                  : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)))
                  : CB_ERR;
}

int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)))
                  : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, std::u16string& rString) const {
    int length = GetLBTextLen(nIndex);
    if (length == CB_ERR) {
        rString.clear();
        return;
    }
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = GetLBText(nIndex, text.data());
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    rString = std::move(text);
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return m_hWnd ? static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))) : CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const {
    return m_hWnd ? static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                                 reinterpret_cast<LPARAM>(lpszFind)))
                  : CB_ERR;
}

// --- CTime -------------------------------------------------------------------------------------

// The C runtime's calendar clock, as the toolkit's time class has always read
// it.
CTime CTime::GetCurrentTime() { return CTime(static_cast<int64_t>(std::time(nullptr))); }
