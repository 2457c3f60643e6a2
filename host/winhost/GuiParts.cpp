// Windows form only: small pieces the Windows host's windows share.
#include "host/winhost/GuiParts.h"

namespace winhost {

namespace {

constexpr const char16_t* kSubclassProperty = u"LarkspurHostSubclass";

}  // namespace

HFONT CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

void FillWithFaceColour(HDC dc, const RECT& rect) { FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE)); }

bool Subclass::Install(HWND target, SubclassHandler newHandler) {
    Remove();
    if (!target || !IsWindow(target)) return false;
    window = target;
    handler = std::move(newHandler);
    SetPropW(window, kSubclassProperty, this);
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass::Procedure)));
    return previous != nullptr;
}

void Subclass::Remove() {
    if (!window) return;
    if (IsWindow(window)) {
        // Put back only while ours is still the window's procedure; a later
        // subclass on top of ours would otherwise be cut out.
        if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Subclass::Procedure))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kSubclassProperty);
    }
    window = nullptr;
    previous = nullptr;
    handler = nullptr;
}

LRESULT CALLBACK Subclass::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Subclass*>(GetPropW(hwnd, kSubclassProperty));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC next = self->previous;
    if (self->handler) {
        SubclassAnswer answer = self->handler(hwnd, message, wParam, lParam);
        if (answer.handled) return answer.result;
    }
    if (message == WM_NCDESTROY) {
        // The window goes: the object lets go of it before the last message
        // reaches the window's own procedure.
        self->Remove();
    }
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
}

}  // namespace winhost
