#include "host/session/UtilityCommands.h"

#include <vector>

#include "formview/CommStages.h"
#include "host/session/TextCells.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

Outcome Just(Happened what) { return Outcome(what); }

Outcome WithFile(Happened what, const std::string& file) {
    Outcome o = Just(what);
    o.file = file;
    return o;
}

Outcome WithAnswer(Happened what, int32_t answer) {
    Outcome o = Just(what);
    o.answer = answer;
    return o;
}

Outcome WithReason(Happened what, std::string reason, const std::string& file = {}) {
    Outcome o = Just(what);
    o.reason = std::move(reason);
    o.file = file;
    return o;
}

}  // namespace

UtilityTexts TextsOf(const LarkspurOptions& options) {
    return UtilityTexts::Load(
        options.languageDir.empty() ? Host::DefaultLanguageDirectory() : platform::Utf8ToUtf16(options.languageDir),
        options.languageId);
}

void UseLanguageOf(const LarkspurOptions& options) { UtilityTexts::SetCurrent(TextsOf(options)); }

UtilityCommands::UtilityCommands(LarkspurSession& commandSession, std::string suggestedFile)
    : session(commandSession), lastFile(std::move(suggestedFile)) {}

void UtilityCommands::Begin() {
    std::lock_guard<std::mutex> lock(boxMutex);
    boxesShown = 0;
    lastBoxText.clear();
}

void UtilityCommands::NoteBox(const MessageBoxRecorder::Box& box) {
    std::lock_guard<std::mutex> lock(boxMutex);
    ++boxesShown;
    lastBoxText = box.text;
}

void UtilityCommands::NotePageEdit() { edited = true; }

bool UtilityCommands::TookPage(const std::vector<uint8_t>& before) {
    const bool changed = session.Record() != before;
    if (changed) stored = Stored::kNotWritten;
    edited = false;
    printerShown = false;
    return changed;
}

Outcome UtilityCommands::Started() const {
    return WithFile(session.FirstRun() ? Happened::kFirstRun : Happened::kStoredShown, session.DataPath());
}

Outcome UtilityCommands::Set() {
    if (!session.PageShown()) return Just(Happened::kSetNeedsPage);
    return SendSet();
}

Outcome UtilityCommands::SendSet() {
    Begin();
    SetReport report;
    HostResult sent = session.SendSetCommand(report);
    if (!sent) return WithReason(Happened::kSetNotStarted, sent.Message());
    if (!report.stored && StillUnreachable(&report)) return Just(Happened::kSetUnreachable);
    if (!report.stored) {
        Outcome o = Just(Happened::kSetFailed);
        o.failure = ReasonOfFailedSet(report);
        return o;
    }
    const bool storeOnly = session.Options().modeWord == kModeWordStoreOnly;
    stored = storeOnly ? Stored::kNotWritten : Stored::kWritten;
    edited = false;
    printerShown = false;
    justWritten = !storeOnly;
    return Just(storeOnly ? Happened::kSetStoredOnly : Happened::kSetDone);
}

Outcome UtilityCommands::Played() {
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        if (boxesShown > 0 && StillUnreachable(nullptr)) return Just(Happened::kPlayUnreachable);
        if (boxesShown > 0) {
            Outcome o = Just(Happened::kPlayFailed);
            o.item = FirstLine(lastBoxText);
            return o;
        }
    }
    // The pattern the test sounded is the one chosen in its box.
    for (const WindowInfo& w : session.Tree()) {
        if (w.id != IDC_COMBO_TEST_PATTERN || w.selection < 0 || w.selection >= static_cast<int>(w.items.size()))
            continue;
        Outcome o = Just(Happened::kPlayed);
        o.item = platform::Utf16ToUtf8(w.items[static_cast<size_t>(w.selection)].text);
        return o;
    }
    return Just(Happened::kNothing);
}

Outcome UtilityCommands::Leave() {
    Begin();
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.ChangeMenuState(MenuState::kLeave);
    if (r == PluginResult::kUserStays) return Just(Happened::kStay);
    if (r != PluginResult::kOk) return WithAnswer(Happened::kLeaveAnswered, r);
    return Just(TookPage(before) ? Happened::kLeftStored : Happened::kLeftUnchanged);
}

Outcome UtilityCommands::Show() {
    const int32_t r = session.ChangeMenuState(MenuState::kShow);
    edited = false;
    printerShown = false;
    return r == PluginResult::kPageOk ? Just(Happened::kShown) : WithAnswer(Happened::kShowAnswered, r);
}

Outcome UtilityCommands::Export(const std::string& file) {
    lastFile = file;
    int32_t result = 0;
    HostResult exported = session.Export(file, result);
    if (!exported) return WithReason(Happened::kExportFailed, exported.Message());
    Outcome o = WithFile(result == PluginResult::kPageOk ? Happened::kExported : Happened::kExportAnswered, file);
    o.answer = result;
    o.warnings = session.BatchWarnings();
    return o;
}

