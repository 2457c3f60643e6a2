#include "host/terminal/FrontEndActions.h"

#include <optional>
#include <vector>

#include "host/session/DataFilePath.h"
#include "host/session/SetOutcome.h"
#include "host/session/TextCells.h"
#include "host/terminal/LinePrompt.h"
#include "host/terminal/MessageBoxView.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

// The answers of the question on quitting with data that was not saved.
constexpr int kAnswerStay = 0;
constexpr int kAnswerRetry = 1;
constexpr int kAnswerOtherFile = 2;
constexpr int kAnswerQuit = 3;

BoxButton Button(UiText label, int id, wint_t englishKey) {
    BoxButton button{Tr(label), id, {englishKey}};
    const std::u32string text = Utf8ToCodePoints(button.label);
    if (!text.empty() && text[0] < 0x80) {
        wint_t own = static_cast<wint_t>(text[0]);
        if (own >= L'A' && own <= L'Z') own = own - L'A' + L'a';
        if (own != englishKey) button.keys.push_back(own);
    }
    return button;
}

}  // namespace

FrontEndActions::FrontEndActions(LarkspurSession& actionSession, TerminalScreen& actionScreen, PageNavigator& navigator)
    : session(actionSession), screen(actionScreen), page(navigator) {
    lastFile = AbsoluteFilePath("buzzer-settings.json");
}

void FrontEndActions::Begin() {
    boxesShown = 0;
    lastBoxText.clear();
}

void FrontEndActions::NoteBox(const MessageBoxRecorder::Box& box) {
    ++boxesShown;
    lastBoxText = box.text;
}

void FrontEndActions::NotePageEdit() {
    edited = true;
    UpdateShownState();
}

void FrontEndActions::NotePressed(int id) {
    if (id != IDC_BUTTON_PLAY) return;
    if (boxesShown > 0) {
        screen.SetStatus(Tr(UiText::kPlayFailed, {FirstBoxLine()}));
        return;
    }
    // The pattern the test sounded is the one chosen in its box.
    for (const WindowInfo& w : page.Windows()) {
        if (w.id != IDC_COMBO_TEST_PATTERN || w.selection < 0 || w.selection >= static_cast<int>(w.items.size()))
            continue;
        screen.SetStatus(Tr(UiText::kPlayed, {platform::Utf16ToUtf8(w.items[static_cast<size_t>(w.selection)].text)}));
    }
}

std::string FrontEndActions::FirstBoxLine() const {
    std::u32string text = platform::Utf16ToCodePoints(lastBoxText);
    size_t nl = text.find(U'\n');
    return platform::CodePointsToUtf8(nl == std::u32string::npos ? text : text.substr(0, nl));
}

void FrontEndActions::UpdateShownState() {
    if (edited) {
        screen.SetShownState(UiText::kShownEdited);
    } else if (stored == Stored::kWritten) {
        screen.SetShownState(UiText::kShownWritten);
    } else if (stored == Stored::kNotWritten) {
        screen.SetShownState(UiText::kShownStoredOnly);
    } else {
        screen.SetShownState(UiText::kShownUnknown);
    }
    if (session.HasUnsavedData()) screen.SetShownState(UiText::kShownUnsaved);
}

std::string FrontEndActions::AskForFile(UiText label, const std::string& suggestion) {
    std::optional<std::string> file = LinePrompt(screen, Tr(label)).Ask(suggestion);
    if (!file) {
        screen.SetStatus(Tr(UiText::kCancelled));
        return {};
    }
    if (file->empty()) {
        screen.SetStatus(Tr(UiText::kNoFileGiven));
        return {};
    }
    return AbsoluteFilePath(*file);
}

