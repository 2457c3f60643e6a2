// MessageMap.h: the message maps of the toolkit's classes. A class declares
// DECLARE_MESSAGE_MAP() and defines its table between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP; the table chains to the base class's. Handlers may be
// private, and the map works for a class whose window base is not its first
// base class.
#pragma once

#include "platform/win32.h"

class CCmdTarget;
class CDC;

// Control-colour kinds handed to CtlColor / OnCtlColor.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#if !defined(WM_CTLCOLOR)
// The single control-colour request of the 16-bit system, whose number the
// reflected request below is built from; the system headers no longer name it.
#define WM_CTLCOLOR 0x0019
#endif

// Message number under which a control-colour request is reflected to the
// control's own map (wParam: HDC, lParam: CTLCOLOR_ kind).
inline constexpr UINT kReflectedCtlColor = 0xBC00 + WM_CTLCOLOR;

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
