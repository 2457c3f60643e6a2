// Windows form; the Linux form is toolkit/CFormViewCreate.cpp.
//
// The form view's window on the system's window manager: a modeless child
// dialog made from the dialog resource of the module that constructed the
// view, with the style its creator asks for, attached to the view from its
// first message on.
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit/CFormView.h"
#include "platform/toolkit/WindowBinding.h"
#include "platform/win32.h"

namespace {

// The header of a dialog resource in its extended form (windres writes
// DIALOGEX that way); the classic form is DLGTEMPLATE.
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

// The view's own handlers run first (the dialog is subclassed from its first
// message); what reaches the dialog procedure gets the dialog manager's
// defaults. The focus stays where it is when the view is made, as it does
// for any other child window.
INT_PTR CALLBACK FormViewDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct DialogRequest {
    HINSTANCE instance;
    const std::vector<BYTE>* resource;
    HWND parent;
};

}  // namespace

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
    if (pParentWnd) dwStyle |= WS_CHILD;
    *style = dwStyle | (*style & kTemplateLayoutBits);

    DialogRequest request{instance, &resource, pParentWnd ? pParentWnd->m_hWnd : nullptr};
    HWND h = platform::toolkit::CreateAttached(
        this,
        [](void* context) -> HWND {
            const DialogRequest& r = *static_cast<const DialogRequest*>(context);
            return CreateDialogIndirectParamW(r.instance, reinterpret_cast<LPCDLGTEMPLATEW>(r.resource->data()),
                                              r.parent, &FormViewDialogProc, 0);
        },
        &request);
    if (!h) return FALSE;
    if (dwStyle & WS_CHILD) SetWindowLongPtrW(h, GWLP_ID, static_cast<LONG_PTR>(nID));
    if (lpszWindowName) ::SetWindowTextW(h, lpszWindowName);
    // An empty rectangle keeps the template's size.
    RECT made;
    ::GetWindowRect(h, &made);
    const int width = rect.right > rect.left ? rect.right - rect.left : made.right - made.left;
    const int height = rect.bottom > rect.top ? rect.bottom - rect.top : made.bottom - made.top;
    ::MoveWindow(h, rect.left, rect.top, width, height, FALSE);
    return TRUE;
}