Outcome UtilityCommands::Import(const std::string& file) {
    lastFile = file;
    const std::vector<uint8_t> before = session.Record();
    int32_t result = 0;
    HostResult imported = session.ImportAndShow(file, result);
    if (!imported) return WithReason(Happened::kImportFailed, imported.Message());
    if (result != PluginResult::kPageOk) {
        Outcome o = WithFile(Happened::kImportIncomplete, file);
        o.answer = result;
        return o;
    }
    TookPage(before);
    Outcome o = WithFile(Happened::kImported, file);
    o.warnings = session.BatchWarnings();
    return o;
}

Outcome UtilityCommands::TakeFromImportedFile() {
    if (session.BoundFile().empty()) return Just(Happened::kRestoreNothing);
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.ReadPrinterSettings();
    if (r != PluginResult::kPageOk) return WithFile(Happened::kRestoreIncomplete, session.BoundFile());
    session.CallFunction(FunctionCode::kReload, 0);
    return WithFile(TookPage(before) ? Happened::kRestoredFromFile : Happened::kRestoredSame, session.BoundFile());
}

Outcome UtilityCommands::ReadFromPrinter() {
    const PrinterSettings read = session.ReadPrinter();
    if (!read.Read()) return WithAnswer(Happened::kPrinterReadFailed, read.result);
    if (!session.ShowOnPage(read.words)) return WithAnswer(Happened::kPrinterReadFailed, read.result);
    edited = false;
    printerShown = true;
    Outcome o = Just(Happened::kPrinterShown);
    o.settings = DocumentValues(read.words);
    return o;
}

Outcome UtilityCommands::Reload() {
    session.CallFunction(FunctionCode::kReload, 0);
    edited = false;
    printerShown = false;
    return Just(Happened::kReloaded);
}

Outcome UtilityCommands::Commit() {
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
    if (r != PluginResult::kPageOk) return WithAnswer(Happened::kCommitAnswered, r);
    return Just(TookPage(before) ? Happened::kCommitted : Happened::kCommitUnchanged);
}

Outcome UtilityCommands::Save() {
    HostResult saved = session.Persist();
    const bool wasWritten = justWritten;
    justWritten = false;
    if (saved) return Just(Happened::kNothing);
    return WithReason(wasWritten ? Happened::kSetNotSaved : Happened::kNotSaved, session.SaveFailureReason(saved),
                      session.DataPath());
}

Outcome UtilityCommands::SaveAgain() {
    HostResult saved = session.Persist(LarkspurSession::SaveAttempt::kAgain);
    if (saved) return WithFile(Happened::kSavedIn, session.DataPath());
    return WithReason(Happened::kNotSaved, session.SaveFailureReason(saved), session.DataPath());
}

Outcome UtilityCommands::ChangeDataFile(const std::string& file) {
    HostResult changed = session.ChangeDataFile(file);
    if (changed) return WithFile(Happened::kSavedIn, file);
    if (changed.Error() == HostError::kTargetRefused) return WithFile(Happened::kNotADataFile, file);
    return WithReason(Happened::kNotSaved, ReasonAfterPath(changed.Message(), file), file);
}

UiText UtilityCommands::ShownState() const {
    if (session.HasUnsavedData()) return UiText::kShownUnsaved;
    if (edited) return UiText::kShownEdited;
    if (printerShown) return UiText::kShownOnPrinter;
    if (stored == Stored::kWritten) return UiText::kShownWritten;
    if (stored == Stored::kNotWritten) return UiText::kShownStoredOnly;
    return UiText::kShownUnknown;
}

Outcome UtilityCommands::PrinterUnreachable() const {
    const HostResult why = session.PrinterProblem();
    if (why) return Just(Happened::kNothing);
    return WithReason(Happened::kPrinterUnreachable, why.Message());
}

// A Set or Play that found no printer, although the port tried it again:
// that, rather than the page's words for a printer that answered wrongly.
// A Set that got as far as writing says what happened after the write.
bool UtilityCommands::StillUnreachable(const SetReport* report) const {
    if (report != nullptr && report->ran && report->lastStage >= kProgressWritten) return false;
    return !session.PrinterProblem();
}

Outcome UtilityCommands::CannotSaveHere() const {
    const HostResult& why = session.CannotSaveHere();
    if (why) return Just(Happened::kNothing);
    return WithReason(Happened::kNotSaved, ReasonAfterPath(why.Message(), session.DataPath()), session.DataPath());
}

Outcome UtilityCommands::NotSaved() const {
    return WithReason(Happened::kNotSaved, session.SaveFailureReason(session.LastSaveFailure()), session.DataPath());
}

std::string UtilityCommands::UnsavedQuestion() const {
    return Tr(UiText::kUnsavedQuestion, {session.DataPath(), session.SaveFailureReason(session.LastSaveFailure())});
}

}  // namespace larkspur
