// Reads what the page's windows say about themselves, copying a long list only when it changed.
#include "host/session/WindowSnapshot.h"

#include <algorithm>
#include <utility>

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

thread_local size_t gItemTextsRead = 0;

std::u16string ComboItemText(HWND combo, int index) {
    ++gItemTextsRead;
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    LRESULT n = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

ComboItem ReadItem(HWND combo, int index) {
    ComboItem item;
    item.text = ComboItemText(combo, index);
    item.data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return item;
}

bool Same(const ComboItem& a, const ComboItem& b) { return a.data == b.data && a.text == b.text; }

}  // namespace

// The items of the combo boxes seen lately, by window, kept between
// snapshots (of the user-interface thread, which owns the windows).
class ComboItemCache {
public:
    static ComboItems Items(HWND combo, int selection);
    // Forgets the boxes that are no longer windows.
    static void ForgetGone();

private:
    // Items read again per snapshot besides the chosen one: the page's own
    // lists (a few items each) are checked whole each time.
    static constexpr size_t kChecksPerSnapshot = 16;

    struct Entry {
        ComboItems items;
        size_t nextCheck = 0;
    };
    static thread_local std::vector<std::pair<HWND, Entry>> entries;
};

thread_local std::vector<std::pair<HWND, ComboItemCache::Entry>> ComboItemCache::entries;

ComboItems ComboItemCache::Items(HWND combo, int selection) {
    const LRESULT counted = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    const size_t count = counted > 0 ? static_cast<size_t>(counted) : 0;
    auto found = std::find_if(entries.begin(), entries.end(), [combo](const auto& e) { return e.first == combo; });
    if (found == entries.end() || found->second.items.size() != count) {
        std::vector<ComboItem> read;
        read.reserve(count);
        for (size_t i = 0; i < count; ++i) read.push_back(ReadItem(combo, static_cast<int>(i)));
        Entry fresh{ComboItems(std::move(read)), 0};
        if (found == entries.end()) {
            entries.emplace_back(combo, std::move(fresh));
            return entries.back().second.items;
        }
        found->second = std::move(fresh);
        return found->second.items;
    }
    Entry& entry = found->second;
    if (count == 0) return entry.items;
    // The chosen item, then the next few in turn.
    std::vector<size_t> checks;
    if (selection >= 0 && static_cast<size_t>(selection) < count) checks.push_back(static_cast<size_t>(selection));
    for (size_t k = 0; k < std::min(kChecksPerSnapshot, count); ++k) {
        checks.push_back(entry.nextCheck);
        entry.nextCheck = (entry.nextCheck + 1) % count;
    }
    std::vector<std::pair<size_t, ComboItem>> changed;
    for (size_t index : checks) {
        ComboItem now = ReadItem(combo, static_cast<int>(index));
        if (!Same(now, entry.items[index])) changed.emplace_back(index, std::move(now));
    }
    if (!changed.empty()) {
        // Earlier snapshots keep the list they were given.
        std::vector<ComboItem> copy(entry.items.begin(), entry.items.end());
        for (auto& [index, item] : changed) copy[index] = std::move(item);
        entry.items = ComboItems(std::move(copy));
    }
    return entry.items;
}

void ComboItemCache::ForgetGone() {
    std::erase_if(entries, [](const auto& e) { return !IsWindow(e.first); });
}

namespace {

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
        case ControlKind::ComboBox:
            info.selection = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
            info.items = ComboItemCache::Items(hwnd, info.selection);
            break;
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

ComboItems::ComboItems(std::initializer_list<ComboItem> items) : ComboItems(std::vector<ComboItem>(items)) {}

ComboItems::ComboItems(std::vector<ComboItem> items) {
    auto made = std::make_shared<Shared>();
    made->items = std::move(items);
    shared = std::move(made);
}

std::vector<ComboItem>::const_iterator ComboItems::begin() const {
    static const std::vector<ComboItem> kNone;
    return shared ? shared->items.begin() : kNone.begin();
}

std::vector<ComboItem>::const_iterator ComboItems::end() const {
    static const std::vector<ComboItem> kNone;
    return shared ? shared->items.end() : kNone.end();
}

void ComboItems::push_back(ComboItem item) {
    std::vector<ComboItem> items(begin(), end());
    items.push_back(std::move(item));
    *this = ComboItems(std::move(items));
}

int ComboItems::Widest(int (*width)(const std::u16string& text)) const {
    if (!shared) return 1;
    if (shared->widestBy != width) {
        int widest = 1;
        for (const ComboItem& item : shared->items) widest = std::max(widest, width(item.text));
        shared->widest = widest;
        shared->widestBy = width;
    }
    return shared->widest;
}

size_t ComboItemTextsRead() { return gItemTextsRead; }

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
    ComboItemCache::ForgetGone();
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
