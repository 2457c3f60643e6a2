// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The little drawing state that control-colour requests need: brushes and
// device contexts with a text colour. Nothing is drawn; a front end reads the
// answers.
#include <array>

#include "platform/internal.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Brushes and device contexts are kernel objects in the shared handle table, so a handle is looked
// up, checked for its kind and used under the kernel lock. A brush lasts until DeleteObject and a
// device context from GetDC to ReleaseDC, while system brushes are made on first request and kept.
// The colours are only stored here.
struct BrushObject : KernelObject {
    BrushObject() : KernelObject(ObjectKind::Brush) {}
    COLORREF color = 0;
    bool system = false;  // system brushes are never deleted
};

struct DeviceContextObject : KernelObject {
    DeviceContextObject() : KernelObject(ObjectKind::DeviceContext) {}
    HWND window = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
};

// Call with the kernel lock held. The kind is compared before the cast because the table mixes
// object types and static_pointer_cast checks nothing at run time. The returned pointer shares
// ownership, so the object outlives removal of its handle while the caller holds it.
template <typename T>
std::shared_ptr<T> As(HANDLE h, ObjectKind kind) {
    auto o = LookupHandleLocked(h);
    if (!o || o->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(o);
}

// Classic system colours for the indices the default colouring uses.
COLORREF SystemColor(int index) {
    switch (index) {
        case 5:  // COLOR_WINDOW
            return RGB(255, 255, 255);
        case 15:  // COLOR_BTNFACE
            return RGB(240, 240, 240);
        default:
            return RGB(192, 192, 192);
    }
}

}  // namespace
}  // namespace platform::detail

using namespace platform::detail;

extern "C" {

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->color = color;
    std::lock_guard<std::mutex> guard(KernelLock());
    return static_cast<HBRUSH>(AddHandleLocked(b));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto b = As<BrushObject>(ho, ObjectKind::Brush);
    if (!b) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a system brush reports success but keeps the handle, since GetSysColorBrush still
    // holds it in its cache and hands it out again.
    if (b->system) return TRUE;
    RemoveHandleLocked(ho);
    return TRUE;
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    static std::array<HBRUSH, 32> brushes{};
    if (nIndex < 0 || nIndex >= static_cast<int>(brushes.size())) return nullptr;
    std::lock_guard<std::mutex> guard(KernelLock());
    HBRUSH& slot = brushes[static_cast<size_t>(nIndex)];
    // The cache is shared by all threads, so it is read and filled under the lock. If the handle
    // table is full the slot stays null and the next call tries again.
    if (!slot) {
        auto b = std::make_shared<BrushObject>();
        b->color = SystemColor(nIndex);
        b->system = true;
        slot = static_cast<HBRUSH>(AddHandleLocked(b));
    }
    return slot;
}

HDC WINAPI GetDC(HWND hWnd) {
    auto dc = std::make_shared<DeviceContextObject>();
    dc->window = hWnd;
    std::lock_guard<std::mutex> guard(KernelLock());
    // A null window is accepted; only a non-null handle that names no window fails.
    if (hWnd && !LookupWindowLocked(hWnd)) {
        SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return static_cast<HDC>(AddHandleLocked(dc));
}

int WINAPI ReleaseDC(HWND, HDC hDC) {
    std::lock_guard<std::mutex> guard(KernelLock());
    // The window argument is ignored: the handle alone decides, and one of another kind, such as a
    // brush, answers 0 and is left in place.
    if (!As<DeviceContextObject>(hDC, ObjectKind::DeviceContext)) return 0;
    RemoveHandleLocked(hDC);
    return 1;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto dc = As<DeviceContextObject>(hdc, ObjectKind::DeviceContext);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

}  // extern "C"
