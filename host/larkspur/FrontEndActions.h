// FrontEndActions: what the terminal front end's keys and menu do with the
// plug-in, through the session, each ending with a sentence on the status
// line: "Set" (with the progress box), leaving and showing the page (menu
// states 1 and 2, with the plug-in's question when it asks one), export to
// and import from JSON files, reading the printer settings from the
// batch-save store, reload (code 49), commit (code 50) and quit.
//
// An action counts the message boxes shown while it runs, so that a failed
// "Set" can say why in the words of the plug-in's own box.
//
// Threads: the user-interface thread, the session's.
#pragma once

#include <string>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/larkspur/LarkspurSession.h"
#include "host/larkspur/PageNavigator.h"
#include "host/larkspur/TerminalScreen.h"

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

    void Set();
    void LeavePage(AfterLeaving after);
    void ShowPage();
    void Export();
    void Import();
    void ReadPrinterSettings();
    void Reload();
    void Commit();
    // Leaves a shown page first, so its edits are stored, then ends the
    // program (unless the user chose to stay on the page).
    void Quit();

    bool Quitting() const { return quitting; }

private:
    // The file of an export or import, asked for on the status line; empty
    // when the user cancelled or gave none (the status line says which).
    std::string AskForFile(const std::string& label);
    std::string FirstBoxLine() const;
    // " Warning: ..." for the last batch operation's first warning, or empty.
    std::string WarningsNote() const;

    LarkspurSession& session;
    TerminalScreen& screen;
    PageNavigator& page;
    std::string lastFile = "buzzer-settings.json";
    int boxesShown = 0;
    std::u16string lastBoxText;
    bool quitting = false;
};

}  // namespace larkspur
