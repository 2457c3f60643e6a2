// Choosing the language file, parsing a page name's seven sections into
// records, and applying captions, combo items and joined messages to windows.
#include "langres/CLangResInfoMgr.h"

#include <limits>
#include <optional>

#include "langres/LangFile.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"

// Separates an id outside the list's range from a gap inside it: with a largest id of 5, id 6 is a
// bad argument, while an unused id 3 is not found. On either failure text is left untouched, which
// ResolveCommonRef relies on.
int GetResString(int32_t id, std::u16string& text, const CStringResInfoList* list) {
    if (list == nullptr || id < 0 || id > list->LargestId()) return kLangBadArgument;
    const CStringResInfo* record = list->At(id);
    if (record == nullptr) return kLangNotFound;
    text = record->text;
    return kLangOk;
}

const char* LangEntryProblemText(LangEntryProblem problem) {
    switch (problem) {
        case LangEntryProblem::NoEquals:
            return "no \"=\"";
        case LangEntryProblem::EmptyKey:
            return "empty key";
        case LangEntryProblem::EmptyValue:
            return "empty value";
        case LangEntryProblem::TooFewParts:
            return "too few \"||\" parts";
        case LangEntryProblem::TooManyParts:
            return "more than one part (\"||\") in a string or message";
        case LangEntryProblem::BadId:
            return "the key's last \"_\" part is not a number";
    }
    // A value the switch does not list still gets a printable text, so callers need not check for
    // null.
    return "unknown";
}

CLangResInfoMgr::~CLangResInfoMgr() { RemoveAllResInfo(); }

int CLangResInfoMgr::SelectLangFile(std::u16string_view newDirectory, int32_t userLangId, int32_t fallbackLangId) {
    // The old selection is dropped before the new one is tried. If no file is found, the holder
    // stays empty and LoadLangRes refuses with kLangNotSelected, even though langId and directory
    // still hold their earlier values.
    loaded = 0;
    RemoveAllResInfo();
    if (newDirectory.empty()) return kLangNotFound;

    int result = kLangNotFound;
    int32_t chosen = -1;
    // The user's language wins when both files exist; the fallback is looked for only when the
    // first is absent.
    if (PathFileExistsW(LangFilePath(newDirectory, userLangId).c_str())) {
        result = kLangSelectedUser;
        chosen = userLangId;
    } else if (PathFileExistsW(LangFilePath(newDirectory, fallbackLangId).c_str())) {
        result = kLangSelectedFallback;
        chosen = fallbackLangId;
    } else {
        return kLangNotFound;
    }
    // Means that a file has been selected, not that its sections have been read.
    loaded = 1;
    langId = chosen;
    directory.assign(newDirectory);
    return result;
}

int CLangResInfoMgr::LoadLangRes(std::u16string_view pageName, ILangLoadObserver* observer) {
    if (pageName.empty()) return kLangBadArgument;
    if (loaded == 0) return kLangNotSelected;
    return LoadLangResFromFile(pageName, LangFilePath(directory, langId), observer);
}

int CLangResInfoMgr::LoadLangResFromFile(std::u16string_view pageName, std::u16string_view filePath,
                                         ILangLoadObserver* observer) {
    if (pageName.empty() || filePath.empty()) return kLangBadArgument;
    for (LangSectionKind kind : kLangLoadOrder) {
        // A missing or unreadable section only leaves its kind empty.
        (void)LoadSection(kind, LangSectionName(kind, pageName), filePath, observer);
    }
    return kLangOk;
}

int CLangResInfoMgr::LoadSection(LangSectionKind kind, std::u16string_view sectionName, std::u16string_view filePath,
                                 ILangLoadObserver* observer) {
    if (sectionName.empty() || filePath.empty()) return kLangBadArgument;
    // ReadSection needs zero-terminated strings, which a string_view does not promise, so both
    // names are copied.
    const std::u16string section(sectionName);
    const std::u16string path(filePath);
    size_t size = 0;
    std::unique_ptr<char16_t[]> buffer;
    int result = ReadSection(section.c_str(), path.c_str(), &size, &buffer);
    // A read that succeeded but brought no text counts as not found. This is settled before the
    // observer is told, so it hears the same result the caller gets.
    if (result == kLangOk && (size == 0 || !buffer)) result = kLangNotFound;
    if (observer != nullptr) observer->OnSectionRead(kind, section, result, size);
    if (result != kLangOk) return result;
    return ParseSection(kind, buffer.get(), size, section, observer);
}

