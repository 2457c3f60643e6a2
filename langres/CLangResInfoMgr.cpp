#include "langres/CLangResInfoMgr.h"

#include <limits>

#include "langres/LangFile.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"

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
    return "unknown";
}

CLangResInfoMgr::~CLangResInfoMgr() { RemoveAllResInfo(); }

int CLangResInfoMgr::SelectLangFile(std::u16string_view newDirectory, int32_t userLangId, int32_t fallbackLangId) {
    loaded = 0;
    RemoveAllResInfo();
    if (newDirectory.empty()) return kLangNotFound;

    int result = kLangNotFound;
    int32_t chosen = -1;
    if (PathFileExistsW(LangFilePath(newDirectory, userLangId).c_str())) {
        result = kLangSelectedUser;
        chosen = userLangId;
    } else if (PathFileExistsW(LangFilePath(newDirectory, fallbackLangId).c_str())) {
        result = kLangSelectedFallback;
        chosen = fallbackLangId;
    } else {
        return kLangNotFound;
    }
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
    // The common sections come first: references in the page's sections are
    // resolved against the common lists as they stand when those are parsed.
    static constexpr LangSectionKind order[] = {
        LangSectionKind::CommonStrings, LangSectionKind::CommonMessages, LangSectionKind::Captions,
        LangSectionKind::ComboItems,    LangSectionKind::ListCtrlItems,  LangSectionKind::PageMessages,
        LangSectionKind::PageStrings,
    };
    for (LangSectionKind kind : order) {
        // A missing or unreadable section only leaves its kind empty.
        (void)LoadSection(kind, LangSectionName(kind, pageName), filePath, observer);
    }
    return kLangOk;
}

int CLangResInfoMgr::LoadSection(LangSectionKind kind, std::u16string_view sectionName, std::u16string_view filePath,
                                 ILangLoadObserver* observer) {
    if (sectionName.empty() || filePath.empty()) return kLangBadArgument;
    const std::u16string section(sectionName);
    const std::u16string path(filePath);
    size_t size = 0;
    std::unique_ptr<char16_t[]> buffer;
    int result = ReadSection(section.c_str(), path.c_str(), &size, &buffer);
    if (result == kLangOk && (size == 0 || !buffer)) result = kLangNotFound;
    if (observer != nullptr) observer->OnSectionRead(kind, section, result, size);
    if (result != kLangOk) return result;
    return ParseSection(kind, buffer.get(), size, section, observer);
}

int CLangResInfoMgr::ParseSection(LangSectionKind kind, const char16_t* sectionText, size_t size,
                                  std::u16string_view sectionName, ILangLoadObserver* observer) {
    WalkSectionEntries(sectionText, size,
                       [&](std::u16string_view entry) { ParseEntry(kind, entry, sectionName, observer); });
    return kLangOk;
}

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

