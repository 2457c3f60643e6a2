/*
 * Turns an existing main window into a framed one with a menu, shortcuts, a status bar and a
 * button around a page of fixed size. The constructor subclasses the main window and the container
 * first, then creates the controls, sizes the window from the page outwards and lays it out. Menu
 * entries, shortcuts and the button meet as WM_COMMAND in OnMainMessage, which calls the one
 * command handler; closing by the user arrives there as WM_SYSCOMMAND and becomes the exit
 * command. Messages not answered here go on to the windows' own procedures.
 */
#include "host/winhost/WinFrame.h"

#include <commctrl.h>

#include <iterator>

namespace winhost {

namespace {

// comctl32's status bar (STATUSCLASSNAMEW, spelt here as UTF-16 text).
constexpr const char16_t* kStatusBarClass = u"msctls_statusbar32";

constexpr int kMargin = 10;
constexpr int kButtonGap = 8;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
// The status bar's second part, which names the printer.
constexpr int kPrinterPartWidth = 250;
// Outside the range IsFrameCommand accepts, so the bar's id is not taken for a command.
constexpr int kStatusBarId = 200;

// Fixed size: the page has one size, so the frame has one too.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

constexpr WORD Id(FrameCommand command) { return static_cast<WORD>(command); }

// Relies on the enum's values being consecutive, 101 to 109, with kExport first and kCommit last;
// a command added outside these two would not be recognised.
bool IsFrameCommand(WORD id) { return id >= Id(FrameCommand::kExport) && id <= Id(FrameCommand::kCommit); }

struct MenuItem {
    FrameCommand command;
    const char16_t* label;  // null: a separator before the command
};

// For a row without a label only the separator is added and its command is ignored, so the same
// command may appear again in the next row with its text.
void AddItems(HMENU popup, std::initializer_list<MenuItem> items) {
    for (const MenuItem& item : items) {
        if (!item.label) {
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(popup, MF_STRING, Id(item.command), item.label);
    }
}

}  // namespace

WinFrame::WinFrame(HWND mainWindow, HWND containerWindow, int width, int height, CommandHandler commandHandler)
    : main(mainWindow),
      container(containerWindow),
      pageWidth(width),
      pageHeight(height),
      handler(std::move(commandHandler)) {
    // Installed before the window is changed below, so the WM_SIZE messages these changes cause
    // already reach Layout; it therefore has to cope with a status bar and button that are still
    // null.
    mainSubclass.Install(main, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return OnMainMessage(w, m, wp, lp); });
    containerSubclass.Install(
        container, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return OnContainerMessage(w, m, wp, lp); });

    // The keyboard moves from the page's controls to the frame's button and
    // back: both windows on the way hold controls.
    SetWindowLongW(main, GWL_EXSTYLE, GetWindowLongW(main, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    SetWindowLongW(container, GWL_EXSTYLE, GetWindowLongW(container, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // Only the visibility survives from the old style; all other bits are replaced by the
    // fixed-size frame's.
    SetWindowLongW(main, GWL_STYLE, (GetWindowLongW(main, GWL_STYLE) & WS_VISIBLE) | kFrameStyle);

    font = CreateMessageFont();
    BuildMenu();
    // Created with no size because a status bar chooses its own height. It must exist before
    // SizeWindowToContent, which adds that height to the window.
    statusBar = CreateWindowExW(0, kStatusBarClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), GetModuleHandleW(nullptr),
                                nullptr);
    // The command's value serves as the control's id, so a click arrives with the same id as the
    // menu entry and F5.
    setButton =
        CreateWindowExW(0, u"Button", u"&Set", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, kButtonWidth,
                        kButtonHeight, main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id(FrameCommand::kSet))),
                        GetModuleHandleW(nullptr), nullptr);
    if (font) SendMessageW(setButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    static const ACCEL kShortcuts[] = {
        {FVIRTKEY | FCONTROL, 'E', Id(FrameCommand::kExport)},
        {FVIRTKEY | FCONTROL, 'I', Id(FrameCommand::kImport)},
        {FVIRTKEY, VK_F5, Id(FrameCommand::kSet)},
    };
    shortcuts = CreateAcceleratorTableW(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts)));

