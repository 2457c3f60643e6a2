// The utility's commands, written once for every face, each answering a typed outcome.
#include "host/session/UtilityCommands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "buzzer/BuzzerPageControls.h"
#include "formview/CommStages.h"
#include "host/hostkit/AtomicFile.h"
#include "host/session/TextCells.h"
#include "platform/TextConversion.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "plugin/PluginResults.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

Outcome Just(Happened what) { return Outcome(what); }

// The With... helpers start from Just and fill in only what their outcome needs; the other fields
// keep their defaults.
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
    // An empty directory option means the host's own language folder, the same fallback
    // LanguageMissing uses when it names the file it looked for.
    return UtilityTexts::Load(
        options.languageDir.empty() ? Host::DefaultLanguageDirectory() : platform::Utf8ToUtf16(options.languageDir),
        options.languageId);
}

void UseLanguageOf(const LarkspurOptions& options) { UtilityTexts::SetCurrent(TextsOf(options)); }

UtilityCommands::UtilityCommands(LarkspurSession& commandSession, std::string suggestedFile)
    : session(commandSession), lastFile(std::move(suggestedFile)) {
    // Takes the first mark for telling edits, so that storedControls already reflects the page
    // before a command runs.
    PageMatchesStore();
}

// Played reads the box count but doesn't reset it, so a caller must run Begin before it presses
// "Play"; otherwise a box from an earlier command would make the play look failed.
void UtilityCommands::Begin() {
    std::lock_guard<std::mutex> lock(boxMutex);
    boxesShown = 0;
    lastBoxText.clear();
}

void UtilityCommands::NoteBox(const MessageBoxRecorder::Box& box) {
    std::lock_guard<std::mutex> lock(boxMutex);
    ++boxesShown;
    // Only the latest box's text is kept, so when several appear, Played quotes the last one.
    lastBoxText = box.text;
}

void UtilityCommands::NotePageEdit() { edited = StoredControls() != storedControls; }

// Builds a flat list of id and value pairs in tree order, which is compared as a whole. A setting
// box that becomes hidden or shown changes the list's length, so that alone counts as a
// difference.
std::vector<int64_t> UtilityCommands::StoredControls() const {
    auto isSetting = [](int id) {
        for (const BuzzerPageCombo& combo : kBuzzerPageCombos)
            if (combo.id == id) return combo.use == BuzzerComboUse::Setting;
        return false;
    };
    std::vector<int64_t> says;
    for (const WindowInfo& w : session.Tree()) {
        if (w.kind == ControlKind::RadioButton) {
            says.insert(says.end(), {w.id, w.check});
        } else if (w.kind == ControlKind::ComboBox && w.shown && isSetting(w.id)) {
            // A hidden row keeps its stored code whatever its box says.
            const bool chosen = w.selection >= 0 && w.selection < static_cast<int>(w.items.size());
            // The code is the low 16 bits of the item's data, so it lies between 0 and 0xFFFF, and
            // -1 for a missing or out-of-range selection can't equal a real code.
            says.insert(
                says.end(),
                {w.id, chosen ? static_cast<int64_t>(w.items[static_cast<size_t>(w.selection)].data & 0xFFFF) : -1});
        }
    }
    return says;
}

// Compares afresh instead of using `edited`, because ReadFromPrinter clears that flag while the
// page may still differ from the store.
bool UtilityCommands::UnstoredEdits() const { return session.PageShown() && StoredControls() != storedControls; }

void UtilityCommands::PageMatchesStore() {
    edited = false;
    storedControls = StoredControls();
}

// `before` must be the record copied ahead of the plug-in call. If the record is the same
// afterwards, `stored` stays as it was, so settings already written to the printer still count as
// written.
bool UtilityCommands::TookPage(const std::vector<uint8_t>& before) {
    const bool changed = session.Record() != before;
    if (changed) stored = Stored::kNotWritten;
    PageMatchesStore();
    printerShown = false;
    return changed;
}

Outcome UtilityCommands::Started() {
    PageMatchesStore();
    if (session.DataPath().empty()) return Just(Happened::kMemoryOnly);
    return WithFile(session.FirstRun() ? Happened::kFirstRun : Happened::kStoredShown, session.DataPath());
}

Outcome UtilityCommands::Set() {
    if (!session.PageShown()) return Just(Happened::kSetNeedsPage);
    return SendSet();
}

