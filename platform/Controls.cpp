// Linux only: our own lower floor. On Windows the system's controls are
//
// these, and win/UserActions.cpp plays the user on them.
//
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

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// A combo box with an edit field (CBS_SIMPLE, CBS_DROPDOWN) keeps the field's
// text as its window text; a drop-down list shows its selected item instead.
bool IsDropDownList(const Window& box) { return (box.style & 0x3) == CBS_DROPDOWNLIST; }

// The other auto radio buttons of hwnd's group that a click unchecks: the
// group runs from the nearest WS_GROUP sibling at or before hwnd up to the
// next WS_GROUP sibling, and a click passes over the members that are
// disabled or hidden (by their own style), as Win32's walk through a group
// does, leaving them as they are.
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
        const bool reachable = (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
        if (w != self && reachable && EqualsIgnoreAsciiCase(w->cls->name, u"Button") &&
            ButtonType(w->style) == BS_AUTORADIOBUTTON)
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
        switch (type) {
            case BS_AUTOCHECKBOX:
                w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
                break;
            case BS_AUTO3STATE:
                w->check = (w->check + 1) % 3;
                break;
            case BS_AUTORADIOBUTTON:
                w->check = BST_CHECKED;
                w->style |= WS_TABSTOP;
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

// How CB_FINDSTRING and its kin compare an item's text with the one asked for.
enum class TextMatch { Prefix, Whole };

int ComboFind(const std::vector<ComboItem>& items, int start, const char16_t* text, TextMatch match) {
    if (!text || items.empty()) return CB_ERR;
    std::u16string_view wanted(text);
    int n = static_cast<int>(items.size());
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        std::u16string_view t(items[static_cast<size_t>(i)].text);
        if (match == TextMatch::Whole) {
            if (EqualsIgnoreAsciiCase(t, wanted)) return i;
        } else if (t.size() >= wanted.size() && EqualsIgnoreAsciiCase(t.substr(0, wanted.size()), wanted)) {
            return i;
        }
    }
    return CB_ERR;
}

// The combo box's messages, each on the box's record under the kernel lock.

bool IsItemIndex(const Window& box, int index) { return index >= 0 && index < static_cast<int>(box.items.size()); }

LRESULT ComboAddString(Window& box, const char16_t* text) {
    ComboItem item{text ? std::u16string(text) : std::u16string(), 0};
    size_t pos = box.items.size();
    if (box.style & CBS_SORT) {
        pos = static_cast<size_t>(std::upper_bound(box.items.begin(), box.items.end(), item,
                                                   [](const ComboItem& a, const ComboItem& b) {
                                                       return platform::LessIgnoreAsciiCase(a.text, b.text);
                                                   }) -
                                  box.items.begin());
        if (box.curSel >= static_cast<int>(pos)) ++box.curSel;
    }
    box.items.insert(box.items.begin() + static_cast<ptrdiff_t>(pos), std::move(item));
    return static_cast<LRESULT>(pos);
}

LRESULT ComboInsertString(Window& box, int index, const char16_t* text) {
    const int count = static_cast<int>(box.items.size());
    if (index != -1 && (index < 0 || index > count)) return CB_ERR;
    size_t pos = index == -1 ? box.items.size() : static_cast<size_t>(index);
    box.items.insert(box.items.begin() + static_cast<ptrdiff_t>(pos),
                     ComboItem{text ? std::u16string(text) : std::u16string(), 0});
    if (box.curSel >= static_cast<int>(pos)) ++box.curSel;
    return static_cast<LRESULT>(pos);
}

LRESULT ComboDeleteString(Window& box, int index) {
    if (!IsItemIndex(box, index)) return CB_ERR;
    box.items.erase(box.items.begin() + index);
    if (box.curSel == index)
        box.curSel = CB_ERR;
    else if (box.curSel > index)
        --box.curSel;
    return static_cast<LRESULT>(box.items.size());
}

// -1 or a bad index clears the selection, and answers CB_ERR. The edit field
// of a box that has one shows the item chosen, or nothing.
LRESULT ComboSetCurSel(Window& box, int index) {
    if (!IsItemIndex(box, index)) {
        box.curSel = CB_ERR;
        if (!IsDropDownList(box)) box.text.clear();
        return CB_ERR;
    }
    box.curSel = index;
    if (!IsDropDownList(box)) box.text = box.items[static_cast<size_t>(index)].text;
    return index;
}

LRESULT ComboGetItemText(const Window& box, int index, char16_t* buffer) {
    if (!IsItemIndex(box, index)) return CB_ERR;
    const std::u16string& t = box.items[static_cast<size_t>(index)].text;
    if (!buffer) return CB_ERR;
    std::copy(t.begin(), t.end(), buffer);
    buffer[t.size()] = 0;
    return static_cast<LRESULT>(t.size());
}

LRESULT ComboSelectString(Window& box, int start, const char16_t* text) {
    int found = ComboFind(box.items, start, text, TextMatch::Prefix);
    if (found != CB_ERR) box.curSel = found;
    return found;
}

// A drop-down list shows the selected item's text, a box with an edit field
// the field's.
std::u16string ComboText(const Window& box) {
    if (!IsDropDownList(box)) return box.text;
    return IsItemIndex(box, box.curSel) ? box.items[static_cast<size_t>(box.curSel)].text : std::u16string();
}

LRESULT ComboGetText(const Window& box, size_t room, char16_t* buffer) {
    if (!buffer || room == 0) return 0;
    const std::u16string t = ComboText(box);
    size_t n = std::min(room - 1, t.size());
    std::copy_n(t.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// A drop-down list has no edit field: WM_SETTEXT answers CB_ERR and changes
// nothing, even for a text that names an item. A box with an edit field takes
// the text into it; the selection stays.
LRESULT ComboSetText(Window& box, const char16_t* text) {
    if (IsDropDownList(box)) return CB_ERR;
    box.text = text ? std::u16string(text) : std::u16string();
    return TRUE;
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
            // The tab key enters a group of radio buttons at its checked one,
            // so a radio button's tab stop follows its check.
            if (IsRadio(type)) {
                if (w->check == BST_CHECKED)
                    w->style |= WS_TABSTOP;
                else
                    w->style &= ~static_cast<DWORD>(WS_TABSTOP);
            }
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
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    switch (message) {
        case CB_ADDSTRING:
            return ComboAddString(*w, text);
        case CB_INSERTSTRING:
            return ComboInsertString(*w, index, text);
        case CB_DELETESTRING:
            return ComboDeleteString(*w, index);
        case CB_GETCOUNT:
            return static_cast<LRESULT>(w->items.size());
        case CB_GETCURSEL:
            return w->curSel;
        case CB_SETCURSEL:
            return ComboSetCurSel(*w, index);
        case CB_GETLBTEXT:
            return ComboGetItemText(*w, index, reinterpret_cast<char16_t*>(lParam));
        case CB_GETLBTEXTLEN:
            if (!IsItemIndex(*w, index)) return CB_ERR;
            return static_cast<LRESULT>(w->items[static_cast<size_t>(index)].text.size());
        case CB_RESETCONTENT:
            w->items.clear();
            w->curSel = CB_ERR;
            if (!IsDropDownList(*w)) w->text.clear();
            // Always TRUE, whatever the message's page says about CB_OKAY
            // (its later remarks correct it).
            return TRUE;
        case CB_GETITEMDATA:
            if (!IsItemIndex(*w, index)) return CB_ERR;
            return static_cast<LRESULT>(w->items[static_cast<size_t>(index)].data);
        case CB_SETITEMDATA:
            if (!IsItemIndex(*w, index)) return CB_ERR;
            w->items[static_cast<size_t>(index)].data = static_cast<DWORD_PTR>(lParam);
            return TRUE;
        case CB_FINDSTRING:
            return ComboFind(w->items, index, text, TextMatch::Prefix);
        case CB_FINDSTRINGEXACT:
            return ComboFind(w->items, index, text, TextMatch::Whole);
        case CB_SELECTSTRING:
            return ComboSelectString(*w, index, text);
        case CB_SHOWDROPDOWN:
            w->droppedDown = wParam != 0;
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return w->droppedDown ? TRUE : FALSE;
        case WM_GETTEXT:
            return ComboGetText(*w, static_cast<size_t>(wParam), reinterpret_cast<char16_t*>(lParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(ComboText(*w).size());
        case WM_SETTEXT:
            return ComboSetText(*w, text);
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
