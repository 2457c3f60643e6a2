// win32.h: the lower floor of the platform layer, a small subset of the Win32
// interface with Win32's own names, types, numeric values and results.
//
// Code written against this header reads as Win32 code. On Windows the header
// is a gateway to the system's own declarations, with WCHAR made char16_t
// and a wcstol for char16_t text. Elsewhere every name is
// declared here and implemented by the `platform` shared library, so that a
// host, its plug-in modules and the engine share one window system, one set of
// threads and one clock, as the parts of a process do on Windows.
//
// Contract (non-Windows builds):
// - Handles (HANDLE, HWND, HMODULE, HBRUSH, HDC) are table entries carrying a
//   generation. Every operation on a closed, destroyed, unknown or null handle
//   fails with the Win32 failure result (FALSE, 0, NULL, WAIT_FAILED, CB_ERR,
//   (DWORD)-1, ...) and sets the last error; it never touches freed memory.
// - A window belongs to the thread that created it. SendMessageW from that
//   thread calls the window procedure directly; from any other thread it is
//   queued to the owner and blocks until the owner has handled it. A thread
//   blocked in a cross-thread send, in GetMessageW, in MessageBoxW or in a
//   modal loop keeps handling messages sent to its own windows.
//   WaitForSingleObject does not (as on Windows): a thread that waits there for
//   a thread that sends to it deadlocks; use MsgWaitForMultipleObjects.
// - Every function here may be called from any thread unless its comment
//   says otherwise.
// - WCHAR is char16_t, LONG and DWORD are 32-bit, WPARAM/LPARAM/LRESULT are
//   pointer-sized.
#pragma once

#if defined(_WIN32)

// The standard library's wide functions come first, for the reason given
// with our wcstol below.
#include <cwchar>
// The system's text type is made the one our sources use: WCHAR, and with it
// every W function, LPCWSTR and every structure's text field, take char16_t,
// which on Windows has wchar_t's size and representation. The functions keep
// their C names and their callee-pops decorations, so nothing changes at the
// binary interface; the headers let a program name WCHAR's type this way.
#define __WCHAR_DEFINED
typedef char16_t WCHAR;
// The headers' unaligned-string helpers (stralign.h) are inline functions
// that hand WCHAR text to the C runtime's wchar_t functions; with
// optimisation they are compiled and would not build. Nothing here uses them.
#define __STRALIGN_H_
#include <windows.h>
// After windows.h, which they build on.
#include <mmsystem.h>
#include <shlwapi.h>
// A 16-bit-era alias of GetTickCount that would rename the toolkit's
// CTime::GetCurrentTime.
#undef GetCurrentTime

// wcstol for UTF-16 text: the C runtime's own, whose long is 32-bit.
inline long wcstol(const WCHAR* s, WCHAR** end, int base) {
    return ::wcstol(reinterpret_cast<const wchar_t*>(s), reinterpret_cast<wchar_t**>(end), base);
}

#else  // our own declarations

#include <cstddef>
#include <cstdint>
// Before our wcstol below: <cwchar> brings the C library's wcstol into std
// with a using-declaration, which takes the overloads declared at that point.
// Declared after ours, std::wcstol would name two functions, and <string>'s
// std::stol, which takes &std::wcstol, would no longer compile.
#include <cwchar>

// --- calling conventions -------------------------------------------------
#if defined(__i386__)
#define WINAPI __attribute__((stdcall))
#else
#define WINAPI
#endif
#define CALLBACK WINAPI
#define APIENTRY WINAPI
#define WINAPIV

// --- basic types ---------------------------------------------------------
typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef WORD* LPWORD;
typedef BYTE* LPBYTE;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;

// Handles are opaque, distinct pointer types, as with STRICT on Windows.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
#define PLATFORM_DECLARE_HANDLE(name) \
    struct name##__ {                 \
        int unused;                   \
    };                                \
    typedef struct name##__* name