// Bad entries do not change the result; each is reported on its own and the walk goes on with the
// next.
int CLangResInfoMgr::ParseSection(LangSectionKind kind, const char16_t* sectionText, size_t size,
                                  std::u16string_view sectionName, ILangLoadObserver* observer) {
    WalkSectionEntries(sectionText, size,
                       [&](std::u16string_view entry) { ParseEntry(kind, entry, sectionName, observer); });
    return kLangOk;
}

// Only the four text kinds live in lists indexed by id. The other kinds get null, so StoreRecord,
// which uses the pointer unchecked, may call this for those four only.
CStringResInfoList* CLangResInfoMgr::IdListOf(LangSectionKind kind) {
    switch (kind) {
        case LangSectionKind::CommonStrings:
            return &commonStrings;
        case LangSectionKind::CommonMessages:
            return &commonMessages;
        case LangSectionKind::PageStrings:
            return &pageStrings;
        case LangSectionKind::PageMessages:
            return &pageMessages;
        default:
            return nullptr;
    }
}

namespace {

// The number fields of each kind's record, in the order of the value parts
// that fill them (the first from part 2 on).
constexpr int32_t CCaptionResInfo::*kCaptionNumbers[] = {&CCaptionResInfo::extra};
// The order here is the file format: swapping two members would swap the meaning of the parts in
// every entry.
constexpr int32_t CComboBoxResInfo::*kComboItemNumbers[] = {&CComboBoxResInfo::itemData, &CComboBoxResInfo::extra};
constexpr int32_t CListCtrlResInfo::*kListCtrlItemNumbers[] = {&CListCtrlResInfo::param1, &CListCtrlResInfo::param2,
                                                               &CListCtrlResInfo::param3, &CListCtrlResInfo::extra};

// A record of one kind, its name, id and text set and each number field
// filled from its part. A part that is missing leaves its field -1; one that
// is not a number sets it to -1 and is reported through `invalid(part)`.
template <typename Record, size_t N, typename Invalid>
std::unique_ptr<Record> MakeRecord(std::u16string key, int32_t id, std::u16string text,
                                   const std::vector<std::u16string>& parts, int32_t Record::*const (&numbers)[N],
                                   Invalid&& invalid) {
    auto record = std::make_unique<Record>();
    record->name = std::move(key);
    record->id = id;
    record->text = std::move(text);
    for (size_t i = 0; i < N; ++i) {
        // Part 0 is the key and part 1 the text, so numbers start at part 2. A combo entry
        // "X_7=Red||3||9" splits into X_7, Red, 3 and 9, which gives itemData 3 and extra 9.
        const size_t part = i + 2;
        if (part >= parts.size()) break;
        if (ParseNumber(parts[part], &(record.get()->*numbers[i])) != 1) {
            // Set again whatever ParseNumber left in the field, so that a bad number reads the
            // same as a missing one.
            record.get()->*numbers[i] = -1;
            invalid(static_cast<int>(part));
        }
    }
    return record;
}

}  // namespace