void CLangResInfoMgr::ParseEntry(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName,
                                 ILangLoadObserver* observer) {
    const auto skip = [&](LangEntryProblem problem) {
        if (observer != nullptr) observer->OnEntrySkipped(kind, sectionName, entry, problem);
    };

    std::u16string key;
    std::u16string value;
    if (SplitKeyValue(entry, &key, &value) != 1) {
        if (entry.find(u'=') == std::u16string_view::npos)
            skip(LangEntryProblem::NoEquals);
        else if (key.empty())
            skip(LangEntryProblem::EmptyKey);
        else
            skip(LangEntryProblem::EmptyValue);
        return;
    }

    // Element 0 is the key, the value's parts follow.
    std::vector<std::u16string> parts;
    parts.push_back(key);
    SplitString(std::u16string_view(value), &parts, std::u16string_view(u"||"));
    const LangPartRule rule = LangPartsRequired(kind);
    const int valueParts = static_cast<int>(parts.size()) - 1;
    if (valueParts < rule.minimumParts) {
        skip(LangEntryProblem::TooFewParts);
        return;
    }
    if (rule.exact && valueParts != rule.minimumParts) {
        skip(LangEntryProblem::TooManyParts);
        return;
    }

    std::vector<std::u16string> keyParts;
    SplitString(std::u16string_view(key), &keyParts, std::u16string_view(u"_"));
    int32_t id = -1;
    if (keyParts.empty() || ParseNumber(keyParts.back(), &id) != 1 || id < 0) {
        skip(LangEntryProblem::BadId);
        return;
    }

    std::u16string text = parts[1];
    if (LangKindResolvesReferences(kind)) {
        const std::u16string reference = text;
        const int resolved = ResolveCommonRef(text);
        if (observer != nullptr && resolved != kRefNotReference) {
            const LangReferenceResult how = resolved == kRefResolved  ? LangReferenceResult::Resolved
                                            : resolved == kRefMissing ? LangReferenceResult::Missing
                                                                      : LangReferenceResult::Malformed;
            observer->OnReference(kind, sectionName, entry, reference, how);
        }
    }
    text = RewriteEscapes(text);

    // Number parts the kind reads; parts beyond them are ignored.
    const auto number = [&](size_t index, int32_t& field) {
        if (index >= parts.size() || static_cast<int>(index) > rule.partsRead) return;
        if (ParseNumber(parts[index], &field) != 1) {
            field = -1;
            if (observer != nullptr) observer->OnInvalidNumber(kind, sectionName, entry, static_cast<int>(index));
        }
    };

    switch (kind) {
        case LangSectionKind::CommonStrings:
        case LangSectionKind::CommonMessages:
        case LangSectionKind::PageStrings:
        case LangSectionKind::PageMessages: {
            auto record = std::make_unique<CStringResInfo>();
            record->name = std::move(key);
            record->id = id;
            record->text = std::move(text);
            if (IdListOf(kind)->Put(std::move(record)) && observer != nullptr)
                observer->OnReplaced(kind, sectionName, id);
            break;
        }
        case LangSectionKind::Captions: {
            auto record = std::make_unique<CCaptionResInfo>();
            record->name = std::move(key);
            record->id = id;
            record->text = std::move(text);
            number(2, record->extra);
            captions.push_back(std::move(record));
            break;
        }
        case LangSectionKind::ComboItems: {
            auto record = std::make_unique<CComboBoxResInfo>();
            record->name = std::move(key);
            record->id = id;
            record->text = std::move(text);
            number(2, record->itemData);
            number(3, record->extra);
            comboItems.push_back(std::move(record));
            break;
        }
        case LangSectionKind::ListCtrlItems: {
            auto record = std::make_unique<CListCtrlResInfo>();
            record->name = std::move(key);
            record->id = id;
            record->text = std::move(text);
            number(2, record->param1);
            number(3, record->param2);
            number(4, record->param3);
            number(5, record->extra);
            listCtrlItems.push_back(std::move(record));
            break;
        }
    }
}

int CLangResInfoMgr::ResolveCommonRef(std::u16string& text) const {
    if (text.empty() || text[0] != u']') return kRefNotReference;
    const std::u16string_view rest = std::u16string_view(text).substr(1);
    if (rest.empty()) return kRefNotReference;
    const CStringResInfoList* target = nullptr;
    if (rest.find(u"CMN_STR") != std::u16string_view::npos)
        target = &commonStrings;
    else if (rest.find(u"CMN_MSG") != std::u16string_view::npos)
        target = &commonMessages;
    else
        return kRefNotReference;

    std::vector<std::u16string> parts;
    SplitString(rest, &parts, std::u16string_view(u"_"));
    if (parts.size() != 3) return kRefMalformed;
    int32_t id = -1;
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

void CLangResInfoMgr::ApplyCaptions(HWND parent) const {
    if (parent == nullptr) return;
    for (const auto& record : captions) {
        if (!record) continue;
        HWND control = GetDlgItem(parent, record->id);
        if (control == nullptr) continue;
        SetWindowTextW(control, record->text.c_str());
    }
}

void CLangResInfoMgr::ApplyComboItems(HWND parent) const {
    if (parent == nullptr) return;
    for (const auto& record : comboItems) {
        if (!record) continue;
        HWND control = GetDlgItem(parent, record->id);
        if (control == nullptr || record->IsValidCtrl(parent) != 1) continue;
        const LRESULT index = SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->text.c_str()));
        // CB_ERR, and CB_ERRSPACE as well, mean the box took no item.
        if (index == CB_ERR || index < 0) continue;
        SendMessageW(control, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(record->itemData));
    }
}

void CLangResInfoMgr::JoinMessages(std::u16string& text) const {
    std::u16string joined;
    for (int32_t id = kMsgIdFirstQuestionLine;; ++id) {
        const CStringResInfo* record = pageMessages.At(id);
        if (record == nullptr) break;
        joined += record->text;
        joined += u'\n';
        if (id == std::numeric_limits<int32_t>::max()) break;
    }
    text = std::move(joined);
}
