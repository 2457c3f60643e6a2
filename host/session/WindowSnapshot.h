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

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace larkspur {

enum class ControlKind { Page, RadioButton, CheckBox, PushButton, GroupBox, StaticText, ComboBox, Other };

struct ComboItem {
    std::u16string text;
    LRESULT data = 0;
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
    RECT rect{};                   // pixels, relative to the page's top-left corner
    int check = BST_UNCHECKED;     // buttons
    std::vector<ComboItem> items;  // combo boxes
    int selection = CB_ERR;        // combo boxes
};

// The page window first (depth 0), then every descendant depth first in
// creation order, which is the tab order of a dialog template. Empty for an
// invalid window.
std::vector<WindowInfo> SnapshotWindows(HWND page);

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
