// UtilityCommands: the utility's commands, written once for every face. Each
// acts on the plug-in through the session and answers an Outcome
// (CommandOutcome.h): "Set", the outcome of "Play", leaving and showing the
// page, export to and import from JSON files, taking the settings from the
// imported file, reloading the page, storing its edits, saving the data file
// (again, or in another file). The terminal and the Windows window ask for
// files and answer questions in their own way, and render the outcomes.
//
// It keeps track of what the page shows, for the line under it: the stored
// settings as they were found at start (the printer may hold others), what
// was last written to the printer, settings stored here but not written, or
// edits not stored yet.
//
// A command counts the message boxes the plug-in shows while it runs, so that
// a failed "Play" can say why in the words of the plug-in's own box.
//
// Threads: the session's user-interface thread; NoteBox from any thread (the
// plug-in shows boxes from its worker thread too).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/hostkit/MessageBoxRecorder.h"
#include "host/session/CommandOutcome.h"
#include "host/session/LarkspurSession.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

// The utility's texts in the language the options name, from the page's own
// language folder (English where a file or text is missing). A face that
// shows sentences makes them the process's at start (UseLanguageOf); the
// scripted mode's result lines stay in English, for the programs that read
// them.
UtilityTexts TextsOf(const LarkspurOptions& options);
void UseLanguageOf(const LarkspurOptions& options);

class UtilityCommands {
public:
    // `suggestedFile`: what the first export or import suggests.
    explicit UtilityCommands(LarkspurSession& session, std::string suggestedFile = "buzzer-settings.json");

    // A command starts: the boxes it shows are counted from here.
    void Begin();
    // The plug-in showed a message box.
    void NoteBox(const MessageBoxRecorder::Box& box);
    // A control of the page was changed by the user: the page counts as
    // edited only while a control the page stores differs from what the
    // page showed when it last matched the store (the Buzzer Test's pattern
    // is not stored, and choosing an item back undoes the edit).
    void NotePageEdit();

    // What the start found: a first run, or stored settings. The page, just
    // shown from the store, is what edits are told from.
    Outcome Started();
    // The page was just shown from the store, or stored, by a call the
    // commands did not make (the scripted mode's `call` and `menu`).
    void NotePageMatchesStore() { PageMatchesStore(); }
    // Whether the shown page holds edits that are not stored, which an export
    // (of the stored settings) leaves out.
    bool UnstoredEdits() const;
    // Sends the page its "Set" command and waits for the run to end; a page
    // that is not shown gets none.
    Outcome Set();
    // The same command sent as a host sends it, shown page or not (the
    // scripted mode plays the host).
    Outcome SendSet();
    // After the page's "Play" button was pressed: the pattern the printer
    // sounded, or the first line of the box the page showed instead.
    Outcome Played();
    Outcome Leave();
    Outcome Show();
    Outcome Export(const std::string& file);
    // Imports the file and shows its settings (LarkspurSession::ImportAndShow).
    Outcome Import(const std::string& file);
    // Takes the settings from the file last imported (the plug-in's "read
    // printer settings", which reads the batch-save store).
    Outcome TakeFromImportedFile();
    // Reads what the printer holds (PrinterRead.h) and shows it on the page,
    // storing nothing and writing nothing to the printer; the line under the
    // page says it is the printer's, not stored. A failed read leaves the
    // page as it was.
    Outcome ReadFromPrinter();
    Outcome Reload();
    Outcome Commit();
    // Saves the data file when it changed: the failure, or kNothing.
    Outcome Save();
    // Saves the data file again, even after the same data failed.
    Outcome SaveAgain();
    Outcome ChangeDataFile(const std::string& file);

    // The line under the page.
    UiText ShownState() const;
    // The question a face asks before quitting with unsaved data.
    std::string UnsavedQuestion() const;
    // Whether the stored settings were never written to the printer (stored
    // here by leaving the page, an import, ...), so that quitting now leaves
    // the printer without them; never in store-only mode, where no command
    // writes to it.
    bool PrinterLacksStored() const;
    // The reminder a face gives before quitting then.
    std::string UnwrittenQuestion() const;
    // That the data is not saved, and why (the last save's failure).
    Outcome NotSaved() const;
    // That the printer cannot be reached now, or kNothing.
    Outcome PrinterUnreachable() const;
    // That the language the options name has no file in the language folder,
    // so the page and the utility speak English (the plug-in's own notice
    // says only that files are missing), or kNothing.
    Outcome LanguageMissing() const;
    // That the data file's folder takes no file (found at start), or kNothing.
    Outcome CannotSaveHere() const;
    // The file last exported or imported, or the one suggested at first.
    const std::string& LastFile() const { return lastFile; }

private:
    // What the stored settings are, as far as this run knows.
    enum class Stored { kAsFound, kWritten, kNotWritten };

    // The page's settings were taken (stored, or shown from what is stored):
    // whether the record changed from `before`, which makes it stored here
    // but not written.
    bool TookPage(const std::vector<uint8_t>& before);
    bool StillUnreachable(const SetReport* report) const;
    // The page now matches the store: what its stored controls say becomes
    // the mark edits are told from.
    void PageMatchesStore();
    // What the controls the page gathers into its record say now: each radio
    // button's check, and each shown setting box's chosen code.
    std::vector<int64_t> StoredControls() const;

    LarkspurSession& session;
    std::string lastFile;
    mutable std::mutex boxMutex;
    int boxesShown = 0;
    std::u16string lastBoxText;
    Stored stored = Stored::kAsFound;
    bool edited = false;
    bool justWritten = false;             // the last command was a Set the printer took
    bool printerShown = false;            // the page shows what the printer holds, not what is stored
    std::vector<int64_t> storedControls;  // StoredControls() when the page last matched the store
};

}  // namespace larkspur
