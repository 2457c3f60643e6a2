// FrontEndActions: what the terminal front end's keys and menu do with the
// plug-in, through the session, each ending with a sentence on the status
// line: "Set" (with the progress box), "Play", leaving and showing the page
// (with the plug-in's question when it asks one), export to and import from
// JSON files, taking the settings from the imported file, reloading the page,
// storing its edits, saving in another data file, and quitting.
//
// It keeps track of what the page shows, for the line under it: the stored
// settings as they were found at start (the printer may hold others), what
// was last written to the printer, settings stored here but not written, or
// edits not stored yet.
//
// After every action the data file is saved; when it cannot be, the status
// line names the file and why (and says that the printer did take the
// settings, when a "Set" had just written them). Quitting with data that
// could not be saved asks what to do: retry, save in another file, or quit
// anyway (the program then ends with a status that says so).
//
// An action counts the message boxes shown while it runs, so that a failed
// "Play" can say why in the words of the plug-in's own box.
//
// Threads: the user-interface thread, the session's.
#pragma once

#include <string>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/session/LarkspurSession.h"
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

    void Set();
    void LeavePage(AfterLeaving after);
    void ShowPage();
    void Export();
    void Import();
    void ReadPrinterSettings();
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
    // What the stored settings are, as far as this run knows.
    enum class Stored { kAsFound, kWritten, kNotWritten };

    // The file of an export, an import or the data, asked for on the status
    // line; empty when the user cancelled or gave none (the status line says
    // which). `~` stands for the home folder, and a relative name is taken
    // from the current folder.
    std::string AskForFile(UiText label, const std::string& suggestion);
    std::string FirstBoxLine() const;
    // " Warning: ..." for the last batch operation's first warning, or empty.
    std::string WarningsNote() const;
    void UpdateShownState();
    // Asks what to do about data that could not be saved: true to quit.
    bool ConfirmQuitUnsaved();

    LarkspurSession& session;
    TerminalScreen& screen;
    PageNavigator& page;
    std::string lastFile;
    int boxesShown = 0;
    std::u16string lastBoxText;
    Stored stored = Stored::kAsFound;
    bool edited = false;
    bool justWritten = false;  // the last action was a Set the printer took
    bool quitting = false;
    bool quitUnsaved = false;
};

}  // namespace larkspur