PLATFORM_DECLARE_HANDLE(HWND);
PLATFORM_DECLARE_HANDLE(HINSTANCE);
PLATFORM_DECLARE_HANDLE(HMENU);
PLATFORM_DECLARE_HANDLE(HBRUSH);
PLATFORM_DECLARE_HANDLE(HDC);
PLATFORM_DECLARE_HANDLE(HICON);
PLATFORM_DECLARE_HANDLE(HFONT);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// --- word and resource helpers ------------------------------------------
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
#define MAKELONG(a, b) \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// --- structures ------------------------------------------------------------
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// Win32 declares FARPROC as returning INT_PTR; here it is the compiler's
// generic function pointer, so that casting it to the real type of an export
// is not flagged as a mismatched function cast.
typedef void (*FARPROC)(void);
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// lParam of WM_NCCREATE and WM_CREATE.
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// Our own opaque record: a recursive lock that the InitializeCriticalSection
// family constructs in place. Its size is fixed so that it can be embedded in
// a host's data; nothing outside the platform looks inside.
typedef struct _RTL_CRITICAL_SECTION {
    alignas(16) unsigned char opaque[96];
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

// --- last-error codes ----------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NOT_ENOUGH_QUOTA 1816L

// --- window messages -----------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SIZE wParam values.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// --- buttons -------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0

// --- combo boxes ---------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// --- statics ---------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L

// --- window styles ---------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// --- message boxes ---------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// --- threads, waits --------------------------------------------------------
#define INFINITE 0xFFFFFFFF
#define STATUS_WAIT_0 ((DWORD)0x00000000L)
#define WAIT_OBJECT_0 ((DWORD)0x00000000L)
#define WAIT_ABANDONED ((DWORD)0x00000080L)
#define WAIT_ABANDONED_0 ((DWORD)0x00000080L)
#define WAIT_TIMEOUT ((DWORD)258L)
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define STILL_ACTIVE ((DWORD)259L)
#define CREATE_SUSPENDED 0x00000004
#define MAXIMUM_WAIT_OBJECTS 64

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN (0x7FFFFFFF)

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// --- drawing ---------------------------------------------------------------
#define CLR_INVALID 0xFFFFFFFF

extern "C" {

// --- errors ------------------------------------------------------------------
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// --- window classes and windows ---------------------------------------------
// Windows of a thread may be created, destroyed and re-parented only by that
// thread; the query functions may be called from any thread. Checked builds
// abort when another thread re-parents a window or runs a window's procedure
// directly (CallWindowProcW); DestroyWindow from another thread fails with
// ERROR_ACCESS_DENIED, as on Win32.
// One class name space for the process: a registered or built-in class's
// name (ignoring case) cannot be registered again, ERROR_CLASS_ALREADY_EXISTS
// (Win32 lets each module register a local class, even one named as a
// system class).
ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
// Built-in classes: "Button", "ComboBox", "Static" (names match ignoring case).
// For a child window hMenu carries the child identifier.
HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Owner thread only. Hides the window, sends WM_DESTROY to it and then to
// every descendant (parents first, all still there), then WM_NCDESTROY to the
// descendants (children first) and to the window last; the handles are
// invalid afterwards.
BOOL WINAPI DestroyWindow(HWND hWnd);
LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI IsWindow(HWND hWnd);
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
int WINAPI GetDlgCtrlID(HWND hWnd);
HWND WINAPI GetParent(HWND hWnd);
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
// Children are kept in creation order: GW_CHILD gives the first created.
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
// Visits every descendant depth first, in creation order, until the callback
// answers FALSE.
BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// Sends WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH (cross-thread: blocks until
// the owner has handled it). SetWindowTextW answers what WM_SETTEXT answered:
// CB_ERR (not FALSE) from a drop-down list, which has no text to set.
BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int WINAPI GetWindowTextLengthW(HWND hWnd);
// Answers nonzero when the window was shown before the call. Showing a
// top-level window activates it and gives it the focus (not SW_SHOWNA,
// SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE or SW_MINIMIZE), as does creating it
// with WS_VISIBLE; hiding the child that has the focus hands the focus to its
// parent.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
// Visible: the window and every ancestor have WS_VISIBLE.
BOOL WINAPI IsWindowVisible(HWND hWnd);
// Answers nonzero when the window was disabled before the call.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
BOOL WINAPI IsWindowEnabled(HWND hWnd);
// The rectangle is relative to the parent's client area. WM_MOVE is sent when
// the position changes and WM_SIZE when the size changes.
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
// Screen coordinates: the sum of the origins of the window and its ancestors.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// Focus and the active window are kept per thread, as on Windows; a window of
// another thread cannot take them (the call answers NULL). Activating another
// top-level window gives it the focus, unless the focus is inside it already.
HWND WINAPI SetFocus(HWND hWnd);
HWND WINAPI GetFocus(void);
HWND WINAPI SetActiveWindow(HWND hWnd);
HWND WINAPI GetActiveWindow(void);
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
// Sends WM_PAINT when the window was invalidated. The built-in controls answer
// WM_PAINT by asking their parent for colours (WM_CTLCOLORBTN for push buttons,
// WM_CTLCOLORSTATIC for statics, radio buttons, check boxes and group boxes).
BOOL WINAPI UpdateWindow(HWND hWnd);
// Works on windows made from a dialog template (form views); the base units
// are the template font's (see platform.h).
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);

// --- messages ----------------------------------------------------------------
// Same thread: calls the window procedure at once. Other thread: queues the
// message for the owner thread and blocks until the owner has handled it,
// handling meanwhile the messages other threads send to this thread's windows.
// Answers 0 for an invalid window or when the owner thread has ended.
LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's owner thread (a null window: the
// calling thread) and returns. Messages are retrieved in posting order. A
// queue holds at most 10,000 posted messages; past that the post fails with
// ERROR_NOT_ENOUGH_QUOTA, as on Win32.
BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Blocks until a posted message arrives, handling sent messages meanwhile.
// Answers 0 for WM_QUIT, -1 for an invalid filter window, nonzero otherwise.
BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Handles pending sent messages, then answers whether a posted one is there.
BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
void WINAPI PostQuitMessage(int nExitCode);
// Hands the box to the presenter the host installed (platform.h) and blocks
// until it answers; the calling thread keeps handling messages sent to its
// windows meanwhile. Answers 0 when no presenter is installed.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// --- threads and synchronisation ---------------------------------------------
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
// Answers the previous suspend count; the thread starts when it reaches 0.
// (DWORD)-1 on failure. An ended thread answers the count it ended with (0
// once its routine has returned) and is not started.
DWORD WINAPI ResumeThread(HANDLE hThread);
// Only a thread that has not started yet can be suspended here (a running
// one: ERROR_NOT_SUPPORTED); an ended thread answers (DWORD)-1 with
// ERROR_ACCESS_DENIED, as on Win32.
DWORD WINAPI SuspendThread(HANDLE hThread);
// A thread that has not started yet is ended with the given exit code. A
// running thread cannot be stopped safely here: the call answers FALSE with
// ERROR_NOT_SUPPORTED and the thread runs on.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
// STILL_ACTIVE until the thread has ended (also while suspended).
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);
int WINAPI GetThreadPriority(HANDLE hThread);
DWORD WINAPI GetCurrentThreadId(void);
DWORD WINAPI GetCurrentProcessId(void);
// Threads: signalled once ended. Events: as set. Finite timeouts run in real
// time even under the virtual clock, so that threads coordinate correctly.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Waiting for all of several objects refuses a handle given twice
// (ERROR_INVALID_PARAMETER), as Win32 does.
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
// Answers WAIT_OBJECT_0 + i when handle i is signalled, WAIT_OBJECT_0 + nCount
// when a message of the kinds in dwWakeMask is waiting for this thread (sent
// messages are then handled by the next PeekMessageW/GetMessageW), WAIT_TIMEOUT
// or WAIT_FAILED. As on Win32, posted messages count only when they arrived
// after the last GetMessageW/PeekMessageW (QS_POSTMESSAGE) or after the last
// one without a filter (QS_ALLPOSTMESSAGE). bWaitAll must be FALSE
// (ERROR_NOT_SUPPORTED otherwise).
DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask);
BOOL WINAPI CloseHandle(HANDLE hObject);
// Unnamed events only: a name makes the call fail with ERROR_NOT_SUPPORTED.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
// Recursive: the owning thread may enter again; it must leave as often.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// --- time --------------------------------------------------------------------
// All three read the one platform clock (real, or virtual in tests).
void WINAPI Sleep(DWORD dwMilliseconds);
DWORD WINAPI GetTickCount(void);
DWORD WINAPI timeGetTime(void);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// --- drawing (only what colour requests need) --------------------------------
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
HDC WINAPI GetDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
HBRUSH WINAPI GetSysColorBrush(int nIndex);

