// WinFrame: what makes the host kit's main window the Windows host's frame:
// a menu bar, keyboard shortcuts, a status bar, the host's own "Set" button,
// and the layout of the container (with the plug-in's page in it) inside the
// client area. The main window and the container stay the host kit's: the
// frame subclasses both, takes the messages that are its own (its commands,
// closing by the user, background, cursor, size) and passes every other
// message on, so the plug-in's messages to its host are answered exactly as
// in every other host.
//
// Every word the frame shows is one of the utility's texts (UtilityTexts), in
// the language it is given: the menu, the shortcuts' names, the button.
//   File     Export settings...  Ctrl+E    Import settings...  Ctrl+I
//            Save the settings in another data file...
//            Exit                Alt+F4
//   Printer  Set                 F5        Read printer settings (from the
//                                          imported file)
//   Page     Leave the page                Show the page
//            Reload the page                Store the page's edits
//
// The window can be sized and maximised. The page keeps its own size: the
// container sits in a viewport of the frame's that fills the space above the
// button row and scrolls (bars, the mouse wheel, and to the control that takes
// the focus) when the window is smaller than the page, so every control stays
// reachable. The status bar's sentence may be longer than its part: the whole
// sentence is the status bar's tooltip.
//
// Closing the window (the caption's button, Alt+F4, File > Exit) is a
// command, not a WM_CLOSE: the program leaves the page first and may stay
// when the plug-in's question says so. A WM_CLOSE that reaches the window is
// the plug-in's, and goes to the host kit's window as before.
//
// Ownership: the menu, the status bar, the button and the fonts are the
// frame's; the windows it decorates are the host's and must outlive it.
// Threads: the user-interface thread, the windows' owner.
#pragma once

#include <functional>
#include <string>

#include "platform/win32.h"

#include "host/session/UtilityTexts.h"
#include "host/winhost/GuiParts.h"

namespace winhost {

enum class FrameCommand : WORD {
    kExport = 101,
    kImport,
    kExit,
    kSet,
    kReadPrinterSettings,
    kLeavePage,
    kShowPage,
    kReload,
    kCommit,
    kReadFromPrinter,
    kChangeDataFile,  // the last: IsFrameCommand and OfferOnlyExit take every command up to it
};

class WinFrame {
public:
    using CommandHandler = std::function<void(FrameCommand command)>;

    // Decorates `main` and lays `container` out at pageWidth x pageHeight
    // pixels (the page's own size) with the window sized around it. `texts`
    // must outlive the frame.
    WinFrame(HWND main, HWND container, int pageWidth, int pageHeight, const larkspur::UtilityTexts& texts,
             CommandHandler handler);
    ~WinFrame();

    WinFrame(const WinFrame&) = delete;
    WinFrame& operator=(const WinFrame&) = delete;

    // The sentence in the status bar's first part (and, whole, in its
    // tooltip), and the printer in its second.
    void SetStatus(const std::u16string& text);
    void SetPrinterText(const std::u16string& text);
    std::u16string Status() const;

    // Which page commands are offered: Set, Leave, Reload and Commit while the
    // page is shown, Show while it is not.
    void SetPageShown(bool shown);
    // Offers File > Exit only (and no "Set" button): a script drives the page.
    void OfferOnlyExit();

    // The frame's keyboard shortcuts; true when `message` was one (it has
    // been handled then and is not to be dispatched).
    bool TranslateShortcut(MSG& message);

    // Centres the window on the screen's work area and shows it.
    void Present(int showCommand);

    HWND StatusBar() const { return statusBar; }
    HWND SetButton() const { return setButton; }
    HMENU Menu() const { return menu; }
    // The window the container scrolls in, and the status bar's tooltip.
    HWND Viewport() const { return viewport; }
    HWND StatusTip() const { return statusTip; }
    // The page's offset in the viewport: how far it is scrolled right and
    // down, in pixels.
    POINT ScrollOffset() const { return scroll; }
    // Scrolls the viewport so that `control` (a window inside the container)
    // is in view, as far as it fits.
    void ScrollIntoView(HWND control);
    // Brings the control with the keyboard focus into view when the focus
    // has moved since the last call (the message loop calls it after each
    // message).
    void FollowFocus();

private:
    SubclassAnswer OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    SubclassAnswer OnContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnViewportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateViewport();
    void BuildMenu();
    void Layout();
    void SizeWindowToContent();
    int BottomRowsHeight() const;
    // Sets the viewport's bars for its size and moves the container to the
    // scroll position (clamped to what the page leaves to scroll).
    void UpdateScrolling();
    void ScrollTo(int x, int y);
    void OnScroll(int bar, WORD request);

    HWND main;
    HWND container;
    int pageWidth;
    int pageHeight;
    const larkspur::UtilityTexts& texts;
    CommandHandler handler;
    Subclass mainSubclass;
    Subclass containerSubclass;
    HMENU menu = nullptr;
    HACCEL shortcuts = nullptr;
    HWND statusBar = nullptr;
    HWND setButton = nullptr;
    HWND viewport = nullptr;
    HWND statusTip = nullptr;
    std::u16string statusText;
    POINT scroll{0, 0};
    bool updatingScroll = false;
    HWND lastFocus = nullptr;
    HFONT font = nullptr;
};

}  // namespace winhost