    // The style change takes effect with a new frame.
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SizeWindowToContent();
    // Called directly as well, since no WM_SIZE comes when the window already had the computed
    // size.
    Layout();
}

// The subclasses go first, so that destroying the controls sends no message into a half-destroyed
// frame. The menu is taken off the window before it is destroyed, which keeps the window from
// holding a dead handle, and the font goes after the button that uses it.
WinFrame::~WinFrame() {
    mainSubclass.Remove();
    containerSubclass.Remove();
    if (main && IsWindow(main) && GetMenu(main) == menu) SetMenu(main, nullptr);
    if (menu) DestroyMenu(menu);
    if (statusBar && IsWindow(statusBar)) DestroyWindow(statusBar);
    if (setButton && IsWindow(setButton)) DestroyWindow(setButton);
    if (shortcuts) DestroyAcceleratorTable(shortcuts);
    if (font) DeleteObject(font);
}

void WinFrame::BuildMenu() {
    menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AddItems(file, {
                       {FrameCommand::kExport, u"&Export settings...\tCtrl+E"},
                       {FrameCommand::kImport, u"&Import settings...\tCtrl+I"},
                       {FrameCommand::kExit, nullptr},
                       {FrameCommand::kExit, u"E&xit\tAlt+F4"},
                   });
    HMENU printer = CreatePopupMenu();
    AddItems(printer, {
                          {FrameCommand::kSet, u"&Set (write to the printer)\tF5"},
                          {FrameCommand::kReadPrinterSettings, u"&Read printer settings (from the store)"},
                      });
    HMENU page = CreatePopupMenu();
    AddItems(page, {
                       {FrameCommand::kLeavePage, u"&Leave the page"},
                       {FrameCommand::kShowPage, u"&Show the page"},
                       {FrameCommand::kReload, nullptr},
                       {FrameCommand::kReload, u"&Reload the page"},
                       {FrameCommand::kCommit, u"&Commit the edits"},
                   });
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(printer), u"&Printer");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(page), u"P&age");
    SetMenu(main, menu);
}

