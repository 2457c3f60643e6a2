// The table of the seven section kinds: name, value parts, references.
#include "langres/LangSectionKind.h"

std::u16string_view LangSectionWord(LangSectionKind kind) {
    switch (kind) {
        case LangSectionKind::CommonStrings:
        case LangSectionKind::CommonMessages:
            return {};
        case LangSectionKind::PageStrings:
            return u"STR";
        case LangSectionKind::PageMessages:
            return u"MSG";
        case LangSectionKind::Captions:
            return u"CAP";
        case LangSectionKind::ComboItems:
            return u"CMB";
        case LangSectionKind::ListCtrlItems:
            return u"LSTCTRL";
    }
    return {};
}

// The page name counts only for the page kinds: "APP" with Captions gives "APP_CAP", while the two
// common kinds return before it is used.
std::u16string LangSectionName(LangSectionKind kind, std::u16string_view pageName) {
    if (kind == LangSectionKind::CommonStrings) return std::u16string(kCommonStringsSection);
    if (kind == LangSectionKind::CommonMessages) return std::u16string(kCommonMessagesSection);
    std::u16string name(pageName);
    name += u'_';
    name += LangSectionWord(kind);
    return name;
}

LangPartRule LangPartsRequired(LangSectionKind kind) {
    switch (kind) {
        case LangSectionKind::Captions:
            return {1, LangPartCount::AtLeast};
        case LangSectionKind::ComboItems:
            return {2, LangPartCount::AtLeast};
        case LangSectionKind::ListCtrlItems:
            return {4, LangPartCount::AtLeast};
        // Covers the four id-indexed kinds, where a second value part leaves the entry out.
        default:
            return {1, LangPartCount::Exactly};
    }
}

bool LangKindResolvesReferences(LangSectionKind kind) {
    return kind != LangSectionKind::CommonStrings && kind != LangSectionKind::CommonMessages;
}
