// The toolkit classes of toolkit.h, on top of the Win32 subset.
//
// A CWnd receives its window's messages through AfxWndProc, which the window
// gets either at creation (CWnd::Create hooks the new window before its first
// message) or by subclassing (SubclassWindow, DDX_Control). The window's
// previous procedure is kept and handles whatever the message map does not.
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"

namespace {

// The CWnd that CWnd::Create is making a window for, on this thread.
thread_local CWnd* tlsCreating = nullptr;

// The messages being handled on this thread, innermost last (for Default()).
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack because a handler can send messages that re-enter AfxWndProc before it returns.
thread_local std::vector<CurrentMessage> tlsMessages;

// Sets m_hWnd without binding the object to the window, so ~CWnd on a wrapper leaves the window
// alone.
void* MakeWrapper(HWND hwnd) {
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hwnd;
    return wrapper;
}

}  // namespace

// Private access for the hooks below.
struct CWndAccess {
    static WNDPROC& Super(CWnd* w) { return w->m_pfnSuper; }

    static void OnCreated(HWND hwnd) {
        CWnd* w = tlsCreating;
        if (!w) return;
        // Cleared at once, so that a window created while this one handles its first messages is
        // not bound to the same object.
        tlsCreating = nullptr;
        w->m_hWnd = hwnd;
        // Bound before AfxWndProc is installed, because that procedure looks the object up by
        // handle and falls back to DefWindowProcW without one.
        platform::detail::SetWindowCWnd(hwnd, w);
        w->m_pfnSuper =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    }

    // Takes both pointers a window can carry: the bound object, which is only cleared, and the
    // wrapper from MakeWrapper, which is deleted. A wrapper obtained through FromHandle must
    // therefore not be kept beyond its window.
    static void OnFreed(void* cwnd, void* wrapper) {
        if (auto* w = static_cast<CWnd*>(cwnd)) {
            // Attached without subclassing: the object outlives its window.
            w->m_hWnd = nullptr;
            w->m_pfnSuper = nullptr;
        }
        if (auto* w = static_cast<CWnd*>(wrapper)) {
            // With a null handle ~CWnd returns at once instead of asking about a window that is
            // gone.
            w->m_hWnd = nullptr;
            delete w;
        }
    }
};

namespace {

// Installs the toolkit's hooks in the window layer when the library loads.
struct HookInstaller {
    // CWnd::CreateEx relies on the create hook: without it nothing would take the object from
    // tlsCreating, and m_hWnd would stay null.
    HookInstaller() {
        platform::detail::SetCreateHook(&CWndAccess::OnCreated);
        platform::detail::SetWindowFreedHook(&CWndAccess::OnFreed);
    }
} hookInstaller;

}  // namespace

// --- CObject, CCmdTarget --------------------------------------------------------

CObject::~CObject() = default;
CCmdTarget::~CCmdTarget() = default;

// The end of every chain of maps: the null base function stops the walk in DispatchFromMap, and
// the entry with a null pfn ends the table.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the object's own map first, then each base map. A handler that returns FALSE leaves the
// message open to later entries and base maps, and *result is written only once one accepts it.
BOOL CCmdTarget::DispatchFromMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message) continue;
            // The id range includes both ends: an entry for 100 to 102 takes 100, 101 and 102.
            // Other messages ignore code and id, so their callers pass 0.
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
    // moduleState must not be null and must outlive the app, since the destructor reads it again.
    m_hInstance = moduleState->module;
    moduleState->currentApp = this;
}

CWinApp::~CWinApp() {
    // A CWinApp constructed later for the same module may have taken the slot; it must keep it.
    if (m_moduleState->currentApp == this) m_moduleState->currentApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

// --- drawing objects ---------------------------------------------------------------

CGdiObject::~CGdiObject() {
    // An attached handle is owned and goes with the object, unless DeleteObject has already
    // released it.
    if (m_hObject) ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    // Cleared even when the deletion failed, so the destructor does not try the same handle again.
    m_hObject = nullptr;
    return ok;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    // Refused while a brush is held, since Attach would overwrite that handle without deleting it.
    // Attach also turns the null handle of a failed creation into FALSE.
    if (m_hObject) return FALSE;
    return Attach(::CreateSolidBrush(color));
}

// A CDC only borrows its HDC, so nothing is released here.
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

// --- CWnd -----------------------------------------------------------------------------

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() {
    HWND h = m_hWnd;
    // Only the object bound to the window takes the window down with it; wrappers and objects
    // without a window stop here.
    if (!h || platform::detail::GetWindowCWnd(h) != this) return;
    // The object goes first: its window must not call back into it, and
    // must not outlive it either.
    Detach();
    // Win32 lets only the owning thread destroy a window. From another thread the window is merely
    // detached.
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) ::DestroyWindow(h);
}

