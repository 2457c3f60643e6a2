// HostWindows: the windows the Windows host puts on a started session's host,
// in both ways of running: the frame around the host kit's main window
// (WinFrame) and the modal progress dialog of "Set" (ProgressDialog), both
// speaking the language of the texts they are given. Made once the session
// has started (the page exists then, and gives its size); taken down before
// the session shuts down, while the windows still exist.
//
// WindowTexts loads the texts for the windows from the options' language, as
// the terminal utility loads its own.
//
// Ownership: owns the frame and the dialog; the session and the texts belong
// to the caller and must outlive the object.
// Threads: the user-interface thread, the session's.
#pragma once

#include <memory>
#include <string>

#include "host/session/LarkspurOptions.h"
#include "host/session/LarkspurSession.h"
#include "host/session/UtilityTexts.h"
#include "host/winhost/ProgressDialog.h"
#include "host/winhost/WinFrame.h"

namespace winhost {

// The utility's texts in the language the options name (English where the
// language file or a text is missing).
larkspur::UtilityTexts WindowTexts(const larkspur::LarkspurOptions& options);

// The printer the session talks to, in words, for the status bar.
std::u16string PrinterInWords(const larkspur::LarkspurOptions& options, const larkspur::UtilityTexts& texts);

// The title and the filter (name and pattern pairs, each ended by a NUL) of
// the file dialog of an export (`forSaving`) or an import.
struct FileDialogWords {
    std::u16string title;
    std::u16string filter;
};
FileDialogWords FileDialogTexts(const larkspur::UtilityTexts& texts, bool forSaving);
// The same for the file the settings are saved in instead of the data file.
FileDialogWords DataFileDialogTexts(const larkspur::UtilityTexts& texts);

class HostWindows {
public:
    HostWindows(larkspur::LarkspurSession& session, const larkspur::UtilityTexts& texts,
                WinFrame::CommandHandler handler);
    ~HostWindows();

    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    WinFrame& Frame() { return *frame; }
    ProgressDialog& Progress() { return *progress; }

private:
    larkspur::LarkspurSession& session;
    std::unique_ptr<ProgressDialog> progress;
    std::unique_ptr<WinFrame> frame;
};

}  // namespace winhost