// Computes the client area first and lets AdjustWindowRectEx add the caption, borders and menu
// bar. A page of 600 x 400 needs a client area 620 wide and 454 high, plus the status bar. The
// styles are read back from the window, so they must be set before this runs.
void WinFrame::SizeWindowToContent() {
    RECT status{};
    if (statusBar) GetWindowRect(statusBar, &status);
    const int statusHeight = status.bottom - status.top;
    RECT client{0, 0, pageWidth + 2 * kMargin,
                kMargin + pageHeight + kButtonGap + kButtonHeight + kMargin + statusHeight};
    const DWORD style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE));
    AdjustWindowRectEx(&client, style, menu != nullptr, exStyle);
    SetWindowPos(main, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinFrame::Layout() {
    RECT client{};
    GetClientRect(main, &client);
    if (statusBar) {
        SendMessageW(statusBar, WM_SIZE, 0, 0);  // the bar places itself along the bottom
        const int width = client.right - client.left;
        // These are right edges, not widths; -1 means up to the bar's end. At 620 pixels the first
        // part ends at 370 and leaves 250 for the printer; at 250 or less the bar is halved, so
        // the first edge cannot become zero or negative through the subtraction.
        int parts[2] = {width > kPrinterPartWidth ? width - kPrinterPartWidth : width / 2, -1};
        SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    }
    MoveWindow(container, kMargin, kMargin, pageWidth, pageHeight, TRUE);
    // Right-aligned with the page: for 600 x 400 the button's corner is at 514, 418.
    if (setButton)
        MoveWindow(setButton, kMargin + pageWidth - kButtonWidth, kMargin + pageHeight + kButtonGap, kButtonWidth,
                   kButtonHeight, TRUE);
}

void WinFrame::Present(int showCommand) {
    RECT work{};
    RECT window{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(main, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = work.left + ((work.right - work.left) - width) / 2;
    int y = work.top + ((work.bottom - work.top) - height) / 2;
    // A window larger than the work area would get a start outside it: 1400 pixels on 1280 gives
    // 60 to the left. Pinning it to the left and top edges keeps the start of the caption in view.
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(main, showCommand);
    UpdateWindow(main);
}

void WinFrame::SetStatus(const std::u16string& text) {
    if (statusBar) SendMessageW(statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WinFrame::SetPrinterText(const std::u16string& text) {
    if (statusBar) SendMessageW(statusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

std::u16string WinFrame::Status() const {
    if (!statusBar) return {};
    const LRESULT lengthAndType = SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0);
    // The low word is the length without the terminator, the high word the drawing type. The
    // message writes a terminator as well, so five characters need room for six, and the resize
    // cuts the extra one off.
    std::u16string text(static_cast<size_t>(LOWORD(lengthAndType)) + 1, u'\0');
    SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(lengthAndType));
    return text;
}

// Export, import, reading the printer settings and exit do not depend on the page and keep their
// state. The button follows the Set entry, and the bar is redrawn at the end.
void WinFrame::SetPageShown(bool shown) {
    auto offer = [this](FrameCommand command, bool enabled) {
        EnableMenuItem(menu, Id(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    offer(FrameCommand::kSet, shown);
    offer(FrameCommand::kLeavePage, shown);
    offer(FrameCommand::kReload, shown);
    offer(FrameCommand::kCommit, shown);
    offer(FrameCommand::kShowPage, !shown);
    if (setButton) EnableWindow(setButton, shown);
    DrawMenuBar(main);
}

void WinFrame::OfferOnlyExit() {
    // Walks the ids numerically, so it too depends on the enum having no gaps.
    for (WORD id = Id(FrameCommand::kExport); id <= Id(FrameCommand::kCommit); ++id)
        if (id != Id(FrameCommand::kExit)) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    if (setButton) EnableWindow(setButton, FALSE);
    if (shortcuts) DestroyAcceleratorTable(shortcuts);
    // Null makes TranslateShortcut answer false from now on and keeps the destructor from
    // destroying the table a second time.
    shortcuts = nullptr;
    DrawMenuBar(main);
}

// TranslateAcceleratorW sends the WM_COMMAND straight to the main window, so the command handler
// has already run when this returns true.
bool WinFrame::TranslateShortcut(MSG& message) {
    return shortcuts && TranslateAcceleratorW(main, shortcuts, &message) != 0;
}

// An empty answer means "not handled" and lets the window's own procedure see the message.
SubclassAnswer WinFrame::OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam);
            // Menu entries and shortcuts carry no control handle. A control must be the frame's
            // own button, and the notification a click; a page control that happens to share an id
            // is passed on.
            const bool fromMenuOrKey = lParam == 0;
            const bool fromButton = reinterpret_cast<HWND>(lParam) == setButton && HIWORD(wParam) == BN_CLICKED;
            if (IsFrameCommand(id) && (fromMenuOrKey || fromButton)) {
                if (handler) handler(static_cast<FrameCommand>(id));
                return {true, 0};
            }
            return {};
        }
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command internally, so they are masked off:
            // 0xF061 still counts as SC_CLOSE (0xF060). Answering it here keeps the default
            // procedure from turning it into a WM_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                if (handler) handler(FrameCommand::kExit);
                return {true, 0};
            }
            return {};
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            FillWithFaceColour(reinterpret_cast<HDC>(wParam), client);
            return {true, 1};
        }
        case WM_SETCURSOR: {
            const HWND under = reinterpret_cast<HWND>(wParam);
            // Child windows pass this message up to their parents, so the window under the cursor
            // may be a control in the page. Only the bare surfaces get the arrow here; for a
            // control the message goes on, and its own cursor is not overridden.
            if (LOWORD(lParam) == HTCLIENT && (under == main || under == container)) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
                return {true, TRUE};
            }
            return {};
        }
        case WM_SIZE:
            Layout();
            return {};
        // With these handles null the destructor does not try to destroy them again. The shortcuts
        // and the font do not belong to the window, so they stay for the destructor to free.
        case WM_NCDESTROY:
            // The menu and the frame's controls go with the window.
            menu = nullptr;
            statusBar = nullptr;
            setButton = nullptr;
            return {};
        default:
            return {};
    }
}

// Paints the container in the same colour as the main window, so no edge shows between them; the 1
// tells Windows that the background is done.
SubclassAnswer WinFrame::OnContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_ERASEBKGND) return {};
    RECT client{};
    GetClientRect(window, &client);
    FillWithFaceColour(reinterpret_cast<HDC>(wParam), client);
    return {true, 1};
}

}  // namespace winhost