// May make a wrapper, so code that needs the bound object and nothing else, such as AfxWndProc,
// calls FromHandlePermanent.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    return static_cast<CWnd*>(platform::detail::GetOrCreateWindowWrapper(hWnd, &MakeWrapper));
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    return static_cast<CWnd*>(platform::detail::GetWindowCWnd(hWnd));
}

// Binds one free object to one window without an object. The window procedure is left alone, so
// messages reach the message map only after SubclassWindow. m_hWnd is set last, so a refusal
// leaves the object unchanged.
BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd || !hWndNew || !::IsWindow(hWndNew)) return FALSE;
    if (platform::detail::GetWindowCWnd(hWndNew)) return FALSE;
    if (!platform::detail::SetWindowCWnd(hWndNew, this)) return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (!h) return nullptr;
    if (platform::detail::GetWindowCWnd(h) == this) {
        // m_pfnSuper is null after a plain Attach, and the window then keeps the procedure it has.
        if (m_pfnSuper) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        platform::detail::SetWindowCWnd(h, nullptr);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Keeping AfxWndProc as its own predecessor would make DefWindowProc call back into it without
    // end; null sends unhandled messages to DefWindowProcW instead.
    m_pfnSuper = old == &AfxWndProc ? nullptr : old;
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
    // Create makes child windows, as the toolkit's Create always has.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // Creations nest when a handler running inside CreateWindowExW makes another CWnd, so the
    // outer pending object is put back afterwards. This also drops the pointer to this object if
    // creation failed before the hook ran.
    CWnd* outer = tlsCreating;
    tlsCreating = this;
    // The rectangle holds edges while the call wants a size: left 10 and right 110 give a width of
    // 100. For a child window the menu argument carries the control id.
    HWND h =
        CreateWindowExW(dwExStyle, lpszClassName ? lpszClassName : platform::detail::kToolkitWindowClass,
                        lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), nullptr, lpParam);
    // The hook took this object if the window came to exist at all.
    tlsCreating = outer;
    // Uses only a local: if the window was destroyed during its own creation, PostNcDestroy may
    // have deleted this object, as CFormView's does.
    return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // The object may be deleted by the time this returns, through WM_NCDESTROY and PostNcDestroy,
    // so no member is touched afterwards.
    return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

void CWnd::GetWindowText(std::u16string& rString) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One extra unit for the terminator, which GetWindowTextW counts in the buffer size: "Hi"
    // needs 3. The resize below then keeps just the units copied.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    rString = std::move(text);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

// TRUE reads the controls into the members, FALSE writes the members to the controls. The
// CDataExchange carries the direction to each DDX call in DoDataExchange.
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

// Splits wParam into the notification code (high word) and the control id (low word): 0x00010064
// is code 1 from control 100. The handler's own result is dropped, and OnWndMsg answers 0.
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
    // Colour messages are offered to the child control alone, not to this window's own map;
    // unanswered ones go on to DefWindowProc.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return ReflectCtlColor(message, wParam, lParam, pResult);
    return DispatchFromMap(message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND child = reinterpret_cast<HWND>(lParam);
    // The offset from the first message is the Win32 CTLCOLOR_ number: WM_CTLCOLORSTATIC gives 6,
    // CTLCOLOR_STATIC.
    UINT kind = message - WM_CTLCOLORMSGBOX;
    CDC dc;
    dc.Attach(reinterpret_cast<HDC>(wParam));
    // The control answers for itself; a null brush leaves it to the default
    // colouring.
    CWnd* control = FromHandlePermanent(child);
    LRESULT brush = 0;
    // Goes straight to the control's map, so no window procedure sees the reflected message. The
    // handler receives a pointer to the local CDC, which is valid only during this call.
    BOOL handled = control && control != this &&
                   control->DispatchFromMap(kReflectedCtlColor, 0, 0, reinterpret_cast<WPARAM>(&dc), kind, &brush) &&
                   brush;
    dc.Detach();
    if (handled) *pResult = brush;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Passes on the innermost message with its original parameters, so a handler need not repack what
// it was given. Outside any dispatch there is nothing to pass on, and the answer is 0.
LRESULT CWnd::Default() {
    if (tlsMessages.empty()) return 0;
    const CurrentMessage& m = tlsMessages.back();
    // The parameters are copied into the call, so a nested message that makes tlsMessages grow and
    // move does no harm to m.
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
        // A handler's exception must not unwind through the window layer.
        result = 0;
    }
    // Reached after an exception too, which keeps pushes and pops paired.
    tlsMessages.pop_back();
    // For any other message wnd is not touched again, because its handler may have destroyed the
    // window and, with it, the object.
    if (message == WM_NCDESTROY) {
        // The window's last message: unbind, then let the object decide its
        // own fate (a view deletes itself).
        wnd->Detach();
        // Runs after Detach, so m_hWnd is already null if the object deletes itself and ~CWnd does
        // not destroy the window again.
        wnd->PostNcDestroy();
    }
    return result;
}

