// toolkit.h: the upper floor of the platform layer, the window toolkit's
// classes that plug-ins and hosts derive from, built only on win32.h.
//
// Contract:
// - A CWnd is attached to at most one window and a window to at most one CWnd.
//   Messages reach a CWnd's message map once the window is created through
//   CWnd::Create, or subclassed (SubclassWindow, DDX_Control).
// - Ownership: a CWnd does not own its window unless it is a view; destroying
//   a window calls PostNcDestroy on its CWnd as the last message, and
//   CFormView's PostNcDestroy deletes the view ("destroying the window deletes
//   the page"). Deleting a CWnd whose window still exists unbinds it and, on
//   the window's own thread, destroys the window without calling
//   PostNcDestroy on the dying object.
// - CWnd::FromHandle answers the attached object or a wrapper that the layer
//   owns and deletes when the window is destroyed.
// - Thread affinity: a CWnd is used on the thread that owns its window. The
//   exceptions are the calls that only send messages (GetCheck, GetCurSel,
//   SendMessage, GetWindowText, ...): from another thread they block until the
//   owner has handled the message.
// - Each binary (program or module) has its own current application object:
//   AfxGetApp() and CFormView's template lookup bind, through a default
//   argument, to the hidden module state of the binary whose code calls them.
// - Message maps are static tables beside the class; they chain to the base
//   class's map. Handlers may be private. The map works for a class whose
//   window base is not its first base class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/win32.h"

#define afx_msg
#define AFXAPI

class CCmdTarget;
class CWnd;
class CDC;
class CDataExchange;

// Checked down-cast: null when the object is not of the class (run-time
// class information is C++'s own here).
#define DYNAMIC_DOWNCAST(class_name, object) (dynamic_cast<class_name*>(object))

// Control-colour kinds handed to CtlColor / OnCtlColor.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Message number under which a control-colour request is reflected to the
// control's own map (wParam: HDC, lParam: CTLCOLOR_ kind).
inline constexpr UINT kReflectedCtlColor = 0xBC00 + WM_CTLCOLOR;

// ---------------------------------------------------------------------------
// Message maps
// ---------------------------------------------------------------------------

// One entry: a message (and for WM_COMMAND a notification code and an id
// range) and the thunk that calls the member handler. The thunk answers TRUE
// when it handled the message and stores the result.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    BOOL (*pfn)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        typedef theClass ThisClass __attribute__((unused));                           \
        typedef baseClass TheBaseClass __attribute__((unused));                       \
        static const AFX_MSGMAP_ENTRY messageEntries_[] = {
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap_ = {&TheBaseClass::GetThisMessageMap, &messageEntries_[0]}; \
    return &messageMap_;                                                                           \
    }

// WM_COMMAND with a notification code from control `id`: void memberFxn().
// memberFxn is a member pointer, e.g. &CMyView::OnPlay.
#define ON_CONTROL(code, id, memberFxn)                                  \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id),                   \
     [](CCmdTarget* target_, WPARAM, LPARAM, LRESULT* result_) -> BOOL { \
         (static_cast<ThisClass*>(target_)->*(memberFxn))();             \
         *result_ = 0;                                                   \
         return TRUE;                                                    \
     }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// Any message: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                             \
    {(UINT)(message), 0, 0, 0, [](CCmdTarget* target_, WPARAM wParam_, LPARAM lParam_, LRESULT* result_) -> BOOL { \
         *result_ = (static_cast<ThisClass*>(target_)->*(memberFxn))(wParam_, lParam_);                            \
         return TRUE;                                                                                              \
     }},
// WM_SIZE: void OnSize(UINT type, int cx, int cy).
#define ON_WM_SIZE()                                                                                          \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* target_, WPARAM wParam_, LPARAM lParam_, LRESULT* result_) -> BOOL {    \
         static_cast<ThisClass*>(target_)->OnSize((UINT)wParam_, (int)LOWORD(lParam_), (int)HIWORD(lParam_)); \
         *result_ = 0;                                                                                        \
         return TRUE;                                                                                         \
     }},
