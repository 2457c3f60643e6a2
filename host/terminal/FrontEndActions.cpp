// The terminal face of the utility's commands: asks for files and answers, shows the progress box, and renders each
// outcome on the status line.
#include "host/terminal/FrontEndActions.h"

#include <optional>

#include "host/session/DataFilePath.h"
#include "host/session/TextCells.h"
#include "host/terminal/LinePrompt.h"
#include "host/terminal/MessageBoxView.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

// The answers of the question on quitting with data that was not saved.
constexpr int kAnswerStay = 0;
// kAnswerStay is the Esc answer of all four boxes built here, so no answer that quits, sets or
// exports may share its value.
constexpr int kAnswerRetry = 1;
constexpr int kAnswerOtherFile = 2;
constexpr int kAnswerQuit = 3;
// The answers of the question before exporting while edits are not stored.
constexpr int kAnswerSetFirst = 4;
constexpr int kAnswerExportStored = 5;

// Gives a button its English key and, when the translated label starts with another ASCII letter,
// that letter too. A label starting with "B" and the English key 'q' give the keys q and b. Pass
// the key in lower case: the box lowers what is typed before it compares.
BoxButton Button(UiText label, int id, wint_t englishKey) {
    BoxButton button{Tr(label), id, {englishKey}};
    const std::u32string text = Utf8ToCodePoints(button.label);
    // A label that is empty or starts outside ASCII keeps the English key alone.
    if (!text.empty() && text[0] < 0x80) {
        wint_t own = static_cast<wint_t>(text[0]);
        if (own >= L'A' && own <= L'Z') own = own - L'A' + L'a';
        if (own != englishKey) button.keys.push_back(own);
    }
    return button;
}

}  // namespace

// The session, screen and navigator are held by reference and must outlive this object. The
// settings file name is made absolute here, once.
FrontEndActions::FrontEndActions(LarkspurSession& actionSession, TerminalScreen& actionScreen, PageNavigator& navigator)
    : session(actionSession),
      screen(actionScreen),
      page(navigator),
      commands(actionSession, AbsoluteFilePath("buzzer-settings.json")) {}

void FrontEndActions::Begin() { commands.Begin(); }

void FrontEndActions::NoteBox(const MessageBoxRecorder::Box& box) { commands.NoteBox(box); }

void FrontEndActions::NotePageEdit() {
    commands.NotePageEdit();
    UpdateShownState();
}

void FrontEndActions::NotePressed(int id) {
    if (id == IDC_BUTTON_PLAY) Say(commands.Played());
}

void FrontEndActions::Say(const Outcome& outcome) {
    if (outcome.what != Happened::kNothing) screen.SetStatus(Describe(outcome));
}

void FrontEndActions::UpdateShownState() { screen.SetShownState(commands.ShownState()); }

// Esc and an empty line get different sentences but the same empty result, so callers stop on an
// empty name without saying anything more.
std::string FrontEndActions::AskForFile(UiText label, const std::string& suggestion) {
    std::optional<std::string> file = LinePrompt(screen, Tr(label)).Ask(suggestion);
    if (!file) {
        Say(Outcome{Happened::kCancelled});
        return {};
    }
    if (file->empty()) {
        Say(Outcome{Happened::kNoFileGiven});
        return {};
    }
    return AbsoluteFilePath(*file);
}

void FrontEndActions::Started() {
    const Outcome started = commands.Started();
    const Outcome language = commands.LanguageMissing();
    // Both outcomes go out in one call, the start's sentence first; it stands alone when there is
    // nothing to say about the language.
    screen.SetStatus(language.what == Happened::kNothing ? Describe(started)
                                                         : Describe(started) + " " + Describe(language));
}

void FrontEndActions::Set() {
    if (session.PageShown()) {
        // The progress box opens with the run (TerminalFrontEnd's run
        // observer): a printer found not ready gets no run, and no bar under
        // its message.
        screen.SetStatus("");
        // Drawn before the command starts, so the previous outcome is off the screen while the
        // printer works.
        screen.Draw();
    }
    const Outcome outcome = commands.Set();
    // Taken down whatever the outcome, so that a failed run leaves no progress box behind.
    screen.SetProgress(std::nullopt);
    // Keys typed while the printer was busy were meant for nothing on the
    // screen: a second "s" would run a second Set unseen.
    if (outcome.what != Happened::kSetNeedsPage) TerminalKey::DiscardTyped();
    Say(outcome);
    UpdateShownState();
}