// Takes an entry apart into key, id and parts, and answers the first problem found, or nothing
// when the entry is good. After a problem, out may be partly filled and must not be used.
std::optional<LangEntryProblem> CLangResInfoMgr::SplitEntry(LangSectionKind kind, std::u16string_view entry,
                                                            EntryParts& out) {
    std::u16string value;
    if (SplitKeyValue(entry, &out.key, &value) != 1) {
        // SplitKeyValue gives one failure for three faults, so the cause is worked out here: no
        // "=" first, then an empty key, and what remains is an empty value.
        if (entry.find(u'=') == std::u16string_view::npos) return LangEntryProblem::NoEquals;
        return out.key.empty() ? LangEntryProblem::EmptyKey : LangEntryProblem::EmptyValue;
    }

    out.parts.push_back(out.key);
    SplitString(std::u16string_view(value), &out.parts, std::u16string_view(u"||"));
    const LangPartRule rule = LangPartsRequired(kind);
    // The key sits in front of the value parts and is not counted: "A_5=Hello||7" has three parts
    // but two value parts, so a kind that takes exactly one refuses it as TooManyParts.
    const int valueParts = static_cast<int>(out.parts.size()) - 1;
    if (valueParts < rule.minimumParts) return LangEntryProblem::TooFewParts;
    if (rule.count == LangPartCount::Exactly && valueParts != rule.minimumParts) return LangEntryProblem::TooManyParts;

    std::vector<std::u16string> keyParts;
    SplitString(std::u16string_view(out.key), &keyParts, std::u16string_view(u"_"));
    // The id is the last piece of the key, so "MAIN_TITLE_12" gives 12. Negative ids are refused
    // because -1 stands for no id elsewhere.
    if (keyParts.empty() || ParseNumber(keyParts.back(), &out.id) != 1 || out.id < 0) return LangEntryProblem::BadId;
    return std::nullopt;
}

void CLangResInfoMgr::ParseEntry(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName,
                                 ILangLoadObserver* observer) {
    EntryParts parts;
    if (const std::optional<LangEntryProblem> problem = SplitEntry(kind, entry, parts)) {
        if (observer != nullptr) observer->OnEntrySkipped(kind, sectionName, entry, *problem);
        return;
    }
    std::u16string text = EntryText(kind, entry, sectionName, parts.parts[1], observer);
    StoreRecord(kind, entry, sectionName, std::move(parts), std::move(text), observer);
}

// Works on a copy, because resolving overwrites the text and the observer is to be given the entry
// as written. Escapes are rewritten last, after a reference has been replaced by the text it
// names.
std::u16string CLangResInfoMgr::EntryText(LangSectionKind kind, std::u16string_view entry,
                                          std::u16string_view sectionName, const std::u16string& written,
                                          ILangLoadObserver* observer) const {
    std::u16string text = written;
    if (LangKindResolvesReferences(kind)) {
        const int resolved = ResolveCommonRef(text);
        if (observer != nullptr && resolved != kRefNotReference) {
            const LangReferenceResult how = resolved == kRefResolved  ? LangReferenceResult::Resolved
                                            : resolved == kRefMissing ? LangReferenceResult::Missing
                                                                      : LangReferenceResult::Malformed;
            observer->OnReference(kind, sectionName, entry, written, how);
        }
    }
    return RewriteEscapes(text);
}

// Turns the checked parts into a record of the right type and hands it to its list. The parts
// arrive by value, so their strings can be moved into the record.
void CLangResInfoMgr::StoreRecord(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName,
                                  EntryParts parts, std::u16string text, ILangLoadObserver* observer) {
    const auto invalid = [&](int part) {
        if (observer != nullptr) observer->OnInvalidNumber(kind, sectionName, entry, part);
    };
    switch (kind) {
        case LangSectionKind::CommonStrings:
        case LangSectionKind::CommonMessages:
        case LangSectionKind::PageStrings:
        case LangSectionKind::PageMessages: {
            auto record = std::make_unique<CStringResInfo>();
            record->name = std::move(parts.key);
            record->id = parts.id;
            record->text = std::move(text);
            // Put answers true when the id was already taken; the later entry then replaces the
            // earlier one and the observer is told.
            if (IdListOf(kind)->Put(std::move(record)) && observer != nullptr)
                observer->OnReplaced(kind, sectionName, parts.id);
            break;
        }
        case LangSectionKind::Captions:
            // Unlike the id lists, this keeps a repeated id as a further record. ApplyCaptions
            // goes through them in order, so the caption stored last is the one that stays on the
            // control.
            captions.push_back(
                MakeRecord(std::move(parts.key), parts.id, std::move(text), parts.parts, kCaptionNumbers, invalid));
            break;
        case LangSectionKind::ComboItems:
            comboItems.push_back(
                MakeRecord(std::move(parts.key), parts.id, std::move(text), parts.parts, kComboItemNumbers, invalid));
            break;
        case LangSectionKind::ListCtrlItems:
            listCtrlItems.push_back(MakeRecord(std::move(parts.key), parts.id, std::move(text), parts.parts,
                                               kListCtrlItemNumbers, invalid));
            break;
    }
}