// --- files, modules ----------------------------------------------------------
// Reads one section of a profile file; the rules are written in
// platform/ProfileReader.h. "\" and "/" both separate path components.
DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
BOOL WINAPI PathFileExistsW(LPCWSTR pszPath);
// A bare name (no "/" or "\") is looked up beside the calling module, then
// beside the program; ".so" is added when the name has no extension. The
// calling module is the one holding the return address, so a wrapper that
// tail-calls LoadLibraryW looks up beside its own caller instead. Runs the
// module's attach hook (its application's InitInstance) on first load.
HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// Resolves through the module's export table only: by name, or by ordinal
// given as MAKEINTRESOURCEA(ordinal).
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// At the last release runs the module's detach hook (ExitInstance), then
// unloads it.
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// A null module gives the program's own path.
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

}  // extern "C"

// wcstol for UTF-16 text, as the system's C runtime reads it, with Win32's
// 32-bit long: results are clamped to -2147483648..2147483647 (errno ERANGE)
// and every digit is still consumed, so "0xFFFFFFFF" in base 16 gives
// 2147483647. Leading spaces (the Unicode spaces too) and one sign; digits
// are the decimal digits of the scripts the runtime knows (fullwidth "１２" is
// 12) and ASCII letters below the base. Bases 0 and 16 take a zero followed
// by x or X as the prefix, and a prefix with no hexadecimal digit after it
// converts nothing; base 0 reads a leading zero as octal. Without digits the
// result is 0 and *end is s; an invalid base also sets errno to EINVAL.
long wcstol(const WCHAR* s, WCHAR** end, int base);

#endif  // !_WIN32
