// FrontEndActions: the terminal face of the utility's commands
// (host/session/UtilityCommands.h): what its keys and menu run, each ending
// with the command's outcome on the status line and the line under the page
// brought up to date. It asks for files on the status line, shows the
// progress box of "Set", and asks its own question on quitting with data that
// could not be saved: retry, save in another file, or quit anyway (the
// program then ends with a status that says so). Quitting with settings the
// printer never got reminds of them first.
//
// After every action the data file is saved; when it cannot be, the status
// line names the file and why.
//
// Threads: the user-interface thread, the session's.
#pragma once

#include <string>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/session/LarkspurSession.h"
#include "host/session/UtilityCommands.h"
#include "host/terminal/PageNavigator.h"
#include "host/terminal/TerminalScreen.h"

namespace larkspur {

class FrontEndActions {
public:
    // Whether the program ends once the page has been left.
    enum class AfterLeaving { kKeepRunning, kQuit };

    FrontEndActions(LarkspurSession& session, TerminalScreen& screen, PageNavigator& page);

    // An action starts: the boxes it shows are counted from here.
    void Begin();
    // The plug-in showed a message box.
    void NoteBox(const MessageBoxRecorder::Box& box);
    // A key changed a control of the page.
    void NotePageEdit();
    // A push button of the page was pressed (by a key); `id` says which.
    void NotePressed(int id);

    // What the start found, on the status line.
    void Started();
    void Set();
    void LeavePage(AfterLeaving after);
    void ShowPage();
    void Export();
    void Import();
    void ReadPrinterSettings();
    void ReadFromPrinter();
    // Says that the printer cannot be reached, when that is so at start.
    void SayPrinterAtStart();
    void Reload();
    void Commit();
    void ChooseDataFile();
    // When the data file's folder takes no file (found at start), says so and
    // offers another data file.
    void OfferDataFileAtStart();
    // Who asks the program to end: the user (a key, the menu), or a signal
    // or a terminal that went away, when nobody is there to answer a
    // question.
    enum class QuitRequest { kByUser, kForced };
    // Leaves a shown page first, so its edits are stored, then ends the
    // program, unless the user chose to stay on the page, or the data could
    // not be saved and the user chose not to quit yet. A forced quit always
    // ends, after the same leaving and saving.
    void Quit(QuitRequest request = QuitRequest::kByUser);
    // Saves the data file when it changed; a failure is said on the status
    // line, once per change.
    void SaveData();

    bool Quitting() const { return quitting; }
    // The program ends with data that could not be saved.
    bool QuitUnsaved() const { return quitUnsaved; }

private:
    // The file of an export, an import or the data, asked for on the status
    // line; empty when the user cancelled or gave none (the status line says
    // which). `~` stands for the home folder, and a relative name is taken
    // from the current folder.
    std::string AskForFile(UiText label, const std::string& suggestion);
    // The outcome on the status line (a sentence-less one leaves it).
    void Say(const Outcome& outcome);
    void UpdateShownState();
    // Before an export while the page holds edits that are not stored: asks
    // whether to Set them first or to export what is stored; true to go on.
    bool ReadyToExport();
    // Asks what to do about data that could not be saved: true to quit.
    bool ConfirmQuitUnsaved();
    // Reminds that the printer never got the stored settings: true to quit,
    // false to go back to the page.
    bool ConfirmQuitUnwritten();

    LarkspurSession& session;
    TerminalScreen& screen;
    PageNavigator& page;
    UtilityCommands commands;
    bool quitting = false;
    bool quitUnsaved = false;
};

}  // namespace larkspur
