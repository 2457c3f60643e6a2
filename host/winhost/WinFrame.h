// WinFrame: what makes the host kit's main window the Windows host's frame:
// a menu bar, keyboard shortcuts, a status bar, the host's own "Set" button,
// and the layout of the container (with the plug-in's page in it) inside the
// client area. The main window and the container stay the host kit's: the
// frame subclasses both, takes the messages that are its own (its commands,
// closing by the user, background, cursor, size) and passes every other
// message on, so the plug-in's messages to its host are answered exactly as
// in every other host.
//
// The menu:
//   File     Export settings...  Ctrl+E    Import settings...  Ctrl+I
//            Exit                Alt+F4
//   Printer  Set                 F5        Read printer settings (from the store)
//   Page     Leave the page                Show the page
//            Reload the page                Commit the edits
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
};

class WinFrame {
public:
    using CommandHandler = std::function<void(FrameCommand command)>;

    // Decorates `main` and lays `container` out at pageWidth x pageHeight
    // pixels (the page's own size) with the window sized around it.
    WinFrame(HWND main, HWND container, int pageWidth, int pageHeight, CommandHandler handler);
    ~WinFrame();

    WinFrame(const WinFrame&) = delete;
    WinFrame& operator=(const WinFrame&) = delete;

    // The sentence in the status bar's first part, and the printer in its
    // second.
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

private:
    SubclassAnswer OnMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    SubclassAnswer OnContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void BuildMenu();
    void Layout();
    void SizeWindowToContent();

    HWND main;
    HWND container;
    int pageWidth;
    int pageHeight;
    CommandHandler handler;
    Subclass mainSubclass;
    Subclass containerSubclass;
    HMENU menu = nullptr;
    HACCEL shortcuts = nullptr;
    HWND statusBar = nullptr;
    HWND setButton = nullptr;
    HFONT font = nullptr;
};

}  // namespace winhost
