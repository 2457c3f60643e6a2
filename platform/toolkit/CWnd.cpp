// A CWnd receives its window's messages through AfxWndProc, which the window
// gets either at creation (CWnd::Create watches the thread's window creation,
// so the object sees the window's very first message) or by subclassing
// (SubclassWindow, DDX_Control). The window's previous procedure is kept and
// handles whatever the message map does not. Which object stands for which
// window is the binding's (WindowBinding.h).
#include "platform/toolkit/CWnd.h"

#include "platform/toolkit/CDC.h"
#include "platform/toolkit/CDataExchange.h"
#include "platform/toolkit/WindowBinding.h"
#include "platform/win32.h"

namespace binding = platform::toolkit;
using platform::toolkit::RequireOwnerThread;

namespace {

// The CWnd that CWnd::Create is making a window for, on this thread.
thread_local CWnd* tlsCreating = nullptr;

// The messages being handled on this thread, innermost first (for
// Default()): each lives on AfxWndProc's stack. A plain pointer, so that it
// is still there for the windows a thread's end destroys, after the thread's
// other thread-locals have gone.
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const CurrentMessage* outer;
};
thread_local const CurrentMessage* tlsMessage = nullptr;

}  // namespace

// Private access for the binding's callbacks.
struct CWndAccess {
    // The first window the thread creates while an object is being made is
    // that object's.
    static void OnCreated(HWND hwnd) {
        CWnd* w = tlsCreating;
        if (!w) return;
        tlsCreating = nullptr;
        if (!binding::AttachObject(hwnd, w)) return;
        w->m_hWnd = hwnd;
        w->m_pfnSuper =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    }

    // Unbinds the object (giving a subclassed window its procedure back), on
    // whichever thread deletes the object.
    static HWND Unbind(CWnd* w) {
        HWND h = w->m_hWnd;
        if (!h) return nullptr;
        if (binding::AttachedObject(h) == w) {
            if (w->m_pfnSuper && ::IsWindow(h))
                SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->m_pfnSuper));
            binding::DetachObject(h, w);
        }
        w->m_pfnSuper = nullptr;
        w->m_hWnd = nullptr;
        return h;
    }

    static void Forget(CWnd* w) {
        w->m_hWnd = nullptr;
        w->m_pfnSuper = nullptr;
    }
};

namespace platform::toolkit {

void WindowGone(CWnd* attached) { CWndAccess::Forget(attached); }

HWND CreateAttached(CWnd* object, HWND (*make)(void* context), void* context) {
    CWnd* outer = tlsCreating;
    tlsCreating = object;
    HWND h;
    {
        CreationScope watch(&CWndAccess::OnCreated);
        h = make(context);
    }
    // The object took the window if the window came to exist at all.
    tlsCreating = outer;
    return h;
}

}  // namespace platform::toolkit

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() {
    HWND h = m_hWnd;
    if (!h || binding::AttachedObject(h) != this) return;
    // The object goes first: its window must not call back into it, and
    // must not outlive it either.
    CWndAccess::Unbind(this);
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) ::DestroyWindow(h);
}

CWnd* CWnd::FromHandle(HWND hWnd) { return binding::ObjectOrWrapper(hWnd); }

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return binding::AttachedObject(hWnd); }

BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd || !hWndNew || !::IsWindow(hWndNew)) return FALSE;
    RequireOwnerThread(hWndNew, "CWnd::Attach");
    if (!binding::AttachObject(hWndNew, this)) return FALSE;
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
    struct Request {
        DWORD exStyle;
        LPCWSTR className;
        LPCWSTR windowName;
        DWORD style;
        const RECT& rect;
        HWND parent;
        HMENU menu;
        LPVOID param;
    } request{dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd ? pParentWnd->m_hWnd : nullptr,
              // A top-level window has no child id: its menu slot is a menu.
              (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)) : nullptr, lpParam};
    HWND h = binding::CreateAttached(
        this,
        [](void* context) -> HWND {
            const Request& r = *static_cast<const Request*>(context);
            return CreateWindowExW(r.exStyle, r.className ? r.className : binding::ToolkitWindowClass(), r.windowName,
                                   r.style, r.rect.left, r.rect.top, r.rect.right - r.rect.left,
                                   r.rect.bottom - r.rect.top, r.parent, r.menu,
                                   r.className ? nullptr : binding::ToolkitWindowInstance(), r.param);
        },
        &request);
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
    // colouring. No window class here colours its controls from the parent
    // side, so there is no parent handler to ask; one added later must be
    // asked before this reflection and reach it only through its base
    // handler, since the parent's answer overrides the control's.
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
    if (!tlsMessage) return 0;
    const CurrentMessage& m = *tlsMessage;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

void CWnd::OnSize(UINT, int, int) { Default(); }

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const CurrentMessage current{hWnd, message, wParam, lParam, tlsMessage};
    tlsMessage = &current;
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // A handler's exception must not unwind through the window layer.
        result = 0;
    }
    tlsMessage = current.outer;
    if (message == WM_NCDESTROY) {
        // The window's last message: unbind, then let the object decide its
        // own fate (a view deletes itself).
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return result;
}
