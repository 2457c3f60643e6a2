// The seven kinds of section a page name owns in a language file, numbered
// as the holder dispatches them, with the facts that differ between kinds:
// the section name, how many value parts an entry needs, and whether texts
// may refer to the common sections.
#pragma once

#include <string>
#include <string_view>

enum class LangSectionKind : int {
    CommonStrings = 0,   // "CMN_STR", id-indexed
    CommonMessages = 1,  // "CMN_MSG", id-indexed
    PageStrings = 2,     // "<page>_STR", id-indexed
    PageMessages = 3,    // "<page>_MSG", id-indexed
    Captions = 4,        // "<page>_CAP", appended in file order
    ComboItems = 5,      // "<page>_CMB", appended in file order
    ListCtrlItems = 6,   // "<page>_LSTCTRL", appended in file order
};

// The order in which a page name's sections are loaded: the common ones
// first, since references in the page's sections resolve against the common
// lists as they stand when those are parsed.
inline constexpr LangSectionKind kLangLoadOrder[] = {
    LangSectionKind::CommonStrings, LangSectionKind::CommonMessages, LangSectionKind::Captions,
    LangSectionKind::ComboItems,    LangSectionKind::ListCtrlItems,  LangSectionKind::PageMessages,
    LangSectionKind::PageStrings,
};

inline constexpr std::u16string_view kCommonStringsSection = u"CMN_STR";
inline constexpr std::u16string_view kCommonMessagesSection = u"CMN_MSG";

// The word that names the kind's section behind the page name ("CAP" in
// QUORLBUZZERSTG_DLL_CAP); empty for the two common kinds, whose section
// names are fixed.
std::u16string_view LangSectionWord(LangSectionKind kind);

// The section of `kind` for `pageName`: "CMN_STR", "CMN_MSG" or "%s_%s" of
// the page name and the kind word.
std::u16string LangSectionName(LangSectionKind kind, std::u16string_view pageName);

// Value parts an entry of this kind needs: strings and messages exactly one
// (the text), captions at least one, combo items at least two, list-control
// items at least four. Parts beyond the record's numbers are ignored.
enum class LangPartCount {
    AtLeast,  // more parts are allowed
    Exactly,  // more parts leave the entry out
};
struct LangPartRule {
    int minimumParts;
    LangPartCount count;
};
LangPartRule LangPartsRequired(LangSectionKind kind);

// Whether a text of the kind may name a common text ("]CMN_STR_n"); the
// common sections themselves never resolve references.
bool LangKindResolvesReferences(LangSectionKind kind);