// A control-colour request, reflected by the parent to the control:
// HBRUSH CtlColor(CDC* dc, UINT ctlColor); a null brush lets the parent
// colour the control in the default way.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                      \
    {kReflectedCtlColor, 0, 0, 0, [](CCmdTarget* target_, WPARAM wParam_, LPARAM lParam_, LRESULT* result_) -> BOOL { \
         *result_ =                                                                                                   \
             (LRESULT) static_cast<ThisClass*>(target_)->CtlColor(reinterpret_cast<CDC*>(wParam_), (UINT)lParam_);    \
         return TRUE;                                                                                                 \
     }},

// ---------------------------------------------------------------------------
// Base classes
// ---------------------------------------------------------------------------

class CObject {
public:
    CObject() = default;
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // Looks the message up in this object's map chain; TRUE when a handler ran.
    BOOL DispatchFromMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---------------------------------------------------------------------------
// Application
// ---------------------------------------------------------------------------

// One per binary. Constructing it makes it the binary's current application;
// the module loader runs InitInstance at attach and ExitInstance at detach.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr, platform::ModuleState* moduleState = &platformModuleState);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

private:
    platform::ModuleState* m_moduleState;
};

// The current application of the binary whose code calls it (never the
// host's when called from a module).
inline CWinApp* AfxGetApp(platform::ModuleState* moduleState = &platformModuleState) {
    return static_cast<CWinApp*>(moduleState->currentApp);
}

// ---------------------------------------------------------------------------
// Drawing objects
// ---------------------------------------------------------------------------

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;  // deletes the object only when one exists

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;  // empty: no drawing object yet
    BOOL CreateSolidBrush(COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;  // an attached device context stays with whoever made it

    BOOL Attach(HDC hDC);
    HDC Detach();
    COLORREF SetTextColor(COLORREF color);

    HDC m_hDC = nullptr;
};

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The attached object, or a wrapper the layer owns until the window is
    // destroyed. Null for a null or invalid handle.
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
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct CWndAccess;
    BOOL ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    WNDPROC m_pfnSuper = nullptr;
};

// The window procedure of every window whose messages reach a CWnd.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Data exchange
// ---------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The child control with the id, or null.
    HWND PrepareCtrl(int nIDC) const;

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds the control object to the child with the id (subclassing it, so
// messages reflected to the control reach its map). Once bound, later calls
// do nothing. A missing child leaves the object unbound.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The radio group that starts at nIDC (up to the next WS_GROUP control),
// counting radio buttons only. Save: the index of the checked button, -1 when
// none. Load: checks button `value`, unchecks the others.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------

// A view whose window is made from a dialog template of the module that
// constructs it; the template's controls become child windows.
class CFormView : public CWnd {
public:
    explicit CFormView(UINT nIDTemplate, platform::ModuleState* moduleState = &platformModuleState);
    ~CFormView() override;

    // Creates the view window (class and title are ignored: the window is of
    // the form-view class) and the template's controls. An empty rectangle
    // gives the template's size. FALSE when the template is not found or a
    // window cannot be made.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;

    // Loads the members into the controls (UpdateData(FALSE)).
    virtual void OnInitialUpdate();

    const platform::DialogTemplate* GetDialogTemplate() const;

protected:
    void OnSize(UINT nType, int cx, int cy);
    // Deletes the view: the window owns it.
    void PostNcDestroy() override;

    UINT m_nIDTemplate;
    platform::ModuleState* m_moduleState;

    DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

class CStatic : public CWnd {};

class CButton : public CWnd {
public:
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int AddString(LPCWSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters.
    int GetLBText(int nIndex, LPWSTR lpszText) const;
    void GetLBText(int nIndex, std::u16string& rString) const;
    int GetLBTextLen(int nIndex) const;
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const;
};

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

class CTimeSpan {
public:
    explicit CTimeSpan(int64_t seconds = 0) : m_span(seconds) {}
    int64_t GetTotalSeconds() const { return m_span; }

private:
    int64_t m_span;
};

// Calendar time in whole seconds since 1970-01-01 UTC, on the platform clock.
class CTime {
public:
    CTime() = default;
    explicit CTime(int64_t time) : m_time(time) {}
    static CTime GetCurrentTime();
    int64_t GetTime() const { return m_time; }
    CTimeSpan operator-(const CTime& other) const { return CTimeSpan(m_time - other.m_time); }
    bool operator==(const CTime& other) const = default;

private:
    int64_t m_time = 0;
};
