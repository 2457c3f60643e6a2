// The built-in control classes: "Button" (push buttons, check boxes, radio
// buttons, group boxes), "ComboBox" (the drop-down list kind) and "Static".
//
// They answer the messages the way their Win32 counterparts do, including
// the CB_ERR results for empty boxes and bad indices, and a click notifies the
// parent with WM_COMMAND. State lives in the window record; it is read and
// changed only under the kernel lock, and messages to other windows (the
// parent's notification, unchecking the rest of a radio group) are sent with
// the lock released.
#include <algorithm>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

DWORD ButtonType(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The other auto radio buttons of hwnd's group: the group runs from the
// nearest WS_GROUP sibling at or before hwnd up to the next WS_GROUP sibling.
std::vector<HWND> OtherAutoRadiosLocked(Window* self) {
    std::vector<HWND> result;
    Window* parent = LookupWindowLocked(self->parent);
    if (!parent) return result;
    const auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), self->handle);
    if (it == siblings.end()) return result;
    size_t start = static_cast<size_t>(it - siblings.begin());
    while (start > 0) {
        Window* w = LookupWindowLocked(siblings[start]);
        if (w && (w->style & WS_GROUP)) break;
        --start;
    }
    for (size_t i = start; i < siblings.size(); ++i) {
        Window* w = LookupWindowLocked(siblings[i]);
        if (!w) continue;
        if (i > start && (w->style & WS_GROUP)) break;
        if (w != self && EqualsIgnoreAsciiCase(w->cls->name, u"Button") && ButtonType(w->style) == BS_AUTORADIOBUTTON)
            result.push_back(siblings[i]);
    }
    return result;
}

void NotifyParent(HWND hwnd, WORD code) {
    HWND parent;
    int id;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w || !w->parent) return;
        parent = w->parent;
        id = w->id;
    }
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ButtonClick(HWND hwnd) {
    DWORD type;
    std::vector<HWND> others;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w || (w->style & WS_DISABLED)) return 0;
        type = ButtonType(w->style);
        if (type == BS_GROUPBOX) return 0;
        switch (type) {
            case BS_AUTOCHECKBOX:
                w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
                break;
            case BS_AUTO3STATE:
                w->check = (w->check + 1) % 3;
                break;
            case BS_AUTORADIOBUTTON:
                w->check = BST_CHECKED;
                others = OtherAutoRadiosLocked(w);
                break;
            default:
                break;
        }
    }
    // A click takes the focus, as the mouse press does.
    SetFocus(hwnd);
    for (HWND other : others) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    NotifyParent(hwnd, BN_CLICKED);
    return 0;
}

void PaintControl(HWND hwnd) { RequestControlColor(hwnd); }

int ComboFind(const std::vector<ComboItem>& items, int start, const char16_t* text, bool exact) {
    if (!text || items.empty()) return CB_ERR;
    std::u16string_view wanted(text);
    int n = static_cast<int>(items.size());
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        std::u16string_view t(items[static_cast<size_t>(i)].text);
        if (exact) {
            if (EqualsIgnoreAsciiCase(t, wanted)) return i;
        } else if (t.size() >= wanted.size() && EqualsIgnoreAsciiCase(t.substr(0, wanted.size()), wanted)) {
            return i;
        }
    }
    return CB_ERR;
}

