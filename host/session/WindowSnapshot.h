// WindowSnapshot: what the page's windows say about themselves at one moment,
// read through the platform's window functions only (EnumChildWindows,
// GetClassNameW, GetWindowTextW, GetWindowLongW, IsWindowVisible,
// IsWindowEnabled, GetWindowRect, BM_GETCHECK and the CB_ messages), the way
// any host could read another module's windows. The terminal front end draws
// from it and the scripted `tree` prints it; nothing here changes a window.
//
// Threads: call on the thread that owns the windows (the host's
// user-interface thread); from another thread every query would be a
// cross-thread send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace larkspur {

enum class ControlKind { Page, RadioButton, CheckBox, PushButton, GroupBox, StaticText, ComboBox, Other };

struct ComboItem {
    std::u16string text;
    LRESULT data = 0;
};

// A combo box's items as a snapshot holds them: shared between snapshots
// (copying a WindowInfo copies no item), and copied only when one changes.
class ComboItems {
public:
    ComboItems() = default;
    ComboItems(std::initializer_list<ComboItem> items);
    explicit ComboItems(std::vector<ComboItem> items);

    size_t size() const { return shared ? shared->items.size() : 0; }
    bool empty() const { return size() == 0; }
    const ComboItem& operator[](size_t index) const { return shared->items[index]; }
    std::vector<ComboItem>::const_iterator begin() const;
    std::vector<ComboItem>::const_iterator end() const;
    void push_back(ComboItem item);

    // The widest item by `width` (at least 1), worked out once per list:
    // the layout asks it at every redraw, and a list may be very long.
    int Widest(int (*width)(const std::u16string& text)) const;

private:
    struct Shared {
        std::vector<ComboItem> items;
        mutable int widest = -1;  // Widest's answer once known
        mutable int (*widestBy)(const std::u16string&) = nullptr;
    };
    std::shared_ptr<const Shared> shared;
};

struct WindowInfo {
    HWND hwnd = nullptr;
    int id = 0;
    int depth = 0;  // 0 for the page itself, 1 for its children, ...
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    ControlKind kind = ControlKind::Other;
    bool shown = false;  // IsWindowVisible: it and every ancestor are shown
    bool enabled = false;
    RECT rect{};                // pixels, relative to the page's top-left corner
    int check = BST_UNCHECKED;  // buttons
    ComboItems items;           // combo boxes
    int selection = CB_ERR;     // combo boxes
};

// The page window first (depth 0), then every descendant depth first in
// creation order, which is the tab order of a dialog template. Empty for an
// invalid window.
//
// A combo box's items are read whole the first time it is seen and when its
// count changes; otherwise each snapshot reads its chosen item and a few
// more in turn, and copies the list only when one of them changed. So the
// chosen item is always current, a list of a page is checked through over
// a few redraws, and an idle redraw of a page with a huge list costs little.
std::vector<WindowInfo> SnapshotWindows(HWND page);

// How many item texts the snapshots have read from combo boxes so far (in
// this thread): a redraw of a page that did not change reads only the items
// it checks, however long its lists are.
size_t ComboItemTextsRead();

// One window on its own (depth 0, rectangle relative to its parent's
// top-left corner, kind from its class and style).
WindowInfo DescribeWindow(HWND window);

// The kind of a window from its class name and style.
ControlKind KindOf(const std::u16string& className, DWORD style);

// One line of the scripted `tree`: indentation by depth, then
// ID CLASS "TEXT" shown|hidden enabled|disabled, then for buttons with a check
// state checked|unchecked, for combo boxes selection=none or
// selection=INDEX data=DATA "ITEM TEXT".
std::string FormatTreeLine(const WindowInfo& window);

}  // namespace larkspur