// --- data exchange ---------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) const {
    // Null means no dialog window or no such control; the DDX functions then leave their argument
    // as it was.
    if (!m_pDlgWnd || !m_pDlgWnd->m_hWnd) return nullptr;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // An object that already has a window is skipped, so repeated UpdateData calls in either
    // direction subclass the control only once.
    if (!pDX || rControl.m_hWnd) return;
    HWND child = pDX->PrepareCtrl(nIDC);
    if (child) rControl.SubclassWindow(child);
}

// nIDC is the first button of a group. The value is the zero-based position of the checked button
// among the group's radio buttons, or -1 for none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (!pDX) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    bool first = true;
    while (h) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE));
        // The first control usually carries WS_GROUP itself, so only a later one with that style
        // ends the group.
        if (!first && (style & WS_GROUP)) break;
        first = false;
        char16_t cls[16] = {};
        ::GetClassNameW(h, cls, 16);
        DWORD type = style & BS_TYPEMASK;
        // The type bits mean a button type only in the Button class; other classes use the same
        // bits for their own styles, hence the name check.
        bool radio = platform::detail::EqualsIgnoreAsciiCase(cls, u"Button") &&
                     (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        if (radio) {
            // Saving keeps the first checked button found. Loading sets every button: with value
            // 1, three buttons become unchecked, checked, unchecked, and -1 clears them all.
            if (pDX->m_bSaveAndValidate) {
                if (value == -1 && ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            // Other controls inside the group do not count: radio, label, radio gives positions 0
            // and 1.
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    }
}

// --- CFormView ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFormView, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate, platform::ModuleState* moduleState)
    : m_nIDTemplate(nIDTemplate), m_moduleState(moduleState) {}

CFormView::~CFormView() = default;

const platform::DialogTemplate* CFormView::GetDialogTemplate() const {
    return platform::FindDialogTemplate(m_moduleState, m_nIDTemplate);
}

// The class name and the last argument are ignored: the window is of kFormViewClass, and the
// template supplies the controls and, if needed, the size.
BOOL CFormView::Create(LPCWSTR, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void*) {
    const platform::DialogTemplate* dialog = GetDialogTemplate();
    if (!dialog) {
        SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
        return FALSE;
    }
    RECT r = rect;
    // An empty rectangle keeps its top left corner and takes the template's size, converted from
    // dialog units to pixels. With base units of 8 by 16, a template of 100 by 50 becomes 200 by
    // 100.
    if (r.right <= r.left || r.bottom <= r.top) {
        RECT size = platform::MapDialogUnits(platform::BaseUnitsFor(*dialog), RECT{0, 0, dialog->cx, dialog->cy});
        r.right = r.left + size.right;
        r.bottom = r.top + size.bottom;
    }
    // Added here because CreateEx, unlike CWnd::Create, does not add it. Without a parent the
    // style stays as given.
    if (pParentWnd) dwStyle |= WS_CHILD;
    if (!CWnd::CreateEx(0, platform::detail::kFormViewClass, lpszWindowName, dwStyle, r, pParentWnd, nID, nullptr))
        return FALSE;
    // The controls come last because they need m_hWnd as their parent.
    return platform::CreateDialogControls(m_hWnd, *dialog);
}

// Call it after Create: this exchange writes the members to the controls, which must exist by
// then, and lets any DDX_Control in DoDataExchange bind its control.
void CFormView::OnInitialUpdate() { UpdateData(FALSE); }

void CFormView::OnSize(UINT nType, int cx, int cy) { CWnd::OnSize(nType, cx, cy); }

// A CFormView must therefore be allocated with new, and pointers to it end with its window.
void CFormView::PostNcDestroy() {
    // The window owns its view: the view ends with it.
    delete this;
}

// --- controls --------------------------------------------------------------------------------

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(u"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }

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

int CComboBox::DeleteString(UINT nIndex) {
    return m_hWnd ? static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)) : CB_ERR;
}

void CComboBox::ResetContent() {
    if (m_hWnd) SendMessage(CB_RESETCONTENT);
}

// CB_ERR becomes a value with all bits set, so an item that stores this value looks the same as a
// failure.
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return m_hWnd ? static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)))
                  : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)))
                  : CB_ERR;
}

// The caller's buffer must hold GetLBTextLen(nIndex) + 1 units; its size is not passed on.
int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const {
    return m_hWnd ? static_cast<int>(
                        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)))
                  : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, std::u16string& rString) const {
    int length = GetLBTextLen(nIndex);
    // Checked before sizing the buffer, since CB_ERR is -1 and adding 1 would leave no room even
    // for the terminator.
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

// As in Win32, the search begins after nIndexStart, and -1 searches from the first item.
int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const {
    return m_hWnd ? static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                                 reinterpret_cast<LPARAM>(lpszFind)))
                  : CB_ERR;
}

// --- CTime -------------------------------------------------------------------------------------

CTime CTime::GetCurrentTime() { return CTime(platform::CalendarSeconds()); }