Outcome UtilityCommands::SendSet() {
    // Clears the box record of an earlier command before the plug-in can show new boxes.
    Begin();
    SetReport report;
    HostResult sent = session.SendSetCommand(report);
    if (!sent) return WithReason(Happened::kSetNotStarted, sent.Message());
    // Reachability is asked about only when nothing was stored. StillUnreachable also says no once
    // the run got as far as writing, and then the reason is taken from the report below.
    if (!report.stored && StillUnreachable(&report)) return Just(Happened::kSetUnreachable);
    if (!report.stored) {
        Outcome o = Just(Happened::kSetFailed);
        o.failure = ReasonOfFailedSet(report);
        return o;
    }
    // In store-only mode a successful Set changes the stored settings but not the printer, so it
    // must not be recorded as written.
    const bool storeOnly = session.Options().modeWord == kModeWordStoreOnly;
    stored = storeOnly ? Stored::kNotWritten : Stored::kWritten;
    PageMatchesStore();
    printerShown = false;
    // Read by the next Save: if the data file then fails, the user hears that the Set succeeded
    // but was not saved.
    justWritten = !storeOnly;
    return Just(storeOnly ? Happened::kSetStoredOnly : Happened::kSetDone);
}

Outcome UtilityCommands::Played() {
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        // Any box since Begin means the play failed. An unreachable printer is reported as such
        // before falling back to the box's own first line.
        if (boxesShown > 0 && StillUnreachable(nullptr)) return Just(Happened::kPlayUnreachable);
        if (boxesShown > 0) {
            Outcome o = Just(Happened::kPlayFailed);
            o.item = FirstLine(lastBoxText);
            return o;
        }
    }
    // The pattern the test sounded is the one chosen in its box.
    for (const WindowInfo& w : session.Tree()) {
        // Also passes over the pattern box when its selection is not a valid index; with no usable
        // choice the loop ends and the answer is kNothing.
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
    // Copied before the menu call, since leaving may store the page's edits and TookPage needs the
    // old record to notice.
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.ChangeMenuState(MenuState::kLeave);
    // The user stayed on the page, so the edit mark and the flags are left alone and unstored
    // edits still show as such.
    if (r == PluginResult::kUserStays) return Just(Happened::kStay);
    if (r != PluginResult::kOk) return WithAnswer(Happened::kLeaveAnswered, r);
    return Just(TookPage(before) ? Happened::kLeftStored : Happened::kLeftUnchanged);
}

Outcome UtilityCommands::Show() {
    const int32_t r = session.ChangeMenuState(MenuState::kShow);
    // The mark and the printer flag are reset whatever the plug-in answered, so they follow the
    // controls as they are now.
    PageMatchesStore();
    printerShown = false;
    return r == PluginResult::kPageOk ? Just(Happened::kShown) : WithAnswer(Happened::kShowAnswered, r);
}

Outcome UtilityCommands::Export(const std::string& file) {
    // Remembered before the attempt, so LastFile names this file even if the export fails.
    lastFile = file;
    int32_t result = 0;
    HostResult exported = session.Export(file, result);
    // There are two levels of failure: the call itself could not be carried out, which gives a
    // message, or the plug-in ran and answered a code other than kPageOk, which goes into the
    // outcome as the answer.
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
    // Returns without TookPage, so what is known about the page and the store stays as before the
    // import.
    if (!imported) return WithReason(Happened::kImportFailed, imported.Message());
    if (result != PluginResult::kPageOk) {
        // The page was reloaded from the store, which kept its settings: the
        // line under it says what that is, not the edits it showed before.
        TookPage(before);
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
    // On a failure the page is not reloaded, so its edits and the mark they are compared with both
    // remain.
    if (r != PluginResult::kPageOk) {
        Outcome o = WithFile(Happened::kRestoreIncomplete, session.BoundFile());
        o.answer = r;
        return o;
    }
    // The reload must come before TookPage, which takes the controls as the new mark; the other
    // way round, the page's old values would count as the stored ones.
    session.CallFunction(FunctionCode::kReload, 0);
    return WithFile(TookPage(before) ? Happened::kRestoredFromFile : Happened::kRestoredSame, session.BoundFile());
}

// Does not call PageMatchesStore: storedControls keeps describing the store, so UnstoredEdits can
// still see where the printer's values differ.
Outcome UtilityCommands::ReadFromPrinter() {
    const PrinterSettings read = session.ReadPrinter();
    if (!read.Read()) return WithAnswer(Happened::kPrinterReadFailed, read.result);
    // A read that worked but could not be put on the page is reported as a failed read too, and
    // the flags below are not touched.
    if (!session.ShowOnPage(read.words)) return WithAnswer(Happened::kPrinterReadFailed, read.result);
    // No edit of the user's; but the page differs from the store, which an
    // export (it writes the store) still tells the user.
    edited = false;
    printerShown = true;
    Outcome o = Just(Happened::kPrinterShown);
    o.settings = DocumentValues(read.words);
    return o;
}

Outcome UtilityCommands::Reload() {
    session.CallFunction(FunctionCode::kReload, 0);
    PageMatchesStore();
    printerShown = false;
    return Just(Happened::kReloaded);
}

Outcome UtilityCommands::Commit() {
    const std::vector<uint8_t> before = session.Record();
    const int32_t r = session.CallFunction(FunctionCode::kBatchCommit, 0);
    // Any other answer leaves the edit mark as it is, so the page's edits still count as not
    // stored.
    if (r != PluginResult::kPageOk) return WithAnswer(Happened::kCommitAnswered, r);
    return Just(TookPage(before) ? Happened::kCommitted : Happened::kCommitUnchanged);
}

Outcome UtilityCommands::Save() {
    HostResult saved = session.Persist();
    const bool wasWritten = justWritten;
    // Cleared on success and failure alike, so that only the first Save after a Set can report
    // kSetNotSaved; a later failure is a plain kNotSaved.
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
    // A refused target gets its own outcome without a reason, so that a face can tell it from a
    // failed write.
    if (changed.Error() == HostError::kTargetRefused) return WithFile(Happened::kNotADataFile, file);
    // The outcome already carries the file, so its name is cut from the front of the sentence to
    // avoid showing it twice.
    return WithReason(Happened::kNotSaved, ReasonAfterPath(changed.Message(), file), file);
}

// The first match wins, from most to least urgent. After a Set that reached the printer, `stored`
// is kWritten, but changing a radio button makes the answer kShownEdited until the edit is undone
// or stored.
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
    // A HostResult that tests true means success, so here it means that there is no problem to
    // report.
    if (why) return Just(Happened::kNothing);
    return WithReason(Happened::kPrinterUnreachable, why.Message());
}

