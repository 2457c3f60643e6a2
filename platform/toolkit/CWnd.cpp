// A CWnd receives its window's messages through AfxWndProc, which the window
// gets either at creation (CWnd::Create hooks the new window before its first
// message) or by subclassing (SubclassWindow, DDX_Control). The window's
// previous procedure is kept and handles whatever the message map does not.
#include "platform/toolkit/CWnd.h"

#include <vector>

#include "platform/internal.h"
#include "platform/toolkit/CDC.h"
#include "platform/toolkit/CDataExchange.h"
#include "platform/win32.h"

using platform::detail::RequireOwnerThread;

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
thread_local std::vector<CurrentMessage> tlsMessages;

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
        tlsCreating = nullptr;
        w->m_hWnd = hwnd;
        platform::detail::SetWindowCWnd(hwnd, w);
        w->m_pfnSuper =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    }

    // Unbinds the object (giving a subclassed window its procedure back), on
    // whichever thread deletes the object.
    static HWND Unbind(CWnd* w) {
        HWND h = w->m_hWnd;
        if (!h) return nullptr;
        if (platform::detail::GetWindowCWnd(h) == w) {
            if (w->m_pfnSuper) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->m_pfnSuper));
            platform::detail::SetWindowCWnd(h, nullptr);
        }
        w->m_pfnSuper = nullptr;
        w->m_hWnd = nullptr;
        return h;
    }

    static void OnFreed(void* cwnd, void* wrapper) {
        if (auto* w = static_cast<CWnd*>(cwnd)) {
            // Attached without subclassing: the object outlives its window.
            w->m_hWnd = nullptr;
            w->m_pfnSuper = nullptr;
        }
        if (auto* w = static_cast<CWnd*>(wrapper)) {
            w->m_hWnd = nullptr;
            delete w;
        }
    }
};

namespace {

// Installs the toolkit's hooks in the window layer when the library loads.
struct HookInstaller {
    HookInstaller() {
        platform::detail::SetCreateHook(&CWndAccess::OnCreated);
        platform::detail::SetWindowFreedHook(&CWndAccess::OnFreed);
    }
} hookInstaller;

}  // namespace

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() {
    HWND h = m_hWnd;
    if (!h || platform::detail::GetWindowCWnd(h) != this) return;
    // The object goes first: its window must not call back into it, and
    // must not outlive it either.
    CWndAccess::Unbind(this);
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) ::DestroyWindow(h);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    return static_cast<CWnd*>(platform::detail::GetOrCreateWindowWrapper(hWnd, &MakeWrapper));
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    return static_cast<CWnd*>(platform::detail::GetWindowCWnd(hWnd));
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd || !hWndNew || !::IsWindow(hWndNew)) return FALSE;
    RequireOwnerThread(hWndNew, "CWnd::Attach");
    if (platform::detail::GetWindowCWnd(hWndNew)) return FALSE;
    if (!platform::detail::SetWindowCWnd(hWndNew, this)) return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    if (m_hWnd) RequireOwnerThread(m_hWnd, "CWnd::Detach");
    return CWndAccess::Unbind(this);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (hWnd && ::IsWindow(hWnd)) RequireOwnerThread(hWnd, "CWnd::SubclassWindow");
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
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
    CWnd* outer = tlsCreating;
    tlsCreating = this;
    HWND h =
        CreateWindowExW(dwExStyle, lpszClassName ? lpszClassName : platform::detail::kToolkitWindowClass,
                        lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), nullptr, lpParam);
    // The hook took this object if the window came to exist at all.
    tlsCreating = outer;
    return h != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    RequireOwnerThread(m_hWnd, "CWnd::DestroyWindow");
    return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

BOOL CWnd::ShowWindow(int nCmdShow) {
    RequireOwnerThread(m_hWnd, "CWnd::ShowWindow");
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    RequireOwnerThread(m_hWnd, "CWnd::EnableWindow");
    return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    RequireOwnerThread(m_hWnd, "CWnd::MoveWindow");
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

CWnd* CWnd::SetFocus() {
    RequireOwnerThread(m_hWnd, "CWnd::SetFocus");
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::SetActiveWindow() {
    RequireOwnerThread(m_hWnd, "CWnd::SetActiveWindow");
    return FromHandle(::SetActiveWindow(m_hWnd));
}
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }

void CWnd::SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

void CWnd::GetWindowText(std::u16string& rString) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    rString = std::move(text);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    RequireOwnerThread(m_hWnd, "CWnd::UpdateData");
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    RequireOwnerThread(m_hWnd, "CWnd::WindowProc");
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
    // The control answers for itself; a null brush leaves it to the default
    // colouring.
    CWnd* control = FromHandlePermanent(child);
    LRESULT brush = 0;
    BOOL handled = control && control != this &&
                   control->DispatchFromMap(kReflectedCtlColor, 0, 0, reinterpret_cast<WPARAM>(&dc), kind, &brush) &&
                   brush;
    dc.Detach();
    if (handled) *pResult = brush;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    RequireOwnerThread(m_hWnd, "CWnd::DefWindowProc");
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
        // A handler's exception must not unwind through the window layer.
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
