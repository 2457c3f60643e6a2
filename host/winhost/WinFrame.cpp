// Windows form only: the menu bar, shortcuts, status bar, Set button and scrolling viewport that make the main window a
// frame.
#include "host/winhost/WinFrame.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "platform/TextConversion.h"

namespace winhost {

namespace {

using larkspur::UiText;

// comctl32's status bar and tooltip (STATUSCLASSNAMEW and TOOLTIPS_CLASSW,
// spelt here as UTF-16 text).
constexpr const char16_t* kStatusBarClass = u"msctls_statusbar32";
constexpr const char16_t* kTooltipClass = u"tooltips_class32";
constexpr const char16_t* kViewportClass = u"LarkspurFrameViewport";

// The page lies this far from the viewport's left, top and right edges, so a page 600 wide makes
// content 620 wide. The same gap separates the Set button from the status bar.
constexpr int kMargin = 10;
constexpr int kButtonGap = 8;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
// The status bar's second part, which names the printer.
constexpr int kPrinterPartWidth = 250;
constexpr int kStatusBarId = 200;
constexpr int kViewportId = 201;
// The status bar's sentence is tool 1 of its tooltip.
constexpr UINT_PTR kStatusTool = 1;
// A scroll bar's arrow, and a notch of the mouse wheel, move this far.
constexpr int kScrollLine = 20;
// The smallest client area: the button row, the status bar and a strip of
// the page; the rest of the page is scrolled to.
constexpr int kMinClientWidth = 2 * kMargin + 2 * kButtonWidth;
constexpr int kMinViewportHeight = 80;

// A frame that can be sized and maximised; the page keeps its size inside it.
constexpr DWORD kFrameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

// A command's value doubles as its menu item id, its shortcut id and, for Set, the button's
// control id, so one WM_COMMAND branch serves all three.
constexpr WORD Id(FrameCommand command) { return static_cast<WORD>(command); }

// The range tests need kExport to be the lowest command and kChangeDataFile the highest: a command
// outside them would be ignored by OnMainMessage and left enabled by OfferOnlyExit.
constexpr WORD kFirstCommand = Id(FrameCommand::kExport);
constexpr WORD kLastCommand = Id(FrameCommand::kChangeDataFile);

bool IsFrameCommand(WORD id) { return id >= kFirstCommand && id <= kLastCommand; }

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// The shortcut here is only the text shown beside the label. The keys themselves are in the
// accelerator table the constructor makes, so the two must be kept in step.
struct MenuItem {
    FrameCommand command;
    UiText label;
    UiText shortcut;
    bool separatorBefore = false;
    bool hasShortcut = true;
};

void AddItems(HMENU popup, const larkspur::UtilityTexts& texts, std::initializer_list<MenuItem> items) {
    for (const MenuItem& item : items) {
        if (item.separatorBefore) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        std::u16string label = Wide(texts.Get(item.label));
        // In a menu label a tab starts the right-hand column, where shortcuts are shown.
        if (item.hasShortcut) label += u"\t" + Wide(texts.Get(item.shortcut));
        AppendMenuW(popup, MF_STRING, Id(item.command), label.c_str());
    }
}

// The label also fills the shortcut field, which AddItems does not read when hasShortcut is false.
MenuItem Plain(FrameCommand command, UiText label, bool separatorBefore = false) {
    return MenuItem{command, label, label, separatorBefore, false};
}

}  // namespace

WinFrame::WinFrame(HWND mainWindow, HWND containerWindow, int width, int height,
                   const larkspur::UtilityTexts& frameTexts, CommandHandler commandHandler)
    : main(mainWindow),
      container(containerWindow),
      pageWidth(width),
      pageHeight(height),
      texts(frameTexts),
      handler(std::move(commandHandler)) {
    // From here on, messages sent while the frame is still being built reach OnMainMessage, so
    // Layout can run before every part exists and tests the handles it uses.
    mainSubclass.Install(main, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return OnMainMessage(w, m, wp, lp); });
    containerSubclass.Install(
        container, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return OnContainerMessage(w, m, wp, lp); });

    // The keyboard moves from the page's controls to the frame's button and
    // back: every window on the way holds controls.
    SetWindowLongW(main, GWL_EXSTYLE, GetWindowLongW(main, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    SetWindowLongW(container, GWL_EXSTYLE, GetWindowLongW(container, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // Of the old style only WS_VISIBLE is kept, so a window that is already shown stays shown;
    // every other bit comes from kFrameStyle.
    SetWindowLongW(main, GWL_STYLE, (GetWindowLongW(main, GWL_STYLE) & WS_VISIBLE) | kFrameStyle);

    font = CreateMessageFont();
    BuildMenu();
    CreateViewport();
    statusBar = CreateWindowExW(0, kStatusBarClass, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), GetModuleHandleW(nullptr),
                                nullptr);
    // The whole sentence on hover: a long one does not fit its part.
    statusTip =
        CreateWindowExW(WS_EX_TOPMOST, kTooltipClass, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, main, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (statusTip && statusBar) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_SUBCLASS the tooltip watches the status bar's mouse messages itself, so nobody
        // has to relay them. The tool is found again by its hwnd and uId together; its rectangle
        // is set later, by Layout.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = statusBar;
        tool.uId = kStatusTool;
        tool.lpszText = const_cast<LPWSTR>(u"");
        SendMessageW(statusTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // Wide enough for a sentence on a few lines, never off the screen.
        SendMessageW(statusTip, TTM_SETMAXTIPWIDTH, 0, 480);
    }
    // The button carries the id of the Set command, so a click arrives as the same WM_COMMAND as
    // the menu item, told apart only by lParam.
    setButton = CreateWindowExW(0, u"Button", Wide(texts.Get(UiText::kWinSetButton)).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, kButtonWidth, kButtonHeight,
                                main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id(FrameCommand::kSet))),
                                GetModuleHandleW(nullptr), nullptr);
    if (font) SendMessageW(setButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    static const ACCEL kShortcuts[] = {
        {FVIRTKEY | FCONTROL, 'E', Id(FrameCommand::kExport)},
        {FVIRTKEY | FCONTROL, 'I', Id(FrameCommand::kImport)},
        {FVIRTKEY, VK_F5, Id(FrameCommand::kSet)},
    };
    // The system makes its own table from the array. The cast is there because the function takes
    // a pointer to non-const.
    shortcuts = CreateAcceleratorTableW(const_cast<ACCEL*>(kShortcuts), static_cast<int>(std::size(kShortcuts)));

    // The style change takes effect with a new frame.
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // This needs the menu and the status bar in place, since both add to the window's height.
    // Layout is then called directly, because no WM_SIZE comes when the size happens to stay the
    // same.
    SizeWindowToContent();
    Layout();
}

WinFrame::~WinFrame() {
    // The subclasses go first, so that the messages caused by the teardown below no longer call
    // into this object.
    mainSubclass.Remove();
    containerSubclass.Remove();
    // The container goes back to the main window, where the host kit put it
    // and tears it down.
    if (container && IsWindow(container) && main && IsWindow(main)) {
        // Destroying a window destroys its children, so the container must leave the viewport
        // before the viewport is destroyed further down.
        SetParent(container, main);
        SetWindowPos(container, nullptr, kMargin, kMargin, pageWidth, pageHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The menu is detached before it is destroyed, so the window is not left with a dead handle. A
    // menu still attached when its window is destroyed goes with it; WM_NCDESTROY clears the
    // member for that case.
    if (main && IsWindow(main) && GetMenu(main) == menu) SetMenu(main, nullptr);
    if (menu) DestroyMenu(menu);
    if (statusTip && IsWindow(statusTip)) DestroyWindow(statusTip);
    if (statusBar && IsWindow(statusBar)) DestroyWindow(statusBar);
    if (setButton && IsWindow(setButton)) DestroyWindow(setButton);
    if (viewport && IsWindow(viewport)) DestroyWindow(viewport);
    if (shortcuts) DestroyAcceleratorTable(shortcuts);
    // Deleted after the button that draws with it is gone.
    if (font) DeleteObject(font);
}

// Makes the scrolling child window and moves the container into it. If that fails, the container
// stays in the main window and UpdateScrolling places it there without scrolling.
void WinFrame::CreateViewport() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WinFrame::ViewportProc;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kViewportClass;
    RegisterClassW(&windowClass);  // a second registration keeps the first, which is the same
    viewport =
        CreateWindowExW(WS_EX_CONTROLPARENT, kViewportClass, nullptr,
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0, main,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewportId)), GetModuleHandleW(nullptr), nullptr);
    if (!viewport) return;
    // Messages sent during creation come before this pointer is stored; ViewportProc gives those
    // to DefWindowProcW.
    SetWindowLongPtrW(viewport, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetParent(container, viewport);
}

void WinFrame::BuildMenu() {
    menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AddItems(file, texts,
             {
                 {FrameCommand::kExport, UiText::kWinMenuExport, UiText::kWinKeyExport},
                 {FrameCommand::kImport, UiText::kWinMenuImport, UiText::kWinKeyImport},
                 // Where the "not saved" sentences send the user.
                 Plain(FrameCommand::kChangeDataFile, UiText::kWinMenuDataFile),
                 {FrameCommand::kExit, UiText::kWinMenuExit, UiText::kWinKeyExit, true},
             });
    HMENU printer = CreatePopupMenu();
    AddItems(printer, texts,
             {
                 {FrameCommand::kSet, UiText::kWinMenuSet, UiText::kWinKeySet},
                 Plain(FrameCommand::kReadPrinterSettings, UiText::kWinMenuRestore),
                 Plain(FrameCommand::kReadFromPrinter, UiText::kWinMenuReadPrinter),
             });
    HMENU page = CreatePopupMenu();
    AddItems(page, texts,
             {
                 Plain(FrameCommand::kLeavePage, UiText::kWinMenuLeave),
                 Plain(FrameCommand::kShowPage, UiText::kWinMenuShow),
                 Plain(FrameCommand::kReload, UiText::kWinMenuReload, true),
                 Plain(FrameCommand::kCommit, UiText::kWinMenuCommit),
             });
    // Once appended, a popup belongs to the menu bar, and destroying the bar destroys it too.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), Wide(texts.Get(UiText::kWinMenuFile)).c_str());
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(printer), Wide(texts.Get(UiText::kWinMenuPrinter)).c_str());
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(page), Wide(texts.Get(UiText::kWinMenuPage)).c_str());
    SetMenu(main, menu);
}