// A Set or Play that found no printer, although the port tried it again:
// that, rather than the page's words for a printer that answered wrongly.
// A Set that got as far as writing says what happened after the write.
bool UtilityCommands::StillUnreachable(const SetReport* report) const {
    // Once the run reached the writing stage the printer had been found, so a problem seen now
    // must not hide what the report says about the write.
    if (report != nullptr && report->ran && report->lastStage >= kProgressWritten) return false;
    return !session.PrinterProblem();
}

Outcome UtilityCommands::LanguageMissing() const {
    const LarkspurOptions& options = session.Options();
    if ((options.languageId & 0xFFFF) == kLanguageIdEnglish) return Just(Happened::kNothing);
    // The name the plug-in looks for: the identifier in four hexadecimal digits.
    char id[8];
    // The mask keeps the value to four digits, which fit the buffer with their NUL: 0x407 becomes
    // "0407", and the file looked for is "0407.DAT".
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(options.languageId & 0xFFFF));
    std::string file =
        options.languageDir.empty() ? platform::Utf16ToUtf8(Host::DefaultLanguageDirectory()) : options.languageDir;
    // Adds a separator only where the folder lacks one, accepting either kind; an empty folder
    // name stays relative.
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
    file += std::string(id) + ".DAT";
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(file);
    // The overload with an error code doesn't throw; when the check itself fails it answers false,
    // so the file is reported as missing.
    if (std::filesystem::exists(path, error)) return Just(Happened::kNothing);
    // Named whole, so that a relative --lang-dir says where it was looked for.
    const std::filesystem::path whole = std::filesystem::absolute(path, error);
    // If the absolute path can't be worked out, the name is given as it was put together above.
    Outcome o = WithFile(Happened::kNoLanguageFile, error ? file : Utf8Path(whole.lexically_normal()));
    o.item = id;
    return o;
}

Outcome UtilityCommands::CannotSaveHere() const {
    const HostResult& why = session.CannotSaveHere();
    if (why) return Just(Happened::kNothing);
    return WithReason(Happened::kNotSaved, ReasonAfterPath(why.Message(), session.DataPath()), session.DataPath());
}

Outcome UtilityCommands::NotSaved() const {
    // Tells of the failure the session remembers and does not try to save again; SaveAgain does
    // that.
    return WithReason(Happened::kNotSaved, session.SaveFailureReason(session.LastSaveFailure()), session.DataPath());
}

bool UtilityCommands::PrinterLacksStored() const {
    // Settings merely found at start are kAsFound and do not count, since this run can't tell
    // whether the printer has them.
    return stored == Stored::kNotWritten && session.Options().modeWord != kModeWordStoreOnly;
}

std::string UtilityCommands::UnwrittenQuestion() const { return Tr(UiText::kUnwrittenQuestion, {session.DataPath()}); }

std::string UtilityCommands::UnsavedQuestion() const {
    return Tr(UiText::kUnsavedQuestion, {session.DataPath(), session.SaveFailureReason(session.LastSaveFailure())});
}

}  // namespace larkspur
