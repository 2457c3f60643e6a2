// CWnd: a toolkit object bound to a window.
//
// - A CWnd is attached to at most one window and a window to at most one CWnd.
//   Messages reach a CWnd's message map once the window is created through
//   CWnd::Create, or subclassed (SubclassWindow, DDX_Control).
// - Ownership: a CWnd does not own its window unless it is a view; destroying
//   a window calls PostNcDestroy on its CWnd as the last message. Deleting a
//   CWnd whose window still exists unbinds it and, on the window's own thread,
//   destroys the window without calling PostNcDestroy on the dying object.
// - CWnd::FromHandle answers the attached object or a wrapper that the layer
//   owns. A wrapper may be kept: it outlives its window, however and on
//   whichever thread the window is destroyed, and its calls then fail as
//   calls on a destroyed window do, until the next wrapper is made: that
//   frees the wrappers of the windows that are gone (so a program that makes
//   wrappers for windows that come and go holds no more of them than it has
//   windows).
// - Thread affinity: a CWnd is used on the thread that owns its window. The
//   exceptions are the calls that only send messages or read the window
//   (GetCheck, GetCurSel, SendMessage, SetWindowText, GetWindowText,
//   GetDlgItem, GetParent, GetClientRect, GetStyle, FromHandle): from another
//   thread they block until the owner has handled the message. In checked
//   builds (platform::ThreadAffinityChecked()) the members that bind, unbind
//   or destroy, change visibility, enabling, position or focus, exchange data
//   or run the window's handlers (Attach, Detach, SubclassWindow,
//   DestroyWindow, ShowWindow, EnableWindow, MoveWindow, SetFocus,
//   SetActiveWindow, UpdateData, WindowProc, DefWindowProc) abort when
//   another thread calls them. Deleting the object may happen on any thread.
#pragma once

#include <string>
#include "platform/PlatformApi.h"

#include "platform/toolkit/CCmdTarget.h"
#include "platform/toolkit/MessageMap.h"
#include "platform/win32.h"

class CDataExchange;

class PLATFORM_API CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The attached object, or a wrapper the layer owns (valid after the
    // window is gone, see above). Null for a null or invalid handle.
    static CWnd* FromHandle(HWND hWnd);
    // The attached object only.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Binds this object to the window without routing its messages here.
    BOOL Attach(HWND hWndNew);
    // Unbinds (and, when subclassed, gives the window its procedure back).
    HWND Detach();
    // Binds and routes the window's messages through this object's map; the
    // window's own procedure handles what the map does not.
    BOOL SubclassWindow(HWND hWnd);

    // Makes a child window (WS_CHILD is added); a null class name gives a
    // plain window of the toolkit's class.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    void GetClientRect(LPRECT lpRect) const;
    CWnd* SetFocus();
    CWnd* SetActiveWindow();
    DWORD GetStyle() const;

    void SetWindowText(LPCWSTR lpszString);
    void GetWindowText(std::u16string& rString) const;

    // Blocks until the owner thread has handled it when called from another
    // thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // save = FALSE: members to controls; TRUE: controls to members.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // The entry point of every message routed to this object: the message
    // map first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: the map's ON_CONTROL entries. TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Called after the window's last message (WM_NCDESTROY), when the object
    // is no longer attached. CWnd's does nothing.
    virtual void PostNcDestroy();

    HWND m_hWnd = nullptr;

protected:
    // Finds and calls a handler; TRUE when one ran.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window's own procedure (before subclassing), or DefWindowProcW.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc for the message being handled on this thread.
    LRESULT Default();
    void OnSize(UINT nType, int cx, int cy);

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    friend PLATFORM_API LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct CWndAccess;
    BOOL ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    WNDPROC m_pfnSuper = nullptr;
};

// The window procedure of every window whose messages reach a CWnd.
PLATFORM_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
