// LangCheckReport: checks one language file the way the plug-in will read
// it and explains the result to the person who localises it.
//
// The file is read and decoded once; every check works on that copy,
// parsed as the platform's profile reader parses it.
// For each of the three page names it loads a fresh holder from it,
// with an observer that notes every entry left out and why, every reference
// to a common text and what became of it, and every replaced id; then it
// compares what loaded with what the plug-in asks for (RequiredTexts.h).
// Findings are problems (a text, control item or item data the page needs is
// missing or unusable: the checker exits non-zero) or warnings (the file
// loads, but something in it is ignored or surprising).
//
// Single-threaded; writes its report to the stream it is given.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "langres/LangSectionKind.h"
#include "platform/ProfileReader.h"

class CComboBoxResInfo;
class CLangInfoBase;
class CLangResInfoMgr;
class FoldedNameSet;
class LangLoadRecorder;
struct BuzzerPageCombo;

// A file larger than this is refused unread: real language files are a few
// kilobytes.
inline constexpr uintmax_t kMaxLangFileBytes = 16u << 20;

class LangCheckReport {
public:
    LangCheckReport(std::ostream& out, bool quiet);
    ~LangCheckReport();

    // Checks the file at `path` (UTF-16, as the platform takes paths);
    // `displayPath` names it in the report. Answers the number of problems.
    int CheckFile(const std::u16string& path, const std::string& displayPath);

private:
    // The file's bytes, when it is a regular file no larger than
    // kMaxLangFileBytes; a problem otherwise.
    bool ReadFileBytes(const std::string& displayPath, std::string& bytes);
    // The byte-order mark, and damage below the text: an odd byte count, lone
    // surrogates, NULs, UTF-16 that lost its mark.
    // `text`: the bytes decoded as the profile reader decodes them.
    void CheckEncoding(const std::string& bytes, const std::u16string& text);
    // Sections read twice over (only the first counts) or misnamed; `names`
    // is the set of the sections' names, made once for the file.
    void CheckSectionNames(const std::vector<platform::ProfileSection>& sections, const FoldedNameSet& names);
    // Loads the page name from the file and reports what loaded, then checks
    // it against what the plug-in asks of that page name.
    void CheckPage(const FoldedNameSet& names, std::u16string_view pageName);
    // The messages shown by id from this page name's texts.
    void CheckMessages(const CLangResInfoMgr& holder, std::u16string_view pageName);
    // The controller's question, joined from its messages.
    void CheckQuestion(const CLangResInfoMgr& holder);
    // The buzzer page's captions: one for each control with a template
    // caption, none for a control the page lacks or a combo box.
    void CheckCaptions(const CLangResInfoMgr& holder);
    // The buzzer page's combo items, box by box: what each carries.
    void CheckComboItems(const CLangResInfoMgr& holder);
    void CheckItemsOfBox(const BuzzerPageCombo& combo, const std::vector<const CComboBoxResInfo*>& items);
    // Every code a box of the page offers has an item.
    void CheckEveryCodeOffered(const CLangResInfoMgr& holder);
    // The utility's own section (UtilityTextCheck.cpp): `found` is its
    // first section in the file, null when there is none.
    void CheckUtilityTexts(const platform::ProfileSection* found);

    // Why a text the page shows cannot be shown as the localiser meant (it is
    // empty, or a malformed reference that shows as written), as the end of a
    // sentence; empty when it can.
    std::string UnshowableText(LangSectionKind kind, const CLangInfoBase& record) const;

    using ItemsById = std::map<int32_t, std::vector<const CComboBoxResInfo*>>;
    static ItemsById ComboItemsById(const CLangResInfoMgr& holder);

    void Problem(const std::string& text);
    void Warning(const std::string& text);
    void Info(const std::string& text);

    std::ostream& out;
    bool quiet;
    int problems = 0;
    int warnings = 0;
    // What the loading of the page name under check reported, and its holder
    // (while the page name is checked).
    std::unique_ptr<LangLoadRecorder> recorder;
    const CLangResInfoMgr* loaded = nullptr;
};
