// ProgressDialog: the Windows host's dialog for the plug-in's "Set", a real
// modal dialog owned by the main window: the stage of the work in words and
// a progress-bar control (comctl32's msctls_progress32) that follows the
// plug-in's reports. Its caption and stage words are the utility's texts in
// the language it is given; the stage of a value is the one every face shows
// (host/session/SetStage.h).
//   UWM_CREATE_PROGRESS -> Create(): makes the dialog (hidden) and answers its
//                          handle; the plug-in sends its reports there.
//   UWM_RUN_PROGRESS    -> Run(block, parameter): shows the dialog and, with
//                          the main window disabled as under any modal dialog
//                          (so no click or key reaches the page the worker is
//                          reading), handles this thread's messages until the
//                          worker thread has ended; then enables and activates
//                          the main window again and destroys the dialog.
//   UWM_SET_PROGRESS    -> to the dialog: the listener is told, then the bar
//                          and the stage text move.
//   kProgressWordsChanged -> to the dialog, from the session: the stage text
//                          changed without a value (the page reconnecting); the
//                          text follows and the words listener is told.
// Hooks() gives both as the main window's progress hooks.
//
// The dialog has no close button and ignores WM_CLOSE: the worker decides
// when the work is over. Keys typed meanwhile go to the dialog, which drops
// them, so nothing is replayed on the page afterwards.
//
// Ownership: owns the dialog window it made. The owner window belongs to the
// host and must outlive the object.
// Threads: everything on the user-interface thread, the owner's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32.h"

#include "formview/HostMessages.h"
#include "host/hostkit/MainWindow.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/session/UtilityTexts.h"

namespace winhost {

class ProgressDialog {
public:
    using Listener = std::function<void(int32_t percent)>;

    // The words the dialog shows at `percent` (clamped to 0 to 100).
    std::u16string StageText(int32_t percent) const;

    // `texts` must outlive the dialog.
    ProgressDialog(HWND owner, const larkspur::UtilityTexts& texts);
    ~ProgressDialog();

    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    MainWindow::ProgressHooks Hooks();

    HWND Create();
    LRESULT Run(ProgressWaitBlock* block, LPARAM parameter);

    // Told every value the plug-in reports, on the user-interface thread.
    void SetListener(Listener newListener) { listener = std::move(newListener); }
    // Where the stage text comes from once a value was told (the session's
    // words, which know what the port did), and who hears of a change of
    // words without a value. Without them the text is the value's stage.
    void SetWords(std::function<larkspur::UiText()> source, std::function<void()> changed) {
        wordsSource = std::move(source);
        wordsChanged = std::move(changed);
    }

    HWND Handle() const { return dialog; }
    HWND StageWindow() const { return stage; }
    // The bar's position (0 to 100); -1 when there is no dialog.
    int Position() const;

private:
    static LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Report(int32_t percent);
    void Destroy();

    HWND owner;
    const larkspur::UtilityTexts& texts;
    HWND dialog = nullptr;
    HWND stage = nullptr;
    HWND bar = nullptr;
    HFONT font = nullptr;
    Listener listener;
    std::function<larkspur::UiText()> wordsSource;
    std::function<void()> wordsChanged;
};

}  // namespace winhost
