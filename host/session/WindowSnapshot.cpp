#include "host/session/WindowSnapshot.h"

#include "host/session/TextCells.h"
#include "platform/TextConversion.h"

namespace larkspur {

namespace {

bool SameAsciiIgnoringCase(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

std::u16string ClassNameOf(HWND hwnd) {
    char16_t buffer[256] = {};
    int n = GetClassNameW(hwnd, buffer, 256);
    return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::u16string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int n = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::u16string ComboItemText(HWND combo, int index) {
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    LRESULT n = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

int DepthBelow(HWND window, HWND page) {
    int depth = 0;
    for (HWND w = window; w && w != page; w = GetParent(w)) ++depth;
    return depth;
}

WindowInfo Describe(HWND hwnd, HWND page, const RECT& pageRect) {
    WindowInfo info;
    info.hwnd = hwnd;
    info.id = GetDlgCtrlID(hwnd);
    info.depth = hwnd == page ? 0 : DepthBelow(hwnd, page);
    info.className = ClassNameOf(hwnd);
    info.text = TextOf(hwnd);
    info.style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    info.kind = hwnd == page ? ControlKind::Page : KindOf(info.className, info.style);
    info.shown = IsWindowVisible(hwnd) != FALSE;
    info.enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT r{};
    if (GetWindowRect(hwnd, &r)) {
        info.rect = {r.left - pageRect.left, r.top - pageRect.top, r.right - pageRect.left, r.bottom - pageRect.top};
    }
    switch (info.kind) {
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            info.check = static_cast<int>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
            break;
        case ControlKind::ComboBox: {
            LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                ComboItem item;
                item.text = ComboItemText(hwnd, static_cast<int>(i));
                item.data = SendMessageW(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
                info.items.push_back(std::move(item));
            }
            info.selection = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
            break;
        }
        default:
            break;
    }
    return info;
}

struct EnumState {
    HWND page;
    RECT pageRect;
    std::vector<WindowInfo>* windows;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<EnumState*>(lParam);
    state->windows->push_back(Describe(hwnd, state->page, state->pageRect));
    return TRUE;
}

}  // namespace

ControlKind KindOf(const std::u16string& className, DWORD style) {
    if (SameAsciiIgnoringCase(className, u"Button")) {
        switch (style & BS_TYPEMASK) {
            case BS_AUTORADIOBUTTON:
            case BS_RADIOBUTTON:
                return ControlKind::RadioButton;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                return ControlKind::CheckBox;
            case BS_GROUPBOX:
                return ControlKind::GroupBox;
            default:
                return ControlKind::PushButton;
        }
    }
    if (SameAsciiIgnoringCase(className, u"ComboBox")) return ControlKind::ComboBox;
    if (SameAsciiIgnoringCase(className, u"Static")) return ControlKind::StaticText;
    return ControlKind::Other;
}

WindowInfo DescribeWindow(HWND window) {
    RECT parentRect{};
    HWND parent = GetParent(window);
    if (parent) GetWindowRect(parent, &parentRect);
    // Described against its parent, so it is never taken for the page.
    WindowInfo info = Describe(window, parent, parentRect);
    info.depth = 0;
    return info;
}

std::vector<WindowInfo> SnapshotWindows(HWND page) {
    std::vector<WindowInfo> windows;
    if (!IsWindow(page)) return windows;
    RECT pageRect{};
    GetWindowRect(page, &pageRect);
    windows.push_back(Describe(page, page, pageRect));
    EnumState state{page, pageRect, &windows};
    EnumChildWindows(page, &CollectChild, reinterpret_cast<LPARAM>(&state));
    return windows;
}

std::string FormatTreeLine(const WindowInfo& w) {
    std::string line(static_cast<size_t>(w.depth) * 2, ' ');
    line += std::to_string(w.id) + " " + platform::CodePointsToUtf8(platform::Utf16ToCodePoints(w.className)) + " " +
            QuoteForLine(w.text);
    line += w.shown ? " shown" : " hidden";
    line += w.enabled ? " enabled" : " disabled";
    if (w.kind == ControlKind::RadioButton || w.kind == ControlKind::CheckBox)
        line += w.check == BST_CHECKED ? " checked" : " unchecked";
    if (w.kind == ControlKind::ComboBox) {
        if (w.selection < 0 || w.selection >= static_cast<int>(w.items.size())) {
            line += " selection=none";
        } else {
            const ComboItem& item = w.items[static_cast<size_t>(w.selection)];
            line += " selection=" + std::to_string(w.selection) + " data=" + std::to_string(item.data) + " " +
                    QuoteForLine(item.text);
        }
        line += " items=" + std::to_string(w.items.size());
    }
    return line;
}

}  // namespace larkspur