void FrontEndActions::SaveData() {
    Say(commands.Save());
    UpdateShownState();
}

void FrontEndActions::LeavePage(AfterLeaving after) {
    const Outcome outcome = commands.Leave();
    Say(outcome);
    // Returns with `quitting` untouched, which is how Quit learns that the user stayed.
    if (outcome.what == Happened::kStay) return;
    UpdateShownState();
    if (after == AfterLeaving::kQuit) quitting = true;
}

// The order matters: leaving the page stores its edits, saving then writes them, and only after
// that can the questions tell what is still unsaved or unwritten. A forced quit goes through the
// same leaving and saving but skips both questions asked here.
void FrontEndActions::Quit(QuitRequest request) {
    const bool forced = request == QuitRequest::kForced;
    const bool wasShown = session.PageShown();
    if (wasShown) {
        LeavePage(AfterLeaving::kQuit);
        if (!quitting && !forced) return;  // the user stays on the page
    }
    SaveData();
    // Asked only when the data is saved; unsaved data gets its own question at the end.
    if (!forced && !session.HasUnsavedData() && commands.PrinterLacksStored() && !ConfirmQuitUnwritten()) {
        // LeavePage has already set the flag when a page was shown, so it must be taken back, and
        // the page that was left is shown again.
        quitting = false;
        if (wasShown) ShowPage();
        return;
    }
    if (forced) {
        // Nobody can answer the question about unsaved data: the program
        // ends with the status that says they are lost.
        quitting = true;
        quitUnsaved = session.HasUnsavedData();
        return;
    }
    // With nothing unsaved this is true without a box. Otherwise the answer decides, and a refusal
    // also clears the flag LeavePage set.
    quitting = !session.HasUnsavedData() || ConfirmQuitUnsaved();
}

bool FrontEndActions::ConfirmQuitUnsaved() {
    // Each turn builds the box anew, so the question follows the latest attempt. A retry that
    // fails, or a file prompt that is cancelled, comes back here; a save that works ends the loop
    // and lets the program quit.
    while (session.HasUnsavedData()) {
        BoxSpec content;
        content.caption = Tr(UiText::kUnsavedCaption);
        content.text = commands.UnsavedQuestion();
        content.icon = MB_ICONWARNING;
        content.buttons = {Button(UiText::kUnsavedRetry, kAnswerRetry, L'r'),
                           Button(UiText::kUnsavedOtherFile, kAnswerOtherFile, L'a'),
                           Button(UiText::kUnsavedQuit, kAnswerQuit, L'q')};
        content.escapeAnswer = kAnswerStay;
        switch (MessageBoxView(screen, content).Run()) {
            case kAnswerRetry:
                Say(commands.SaveAgain());
                break;
            case kAnswerOtherFile:
                ChooseDataFile();
                break;
            case kAnswerQuit:
                // The one way out of this loop that gives the data up; QuitUnsaved reports it.
                quitUnsaved = true;
                return true;
            // Esc lands here, as does a pending quit, which the box answers as Esc.
            default:
                UpdateShownState();
                return false;
        }
    }
    UpdateShownState();
    return true;
}

bool FrontEndActions::ConfirmQuitUnwritten() {
    BoxSpec content;
    content.caption = Tr(UiText::kUnwrittenCaption);
    content.text = commands.UnwrittenQuestion();
    content.icon = MB_ICONWARNING;
    content.buttons = {Button(UiText::kUnwrittenBack, kAnswerStay, L'b'),
                       Button(UiText::kUnsavedQuit, kAnswerQuit, L'q')};
    content.escapeAnswer = kAnswerStay;
    // The Back button and Esc share kAnswerStay, so only the Quit button gives true.
    return MessageBoxView(screen, content).Run() == kAnswerQuit;
}