bool LessIgnoreCase(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case BM_GETCHECK: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hwnd);
            if (!w || !IsCheckable(ButtonType(w->style))) return BST_UNCHECKED;
            return w->check;
        }
        case BM_SETCHECK: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hwnd);
            if (!w) return 0;
            DWORD type = ButtonType(w->style);
            if (!IsCheckable(type)) return 0;
            int state = static_cast<int>(wParam);
            if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) state = BST_CHECKED;
            w->check = (state == BST_CHECKED || state == BST_INDETERMINATE) ? state : BST_UNCHECKED;
            return 0;
        }
        case BM_GETSTATE: {
            ThreadState* self = CurrentThread();
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hwnd);
            if (!w) return 0;
            LRESULT state = IsCheckable(ButtonType(w->style)) ? w->check : 0;
            if (w->pushed) state |= BST_PUSHED;
            if (self->focus == hwnd) state |= BST_FOCUS;
            return state;
        }
        case BM_SETSTATE: {
            std::lock_guard<std::mutex> guard(KernelLock());
            if (Window* w = LookupWindowLocked(hwnd)) w->pushed = wParam != 0;
            return 0;
        }
        case BM_SETSTYLE: {
            std::lock_guard<std::mutex> guard(KernelLock());
            if (Window* w = LookupWindowLocked(hwnd))
                w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
            return 0;
        }
        case BM_CLICK:
            return ButtonClick(hwnd);
        case WM_PAINT:
            PaintControl(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    if (!w) return 0;
    auto& items = w->items;
    int count = static_cast<int>(items.size());
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (message) {
        case CB_ADDSTRING: {
            auto* text = reinterpret_cast<const char16_t*>(lParam);
            ComboItem item{text ? std::u16string(text) : std::u16string(), 0};
            size_t pos = items.size();
            if (w->style & CBS_SORT) {
                pos = static_cast<size_t>(std::upper_bound(items.begin(), items.end(), item,
                                                           [](const ComboItem& a, const ComboItem& b) {
                                                               return LessIgnoreCase(a.text, b.text);
                                                           }) -
                                          items.begin());
                if (w->curSel >= static_cast<int>(pos)) ++w->curSel;
            }
            items.insert(items.begin() + static_cast<ptrdiff_t>(pos), std::move(item));
            return static_cast<LRESULT>(pos);
        }
        case CB_INSERTSTRING: {
            auto* text = reinterpret_cast<const char16_t*>(lParam);
            if (index != -1 && (index < 0 || index > count)) return CB_ERR;
            size_t pos = index == -1 ? items.size() : static_cast<size_t>(index);
            items.insert(items.begin() + static_cast<ptrdiff_t>(pos),
                         ComboItem{text ? std::u16string(text) : std::u16string(), 0});
            if (w->curSel >= static_cast<int>(pos)) ++w->curSel;
            return static_cast<LRESULT>(pos);
        }
        case CB_DELETESTRING: {
            if (!valid(index)) return CB_ERR;
            items.erase(items.begin() + index);
            if (w->curSel == index)
                w->curSel = CB_ERR;
            else if (w->curSel > index)
                --w->curSel;
            return static_cast<LRESULT>(items.size());
        }
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return w->curSel;
        case CB_SETCURSEL:
            // -1 or a bad index clears the selection, and answers CB_ERR.
            if (!valid(index)) {
                w->curSel = CB_ERR;
                return CB_ERR;
            }
            w->curSel = index;
            return index;
        case CB_GETLBTEXT: {
            if (!valid(index)) return CB_ERR;
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            const std::u16string& t = items[static_cast<size_t>(index)].text;
            if (!buffer) return CB_ERR;
            std::copy(t.begin(), t.end(), buffer);
            buffer[t.size()] = 0;
            return static_cast<LRESULT>(t.size());
        }
        case CB_GETLBTEXTLEN:
            if (!valid(index)) return CB_ERR;
            return static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size());
        case CB_RESETCONTENT:
            items.clear();
            w->curSel = CB_ERR;
            return CB_OKAY;
        case CB_GETITEMDATA:
            if (!valid(index)) return CB_ERR;
            return static_cast<LRESULT>(items[static_cast<size_t>(index)].data);
        case CB_SETITEMDATA:
            if (!valid(index)) return CB_ERR;
            items[static_cast<size_t>(index)].data = static_cast<DWORD_PTR>(lParam);
            return TRUE;
        case CB_FINDSTRING:
            return ComboFind(items, index, reinterpret_cast<const char16_t*>(lParam), false);
        case CB_FINDSTRINGEXACT:
            return ComboFind(items, index, reinterpret_cast<const char16_t*>(lParam), true);
        case CB_SELECTSTRING: {
            int found = ComboFind(items, index, reinterpret_cast<const char16_t*>(lParam), false);
            if (found != CB_ERR) w->curSel = found;
            return found;
        }
        case CB_SHOWDROPDOWN:
            w->droppedDown = wParam != 0;
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return w->droppedDown ? TRUE : FALSE;
        case WM_GETTEXT: {
            // A drop-down list shows the selected item's text.
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            size_t room = static_cast<size_t>(wParam);
            if (!buffer || room == 0) return 0;
            std::u16string t = valid(w->curSel) ? items[static_cast<size_t>(w->curSel)].text : std::u16string();
            size_t n = std::min(room - 1, t.size());
            std::copy_n(t.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return valid(w->curSel) ? static_cast<LRESULT>(items[static_cast<size_t>(w->curSel)].text.size()) : 0;
        case WM_SETTEXT: {
            // A drop-down list has no edit field: the text must name an item.
            int found = ComboFind(items, -1, reinterpret_cast<const char16_t*>(lParam), true);
            if (found == CB_ERR) return CB_ERR;
            w->curSel = found;
            return TRUE;
        }
        case WM_PAINT:
            lock.unlock();
            PaintControl(hwnd);
            return 0;
        default:
            lock.unlock();
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintControl(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

BOOL ClickButton(HWND button) {
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(button);
        if (!w) {
            SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->style & WS_DISABLED) return FALSE;
    }
    SendMessageW(button, BM_CLICK, 0, 0);
    return TRUE;
}

BOOL SelectComboItemAsUser(HWND combo, int index) {
    int previous;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(combo);
        if (!w) {
            SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->style & WS_DISABLED) return FALSE;
        if (index < 0 || index >= static_cast<int>(w->items.size())) return FALSE;
        previous = w->curSel;
    }
    if (SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR) return FALSE;
    if (previous != index) NotifyParent(combo, CBN_SELCHANGE);
    return TRUE;
}

HBRUSH RequestControlColor(HWND control) {
    HWND parent;
    UINT message;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(control);
        if (!w) {
            SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        parent = w->parent;
        message = WM_CTLCOLORSTATIC;
        if (EqualsIgnoreAsciiCase(w->cls->name, u"Button")) {
            DWORD type = ButtonType(w->style);
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) message = WM_CTLCOLORBTN;
        } else if (EqualsIgnoreAsciiCase(w->cls->name, u"ComboBox")) {
            message = WM_CTLCOLORLISTBOX;
        }
    }
    HDC dc = GetDC(control);
    HBRUSH brush;
    if (parent) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    } else {
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    }
    ReleaseDC(control, dc);
    return brush;
}

}  // namespace platform