// The height kept free below the viewport: the button, a margin and the status bar as it now
// stands. With a bar 22 high that is 26 + 10 + 22 = 58; without a bar it is 36.
int WinFrame::BottomRowsHeight() const {
    RECT status{};
    if (statusBar) GetWindowRect(statusBar, &status);
    return kButtonHeight + kMargin + (status.bottom - status.top);
}

// Picks the client area in which the page just fits without scroll bars. For a page of 600 by 400
// and bottom rows of 58 it is 620 by 476; Layout then gives the viewport 476 - 58 = 418, exactly
// the content height UpdateScrolling reckons with.
void WinFrame::SizeWindowToContent() {
    RECT client{0, 0, pageWidth + 2 * kMargin, kMargin + pageHeight + kButtonGap + BottomRowsHeight()};
    const DWORD style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE));
    AdjustWindowRectEx(&client, style, menu != nullptr, exStyle);
    SetWindowPos(main, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The status bar is placed first, because BottomRowsHeight measures it; what remains above goes to
// the viewport, and the button sits directly below that.
void WinFrame::Layout() {
    RECT client{};
    GetClientRect(main, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (statusBar) {
        SendMessageW(statusBar, WM_SIZE, 0, 0);  // the bar places itself along the bottom
        // The values are the parts' right edges, and -1 means up to the bar's end. A width of 700
        // gives the sentence 450 and the printer 250; at 500 or less the two share the bar
        // equally.
        int parts[2] = {width > 2 * kPrinterPartWidth ? width - kPrinterPartWidth : width / 2, -1};
        SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        if (statusTip) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = statusBar;
            tool.uId = kStatusTool;
            // The tooltip does not follow the bar's parts by itself, so the first part's new
            // rectangle is passed on after each layout.
            SendMessageW(statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&tool.rect));
            SendMessageW(statusTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    // A client area lower than the bottom rows, as in a minimised window, gives zero and not a
    // negative height.
    const int viewportHeight = std::max(0, height - BottomRowsHeight());
    if (viewport) MoveWindow(viewport, 0, 0, width, viewportHeight, TRUE);
    // Moving the viewport sends it WM_SIZE only when its size changes, so the scroll state is also
    // brought up to date here.
    UpdateScrolling();
    if (setButton) {
        // Under the page's right edge, or at the window's when it is narrower.
        const int right = std::min(kMargin + pageWidth, width - kMargin);
        // For a page 600 wide in a window 800 wide, right is 610 and the button starts at 514; in
        // a window 300 wide, right is 290 and it starts at 194. The left margin is the lower
        // limit.
        MoveWindow(setButton, std::max(kMargin, right - kButtonWidth), viewportHeight, kButtonWidth, kButtonHeight,
                   TRUE);
    }
}

void WinFrame::UpdateScrolling() {
    if (!viewport) {
        MoveWindow(container, kMargin, kMargin, pageWidth, pageHeight, TRUE);
        return;
    }
    // Showing or hiding a bar sizes the viewport, which comes back here.
    if (updatingScroll) return;
    updatingScroll = true;
    const int contentWidth = pageWidth + 2 * kMargin;
    const int contentHeight = kMargin + pageHeight + kButtonGap;
    // Which bars the page needs is decided on the viewport's whole size: a
    // bar takes room from the other direction, so one may need the other,
    // but bars that are there do not keep themselves.
    RECT whole{};
    GetWindowRect(viewport, &whole);
    int width = whole.right - whole.left;
    int height = whole.bottom - whole.top;
    // Example with bars 17 thick: content of 620 by 418 in a viewport of 630 by 410 needs only the
    // vertical bar at first. That bar leaves a width of 613, less than 620, so the horizontal bar
    // is needed as well.
    bool horizontal = contentWidth > width;
    bool vertical = contentHeight > height;
    if (horizontal) height -= GetSystemMetrics(SM_CYHSCROLL);
    if (!vertical && contentHeight > height) vertical = true;
    if (vertical) width -= GetSystemMetrics(SM_CXVSCROLL);
    if (!horizontal && contentWidth > width) {
        horizontal = true;
        height -= GetSystemMetrics(SM_CYHSCROLL);
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range includes its last value, hence the - 1. A page as large as the whole range hides
    // the bar. With content 620 and a page of 613, the last position is 619 - 613 + 1 = 7, the
    // same limit ScrollTo works out.
    info.nMax = contentWidth - 1;
    info.nPage = static_cast<UINT>(horizontal ? std::max(0, width) : contentWidth);
    SetScrollInfo(viewport, SB_HORZ, &info, TRUE);
    info.nMax = contentHeight - 1;
    info.nPage = static_cast<UINT>(vertical ? std::max(0, height) : contentHeight);
    SetScrollInfo(viewport, SB_VERT, &info, TRUE);
    updatingScroll = false;
    // The view may have grown or shrunk, so the old offset is clamped again and the container
    // moved to match. This waits until the bars are settled, as ScrollTo reads the client area
    // they leave.
    ScrollTo(scroll.x, scroll.y);
}

// Callers may pass any position: it is clamped here, and then the stored offset, both bars and the
// container are set together so that they agree. An offset of 30 puts the container's left edge at
// 10 - 30 = -20.
void WinFrame::ScrollTo(int x, int y) {
    if (!viewport) return;
    RECT view{};
    GetClientRect(viewport, &view);
    const int maxX = std::max(0, pageWidth + 2 * kMargin - static_cast<int>(view.right));
    const int maxY = std::max(0, kMargin + pageHeight + kButtonGap - static_cast<int>(view.bottom));
    scroll.x = std::clamp(x, 0, maxX);
    scroll.y = std::clamp(y, 0, maxY);
    SetScrollPos(viewport, SB_HORZ, scroll.x, TRUE);
    SetScrollPos(viewport, SB_VERT, scroll.y, TRUE);
    SetWindowPos(container, nullptr, kMargin - scroll.x, kMargin - scroll.y, pageWidth, pageHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinFrame::OnScroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_ALL also fetches nTrackPos, the thumb's position in 32 bits; the one in the message
    // itself has only 16.
    info.fMask = SIF_ALL;
    GetScrollInfo(viewport, bar, &info);
    int position = bar == SB_HORZ ? scroll.x : scroll.y;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
        case SB_LINEUP:
            position -= kScrollLine;
            break;
        case SB_LINEDOWN:
            position += kScrollLine;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            // This lies beyond the last valid position; ScrollTo brings it back to that.
            position = info.nMax;
            break;
        // Among the others is SB_ENDSCROLL, which ends a scroll and moves nothing.
        default:
            return;
    }
    if (bar == SB_HORZ)
        ScrollTo(position, scroll.y);
    else
        ScrollTo(scroll.x, position);
}

// Scrolls just far enough to show a control of the page with a margin beside it. Null and windows
// outside the container, such as the Set button, are ignored.
void WinFrame::ScrollIntoView(HWND control) {
    if (!viewport || !control || !IsChild(container, control)) return;
    RECT rect{};
    GetWindowRect(control, &rect);
    // The rectangle is now relative to the viewport and so already includes the present scroll
    // offset; the steps below work out changes to that offset.
    MapWindowPoints(nullptr, viewport, reinterpret_cast<POINT*>(&rect), 2);
    RECT view{};
    GetClientRect(viewport, &view);
    int x = scroll.x;
    int y = scroll.y;
    // The far edge first, so that a control larger than the view shows its
    // near edge.
    if (rect.right > view.right) x += rect.right - view.right + kMargin;
    // x - scroll.x is the move planned so far. In a view 300 wide at offset 0, a control from 50
    // to 400 first gives x = 110, which would push its left edge out at -60; x becomes 40 instead,
    // and the control starts at 10.
    if (rect.left - (x - scroll.x) < 0) x = scroll.x + rect.left - kMargin;
    if (rect.bottom > view.bottom) y += rect.bottom - view.bottom + kMargin;
    if (rect.top - (y - scroll.y) < 0) y = scroll.y + rect.top - kMargin;
    if (x != scroll.x || y != scroll.y) ScrollTo(x, y);
}

void WinFrame::FollowFocus() {
    HWND focus = GetFocus();
    // Scrolling only on a change of focus lets the user scroll the focused control out of view
    // without being pulled back at the next call.
    if (focus == lastFocus) return;
    lastFocus = focus;
    ScrollIntoView(focus);
}

void WinFrame::Present(int showCommand) {
    RECT work{};
    RECT window{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(main, &window);
    // A page larger than the screen: the window takes the work area and the
    // page scrolls in it.
    const int width = std::min(window.right - window.left, work.right - work.left);
    const int height = std::min(window.bottom - window.top, work.bottom - work.top);
    // Centres the window in the work area: a width of 636 in 1920 starts at 642.
    const int x = std::max(work.left, work.left + ((work.right - work.left) - width) / 2);
    const int y = std::max(work.top, work.top + ((work.bottom - work.top) - height) / 2);
    // If this changes the window's size, WM_SIZE runs Layout, so the scroll bars fit before the
    // window is shown.
    SetWindowPos(main, nullptr, x, y, width, height, SWP_NOZORDER);
    ShowWindow(main, showCommand);
    UpdateWindow(main);
}

void WinFrame::SetStatus(const std::u16string& text) {
    statusText = text;
    if (statusBar) SendMessageW(statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (statusTip) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // This pair must be the one the constructor registered, or the tooltip finds no tool to
        // update.
        tool.hwnd = statusBar;
        tool.uId = kStatusTool;
        tool.lpszText = const_cast<LPWSTR>(statusText.c_str());
        SendMessageW(statusTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void WinFrame::SetPrinterText(const std::u16string& text) {
    // Part 1 is the right-hand one of the two that Layout sets up.
    if (statusBar) SendMessageW(statusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// Asks the control itself and not statusText, so the answer is what the bar holds.
std::u16string WinFrame::Status() const {
    if (!statusBar) return {};
    const LRESULT lengthAndType = SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0);
    // The low word is the length and the high word the drawing type. The control also writes a
    // terminating null: 12 characters need room for 13, and the resize below drops the extra one.
    std::u16string text(static_cast<size_t>(LOWORD(lengthAndType)) + 1, u'\0');
    SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(lengthAndType));
    return text;
}

// Commands that need the page are offered only while it is shown, and Show only while it is not;
// the other items keep their state. Greying Set also stops F5, since an accelerator whose menu
// item is disabled sends no command. Calling this after OfferOnlyExit would enable items again.
void WinFrame::SetPageShown(bool shown) {
    auto offer = [this](FrameCommand command, bool enabled) {
        EnableMenuItem(menu, Id(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    offer(FrameCommand::kSet, shown);
    offer(FrameCommand::kLeavePage, shown);
    offer(FrameCommand::kReload, shown);
    offer(FrameCommand::kCommit, shown);
    offer(FrameCommand::kReadFromPrinter, shown);
    offer(FrameCommand::kShowPage, !shown);
    if (setButton) EnableWindow(setButton, shown);
    DrawMenuBar(main);
}

void WinFrame::OfferOnlyExit() {
    for (WORD id = kFirstCommand; id <= kLastCommand; ++id)
        if (id != Id(FrameCommand::kExit)) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    if (setButton) EnableWindow(setButton, FALSE);
    if (shortcuts) DestroyAcceleratorTable(shortcuts);
    // A null table makes TranslateShortcut answer false and keeps the destructor from destroying
    // it a second time.
    shortcuts = nullptr;
    DrawMenuBar(main);
}

// True means the key was used up and the message must not be dispatched as well. The command is
// sent, not posted, so the handler has already run by then.
bool WinFrame::TranslateShortcut(MSG& message) {
    return shortcuts && TranslateAcceleratorW(main, shortcuts, &message) != 0;
}

SubclassAnswer WinFrame::OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam);
            // Menus and accelerators send a zero lParam, controls their window handle. This keeps
            // a control that merely shares a command's number from setting off the command.
            const bool fromMenuOrKey = lParam == 0;
            const bool fromButton = reinterpret_cast<HWND>(lParam) == setButton && HIWORD(wParam) == BN_CLICKED;
            if (IsFrameCommand(id) && (fromMenuOrKey || fromButton)) {
                if (handler) handler(static_cast<FrameCommand>(id));
                return {true, 0};
            }
            return {};
        }
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off. Closing
            // by the title bar, the system menu or Alt+F4 comes through here and becomes the Exit
            // command; the window is not closed at this point.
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
            // Only the frame's bare surfaces get the arrow. Controls keep their own cursor, and
            // the HTCLIENT test leaves the sizing cursors of the border alone.
            if (LOWORD(lParam) == HTCLIENT && (under == main || under == container || under == viewport)) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
                return {true, TRUE};
            }
            return {};
        }
        case WM_GETMINMAXINFO: {
            // The limit applies to the whole window, so the smallest client area, 2 * 10 + 2 * 96
            // = 212 wide, is widened by the frame and the menu.
            RECT smallest{0, 0, kMinClientWidth, kMinViewportHeight + BottomRowsHeight()};
            AdjustWindowRectEx(&smallest, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), menu != nullptr,
                               static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize.x = smallest.right - smallest.left;
            limits->ptMinTrackSize.y = smallest.bottom - smallest.top;
            return {true, 0};
        }
        case WM_SIZE:
            Layout();
            return {};
        // The children are already destroyed when this arrives. Clearing the handles keeps the
        // destructor from using them; the font and the shortcut table are not windows and are
        // still freed there.
        case WM_NCDESTROY:
            // The menu and the frame's windows go with the window.
            menu = nullptr;
            statusBar = nullptr;
            statusTip = nullptr;
            setButton = nullptr;
            viewport = nullptr;
            return {};
        default:
            return {};
    }
}

SubclassAnswer WinFrame::OnContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_ERASEBKGND) return {};
    RECT client{};
    GetClientRect(window, &client);
    FillWithFaceColour(reinterpret_cast<HDC>(wParam), client);
    // A result of 1 says the background is done, so it is not erased again.
    return {true, 1};
}

LRESULT WinFrame::OnViewportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HSCROLL:
            OnScroll(SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_VSCROLL:
            OnScroll(SB_VERT, LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            // A page's control passes the wheel on to its parents; here it
            // scrolls the page, three lines a notch.
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            // One notch away from the user is 1, which moves the page 3 * 20 = 60 pixels towards
            // its top.
            ScrollTo(scroll.x, scroll.y - notches * 3 * kScrollLine);
            return 0;
        }
        case WM_SIZE:
            // Comes both from Layout's move and from a scroll bar appearing or going;
            // updatingScroll ends the second case at once.
            UpdateScrolling();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK WinFrame::ViewportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* frame = reinterpret_cast<WinFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!frame) return DefWindowProcW(window, message, wParam, lParam);
    // The window forgets the object with its last message, while the pointer already fetched still
    // serves this one.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return frame->OnViewportMessage(window, message, wParam, lParam);
}

}  // namespace winhost
