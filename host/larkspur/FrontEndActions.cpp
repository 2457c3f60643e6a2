/*
 * Turns each user action into calls on the session and one closing sentence on the status line.
 * Where the plug-in's answer does not say whether anything was stored, the session's record is
 * copied before the call and compared after it. Set and LeavePage call Begin first, so that the
 * box count covers their own run; NoteBox must be called for each box while they run. Export and
 * Import share the file prompt and its remembered name. Quitting only sets a flag, which the
 * caller reads through Quitting().
 */
#include "host/larkspur/FrontEndActions.h"

#include <optional>
#include <vector>

#include "host/larkspur/LinePrompt.h"
#include "host/larkspur/TextCells.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"

namespace larkspur {

FrontEndActions::FrontEndActions(LarkspurSession& actionSession, TerminalScreen& actionScreen, PageNavigator& navigator)
    : session(actionSession), screen(actionScreen), page(navigator) {}

void FrontEndActions::Begin() {
    boxesShown = 0;
    lastBoxText.clear();
}

// Each box replaces the text of the one before, so a failure message quotes the latest box.
void FrontEndActions::NoteBox(const MessageBoxRecorder::Box& box) {
    ++boxesShown;
    lastBoxText = box.text;
}

// Cuts at the first line feed, so "No answer.\nCheck the cable." gives "No answer."; a text
// without one is used whole.
std::string FrontEndActions::FirstBoxLine() const {
    std::u32string text = platform::Utf16ToCodePoints(lastBoxText);
    size_t nl = text.find(U'\n');
    return platform::CodePointsToUtf8(nl == std::u32string::npos ? text : text.substr(0, nl));
}

// Offers the last accepted name as the default. Cancelling and an empty entry both return an empty
// string, which callers take as "stop" without touching the status line set here. Only a real name
// replaces lastFile.
std::string FrontEndActions::AskForFile(const std::string& label) {
    std::optional<std::string> file = LinePrompt(screen, label).Ask(lastFile);
    if (!file) {
        screen.SetStatus("Cancelled.");
        return {};
    }
    if (file->empty()) {
        screen.SetStatus("No file given; nothing was done.");
        return {};
    }
    lastFile = *file;
    return *file;
}

void FrontEndActions::Set() {
    if (!session.PageShown()) {
        screen.SetStatus("The page is not shown; show it from the menu (m) first.");
        return;
    }
    Begin();
    // The progress box is drawn before the command because SendSetCommand returns only when the
    // plug-in has finished with it.
    screen.SetProgress(0);
    screen.Draw();
    bool stored = false;
    HostResult sent = session.SendSetCommand(stored);
    screen.SetProgress(TerminalScreen::kNoProgress);
    // The order of the cases matters: a command that was not sent comes first, then success, and a
    // box is quoted as the reason only when nothing was stored.
    if (!sent) {
        screen.SetStatus("Set could not start: " + sent.Message() + ".");
    } else if (stored) {
        screen.SetStatus(session.Options().modeWord == kModeWordStoreOnly
                             ? "Set: the settings are stored (this mode does not write them to the printer)."
                             : "Set: the printer took the settings, and they are stored.");
    } else if (boxesShown > 0) {
        screen.SetStatus("Set failed: " + FirstBoxLine() + " Nothing was stored.");
    } else {
        screen.SetStatus("Set ended without storing the settings.");
    }
}

// Asks the plug-in to leave the page, which may make it store the edits or ask the user.
// kUserStays returns before `quitting` is set, so the program goes on; after any other answer,
// even an unexpected one, kQuit takes effect.
void FrontEndActions::LeavePage(AfterLeaving after) {
    Begin();
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.ChangeMenuState(MenuState::kLeave);
    bool saved = session.Record() != before;
    if (r == PluginResult::kUserStays) {
        screen.SetStatus("You chose to stay on the page.");
        return;
    }
    if (r == PluginResult::kOk) {
        screen.SetStatus(saved ? "Left the page; the edited settings are stored."
                               : "Left the page; nothing had changed.");
    } else {
        screen.SetStatus("Leaving the page answered " + std::to_string(r) + ".");
    }
    if (after == AfterLeaving::kQuit) quitting = true;
}

// With no page shown there are no edits to ask about, so the flag is set directly.
void FrontEndActions::Quit() {
    if (session.PageShown()) {
        LeavePage(AfterLeaving::kQuit);
    } else {
        quitting = true;
    }
}

void FrontEndActions::ShowPage() {
    int32_t r = session.ChangeMenuState(MenuState::kShow);
    screen.SetStatus(r == PluginResult::kPageOk ? "The page is shown with the stored settings."
                                                : "Showing the page answered " + std::to_string(r) + ".");
    page.ForgetFocus();
}

void FrontEndActions::Export() {
    std::string file = AskForFile("Export the settings to the JSON file: ");
    if (file.empty()) return;
    int32_t result = 0;
    // Two outcomes are kept apart: `exported` says whether the file work succeeded, `result` is
    // the plug-in's own answer. The file can be saved although the plug-in answered something else
    // than kPageOk.
    if (HostResult exported = session.Export(file, result); exported) {
        screen.SetStatus((result == PluginResult::kPageOk
                              ? "Exported the settings to " + file + "."
                              : "Export answered " + std::to_string(result) + "; " + file + " was saved.") +
                         WarningsNote());
    } else {
        screen.SetStatus("Export failed: " + exported.Message());
    }
}

std::string FrontEndActions::WarningsNote() const {
    const std::vector<std::string>& warnings = session.BatchWarnings();
    if (warnings.empty()) return "";
    // Shows the first warning and counts the rest: three warnings give the first one and "(and 2
    // more)".
    return " Warning: " + warnings.front() +
           (warnings.size() > 1 ? " (and " + std::to_string(warnings.size() - 1) + " more)" : "");
}

void FrontEndActions::Import() {
    std::string file = AskForFile("Import the settings from the JSON file: ");
    if (file.empty()) return;
    int32_t result = 0;
    // A failed `imported` means the file could not be used at all; a usable file that lacks
    // settings shows up in `result` instead.
    if (HostResult imported = session.ImportAndShow(file, result); !imported) {
        screen.SetStatus("Import failed: " + imported.Message());
    } else if (result == PluginResult::kPageOk) {
        screen.SetStatus("Imported the settings from " + file + "; they are stored and shown." + WarningsNote());
    } else {
        screen.SetStatus(file + " does not hold every buzzer setting (result " + std::to_string(result) +
                         "); the stored settings were kept.");
    }
}

// The record is copied before the read, since the read itself may store new settings. The page is
// reloaded only on success, to show what was stored.
void FrontEndActions::ReadPrinterSettings() {
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.ReadPrinterSettings();
    if (r == PluginResult::kPageOk) {
        session.CallFunction(FunctionCode::kReload, 0);
        screen.SetStatus(session.Record() != before
                             ? "Read the settings from the batch-save store; they are stored and shown."
                             : "Read the settings from the batch-save store; they match the stored ones.");
    } else {
        screen.SetStatus("The batch-save store does not hold every buzzer setting (result " + std::to_string(r) +
                         "); nothing was stored. Import a file first.");
    }
}

void FrontEndActions::Reload() {
    session.CallFunction(FunctionCode::kReload, 0);
    page.ForgetFocus();
    screen.SetStatus("Reloaded the page from the stored settings.");
}

// The answer alone does not tell a commit of edits from one with nothing to store, so the record's
// bytes decide the sentence.
void FrontEndActions::Commit() {
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
    if (r != PluginResult::kPageOk) {
        screen.SetStatus("Commit answered " + std::to_string(r) + ".");
    } else {
        screen.SetStatus(session.Record() != before ? "Committed: the edited settings are stored."
                                                    : "Committed: nothing had changed.");
    }
}

}  // namespace larkspur