void FrontEndActions::ChooseDataFile() {
    // The present path is the suggestion, so the user can edit it instead of typing a whole name.
    std::string file = AskForFile(UiText::kPromptDataFile, session.DataPath());
    if (file.empty()) return;
    Say(commands.ChangeDataFile(file));
    UpdateShownState();
}

void FrontEndActions::OfferDataFileAtStart() {
    const Outcome cannot = commands.CannotSaveHere();
    if (cannot.what == Happened::kNothing) return;
    // Refers into `cannot`, which must stay alive until the question has been built.
    const std::string& reason = cannot.reason;
    // Said before the box opens, so the reason is still on the status line if the user continues
    // without another file.
    Say(cannot);
    BoxSpec content;
    content.caption = Tr(UiText::kCannotSaveCaption);
    content.text = Tr(UiText::kCannotSaveQuestion, {session.DataPath(), reason});
    content.icon = MB_ICONWARNING;
    content.buttons = {Button(UiText::kUnsavedOtherFile, kAnswerOtherFile, L'a'),
                       Button(UiText::kCannotSaveContinue, kAnswerStay, L'c')};
    content.escapeAnswer = kAnswerStay;
    if (MessageBoxView(screen, content).Run() == kAnswerOtherFile) ChooseDataFile();
    UpdateShownState();
}

void FrontEndActions::ShowPage() {
    Say(commands.Show());
    UpdateShownState();
    page.ForgetFocus();
}

bool FrontEndActions::ReadyToExport() {
    // Without unstored edits the export goes ahead and no box is shown.
    if (!commands.UnstoredEdits()) return true;
    BoxSpec content;
    content.caption = Tr(UiText::kExportEditsCaption);
    content.text = Tr(UiText::kExportEditsQuestion);
    content.icon = MB_ICONWARNING;
    content.buttons = {Button(UiText::kExportSetFirst, kAnswerSetFirst, L's'),
                       Button(UiText::kExportStored, kAnswerExportStored, L'e')};
    content.escapeAnswer = kAnswerStay;
    switch (MessageBoxView(screen, content).Run()) {
        case kAnswerSetFirst:
            Set();
            // A Set that stored nothing has said why; the edits stay unexported.
            return !commands.UnstoredEdits();
        case kAnswerExportStored:
            return true;
        default:
            // No file prompt has run at this point, so the cancelling has to be said here.
            Say(Outcome{Happened::kCancelled});
            return false;
    }
}

void FrontEndActions::Export() {
    // Settled before the file is asked for, since a Set may have to run first. Unlike Import, this
    // action does not refresh the shown state itself; a Set started from the question has already
    // done so.
    if (!ReadyToExport()) return;
    std::string file = AskForFile(UiText::kPromptExport, commands.LastFile());
    if (file.empty()) return;
    Say(commands.Export(file));
}

void FrontEndActions::Import() {
    std::string file = AskForFile(UiText::kPromptImport, commands.LastFile());
    if (file.empty()) return;
    Say(commands.Import(file));
    UpdateShownState();
    page.ForgetFocus();
}

// Takes the settings from the imported file; ReadFromPrinter is the action that asks the printer.
void FrontEndActions::ReadPrinterSettings() {
    const Outcome outcome = commands.TakeFromImportedFile();
    Say(outcome);
    // Nothing was taken, so the shown state and the focus stay as they were.
    if (outcome.what == Happened::kRestoreNothing) return;
    UpdateShownState();
    page.ForgetFocus();
}

void FrontEndActions::ReadFromPrinter() {
    Say(commands.ReadFromPrinter());
    UpdateShownState();
    page.ForgetFocus();
}

void FrontEndActions::SayPrinterAtStart() { Say(commands.PrinterUnreachable()); }

void FrontEndActions::Reload() {
    const Outcome outcome = commands.Reload();
    page.ForgetFocus();
    UpdateShownState();
    // Said last here, after the focus and the shown state have been dealt with, so the outcome is
    // held in a variable until then.
    Say(outcome);
}

void FrontEndActions::Commit() {
    const Outcome outcome = commands.Commit();
    Say(outcome);
    // This outcome ends the action with its sentence alone; the others also refresh the shown
    // state.
    if (outcome.what == Happened::kCommitAnswered) return;
    UpdateShownState();
}

}  // namespace larkspur