// Replaces a text such as "]CMN_STR_12" by the common string with id 12. A text that is no
// reference, or a malformed one, stays as it was; a reference to an id that does not exist leaves
// the text empty.
int CLangResInfoMgr::ResolveCommonRef(std::u16string& text) const {
    if (text.empty() || text[0] != u']') return kRefNotReference;
    const std::u16string_view rest = std::u16string_view(text).substr(1);
    if (rest.empty()) return kRefNotReference;
    const CStringResInfoList* target = nullptr;
    // The marker may stand anywhere after the bracket; a text that holds both markers is looked up
    // among the strings.
    if (rest.find(u"CMN_STR") != std::u16string_view::npos)
        target = &commonStrings;
    else if (rest.find(u"CMN_MSG") != std::u16string_view::npos)
        target = &commonMessages;
    else
        return kRefNotReference;

    std::vector<std::u16string> parts;
    SplitString(rest, &parts, std::u16string_view(u"_"));
    // "CMN_STR_12" splits into exactly CMN, STR and 12. A further "_", as in "CMN_STR_OK_12",
    // gives four pieces and is malformed.
    if (parts.size() != 3) return kRefMalformed;
    int32_t id = -1;
    // An id of -1 makes GetResString refuse the lookup, so a last piece that is not a number ends
    // as a missing reference.
    if (ParseNumber(parts[2], &id) != 1) id = -1;
    std::u16string common;
    const int found = GetResString(id, common, target);
    text = std::move(common);
    return found == kLangOk ? kRefResolved : kRefMissing;
}

void CLangResInfoMgr::RemoveAllResInfo() {
    captions.clear();
    comboItems.clear();
    listCtrlItems.clear();
    pageStrings.RemoveAll();
    commonStrings.RemoveAll();
    pageMessages.RemoveAll();
    commonMessages.RemoveAll();
}

// Sets the caption of each control the window has; records for controls it lacks are passed over,
// so one language file can serve a page with fewer controls.
void CLangResInfoMgr::ApplyCaptions(HWND parent) const {
    if (parent == nullptr) return;
    for (const auto& record : captions) {
        if (!record) continue;
        HWND control = GetDlgItem(parent, record->id);
        if (control == nullptr) continue;
        SetWindowTextW(control, record->text.c_str());
    }
}

// Appends the items without emptying the box first, so a second call would add them all again.
void CLangResInfoMgr::ApplyComboItems(HWND parent) const {
    if (parent == nullptr) return;
    for (const auto& record : comboItems) {
        if (!record) continue;
        HWND control = GetDlgItem(parent, record->id);
        // The class check matters because CB_ADDSTRING is just a number to other kinds of control,
        // which may take it for a message of their own.
        if (control == nullptr || record->IsValidCtrl(parent) != 1) continue;
        const LRESULT index = SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->text.c_str()));
        // CB_ERR, and CB_ERRSPACE as well, mean the box took no item.
        if (index == CB_ERR || index < 0) continue;
        // Uses the index the box returned rather than a count of its own, since a sorted box may
        // insert the item anywhere.
        SendMessageW(control, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(record->itemData));
    }
}

// Replaces text with the page messages of consecutive ids, each followed by a line feed, the last
// one too. The first gap ends it: with the first, second and fourth ids present, only two lines
// are joined. If the first is missing, text becomes empty.
void CLangResInfoMgr::JoinMessages(std::u16string& text) const {
    std::u16string joined;
    for (int32_t id = kMsgIdFirstQuestionLine;; ++id) {
        const CStringResInfo* record = pageMessages.At(id);
        if (record == nullptr) break;
        joined += record->text;
        joined += u'\n';
        // Stops before ++id would go past the largest int32_t, which is undefined for a signed
        // number.
        if (id == std::numeric_limits<int32_t>::max()) break;
    }
    text = std::move(joined);
}