void FrontEndActions::Set() {
    if (!session.PageShown()) {
        screen.SetStatus(Tr(UiText::kSetNeedsPage));
        return;
    }
    Begin();
    // The progress box opens with the run (TerminalFrontEnd's run observer):
    // a printer found not ready gets no run, and no bar under its message.
    screen.SetStatus("");
    screen.Draw();
    SetReport report;
    HostResult sent = session.SendSetCommand(report);
    screen.SetProgress(std::nullopt);
    // Keys typed while the printer was busy were meant for nothing on the
    // screen: a second "s" would run a second Set unseen.
    TerminalKey::DiscardTyped();
    if (!sent) {
        screen.SetStatus(Tr(UiText::kSetNotStarted, {sent.Message()}));
    } else if (report.stored) {
        const bool storeOnly = session.Options().modeWord == kModeWordStoreOnly;
        screen.SetStatus(Tr(storeOnly ? UiText::kSetStoredOnly : UiText::kSetDone));
        stored = storeOnly ? Stored::kNotWritten : Stored::kWritten;
        edited = false;
        justWritten = !storeOnly;
    } else {
        screen.SetStatus(Tr(UiText::kSetFailed, {ExplainFailedSet(report)}));
    }
    UpdateShownState();
}

void FrontEndActions::SaveData() {
    HostResult saved = session.Persist();
    if (!saved) {
        screen.SetStatus(Tr(justWritten ? UiText::kSetNotSaved : UiText::kNotSaved,
                            {session.DataPath(), session.SaveFailureReason(saved)}));
    }
    justWritten = false;
    UpdateShownState();
}

void FrontEndActions::LeavePage(AfterLeaving after) {
    Begin();
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.ChangeMenuState(MenuState::kLeave);
    bool changed = session.Record() != before;
    if (r == PluginResult::kUserStays) {
        screen.SetStatus(Tr(UiText::kStay));
        return;
    }
    if (r == PluginResult::kOk) {
        screen.SetStatus(Tr(changed ? UiText::kLeftStored : UiText::kLeftUnchanged));
        if (changed) stored = Stored::kNotWritten;
        edited = false;
    } else {
        screen.SetStatus(Tr(UiText::kLeaveAnswered, {std::to_string(r)}));
    }
    UpdateShownState();
    if (after == AfterLeaving::kQuit) quitting = true;
}

void FrontEndActions::Quit(QuitRequest request) {
    const bool forced = request == QuitRequest::kForced;
    if (session.PageShown()) {
        LeavePage(AfterLeaving::kQuit);
        if (!quitting && !forced) return;  // the user stays on the page
    }
    SaveData();
    if (forced) {
        // Nobody can answer the question about unsaved data: the program
        // ends with the status that says they are lost.
        quitting = true;
        quitUnsaved = session.HasUnsavedData();
        return;
    }
    quitting = !session.HasUnsavedData() || ConfirmQuitUnsaved();
}

bool FrontEndActions::ConfirmQuitUnsaved() {
    while (session.HasUnsavedData()) {
        BoxSpec content;
        content.caption = Tr(UiText::kUnsavedCaption);
        content.text =
            Tr(UiText::kUnsavedQuestion, {session.DataPath(), session.SaveFailureReason(session.LastSaveFailure())});
        content.icon = MB_ICONWARNING;
        content.buttons = {Button(UiText::kUnsavedRetry, kAnswerRetry, L'r'),
                           Button(UiText::kUnsavedOtherFile, kAnswerOtherFile, L'a'),
                           Button(UiText::kUnsavedQuit, kAnswerQuit, L'q')};
        content.escapeAnswer = kAnswerStay;
        switch (MessageBoxView(screen, content).Run()) {
            case kAnswerRetry:
                if (HostResult saved = session.Persist(LarkspurSession::SaveAttempt::kAgain); saved) {
                    screen.SetStatus(Tr(UiText::kSavedIn, {session.DataPath()}));
                } else {
                    screen.SetStatus(Tr(UiText::kNotSaved, {session.DataPath(), session.SaveFailureReason(saved)}));
                }
                break;
            case kAnswerOtherFile:
                ChooseDataFile();
                break;
            case kAnswerQuit:
                quitUnsaved = true;
                return true;
            default:
                UpdateShownState();
                return false;
        }
    }
    UpdateShownState();
    return true;
}

void FrontEndActions::ChooseDataFile() {
    std::string file = AskForFile(UiText::kPromptDataFile, session.DataPath());
    if (file.empty()) return;
    if (HostResult changed = session.ChangeDataFile(file); changed) {
        screen.SetStatus(Tr(UiText::kSavedIn, {file}));
    } else if (changed.Error() == HostError::kTargetRefused) {
        screen.SetStatus(Tr(UiText::kNotADataFile, {file}));
    } else {
        screen.SetStatus(Tr(UiText::kNotSaved, {file, ReasonAfterPath(changed.Message(), file)}));
    }
    UpdateShownState();
}

void FrontEndActions::OfferDataFileAtStart() {
    const HostResult& why = session.CannotSaveHere();
    if (why) return;
    const std::string reason = ReasonAfterPath(why.Message(), session.DataPath());
    screen.SetStatus(Tr(UiText::kNotSaved, {session.DataPath(), reason}));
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
    int32_t r = session.ChangeMenuState(MenuState::kShow);
    screen.SetStatus(r == PluginResult::kPageOk ? Tr(UiText::kShown) : Tr(UiText::kShowAnswered, {std::to_string(r)}));
    edited = false;
    UpdateShownState();
    page.ForgetFocus();
}

void FrontEndActions::Export() {
    std::string file = AskForFile(UiText::kPromptExport, lastFile);
    if (file.empty()) return;
    lastFile = file;
    int32_t result = 0;
    if (HostResult exported = session.Export(file, result); exported) {
        screen.SetStatus((result == PluginResult::kPageOk
                              ? Tr(UiText::kExported, {file})
                              : Tr(UiText::kExportAnswered, {std::to_string(result), file})) +
                         WarningsNote());
    } else {
        screen.SetStatus(Tr(UiText::kExportFailed, {exported.Message()}));
    }
}

std::string FrontEndActions::WarningsNote() const {
    const std::vector<std::string>& warnings = session.BatchWarnings();
    if (warnings.empty()) return "";
    // The warnings' own sentences are the batch document's (English).
    return " " + (warnings.size() > 1
                      ? Tr(UiText::kBatchWarnings, {warnings.front(), std::to_string(warnings.size() - 1)})
                      : Tr(UiText::kBatchWarning, {warnings.front()}));
}

void FrontEndActions::Import() {
    std::string file = AskForFile(UiText::kPromptImport, lastFile);
    if (file.empty()) return;
    lastFile = file;
    std::vector<uint8_t> before = session.Record();
    int32_t result = 0;
    if (HostResult imported = session.ImportAndShow(file, result); !imported) {
        screen.SetStatus(Tr(UiText::kImportFailed, {imported.Message()}));
    } else if (result == PluginResult::kPageOk) {
        screen.SetStatus(Tr(UiText::kImported, {file}) + WarningsNote());
        if (session.Record() != before) stored = Stored::kNotWritten;
        edited = false;
    } else {
        screen.SetStatus(Tr(UiText::kImportIncomplete, {file, std::to_string(result)}));
    }
    UpdateShownState();
    page.ForgetFocus();
}

void FrontEndActions::ReadPrinterSettings() {
    if (session.BoundFile().empty()) {
        screen.SetStatus(Tr(UiText::kRestoreNothing));
        return;
    }
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.ReadPrinterSettings();
    if (r == PluginResult::kPageOk) {
        session.CallFunction(FunctionCode::kReload, 0);
        const bool changed = session.Record() != before;
        screen.SetStatus(Tr(changed ? UiText::kRestoredFromFile : UiText::kRestoredSame, {session.BoundFile()}));
        if (changed) stored = Stored::kNotWritten;
        edited = false;
    } else {
        screen.SetStatus(Tr(UiText::kRestoreIncomplete, {session.BoundFile()}));
    }
    UpdateShownState();
    page.ForgetFocus();
}

void FrontEndActions::Reload() {
    session.CallFunction(FunctionCode::kReload, 0);
    page.ForgetFocus();
    edited = false;
    UpdateShownState();
    screen.SetStatus(Tr(UiText::kReloaded));
}

void FrontEndActions::Commit() {
    std::vector<uint8_t> before = session.Record();
    int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
    if (r != PluginResult::kPageOk) {
        screen.SetStatus(Tr(UiText::kCommitAnswered, {std::to_string(r)}));
        return;
    }
    const bool changed = session.Record() != before;
    screen.SetStatus(Tr(changed ? UiText::kCommitted : UiText::kCommitUnchanged));
    if (changed) stored = Stored::kNotWritten;
    edited = false;
    UpdateShownState();
}

}  // namespace larkspur
