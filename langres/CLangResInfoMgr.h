// CLangResInfoMgr: the holder of one page name's texts from a language file.
//
// A holder chooses the file of the user's language (or the fallback's) in
// the host's language directory, loads the seven sections of a page name
// into seven lists and owns every record it holds. The plug-in embeds three
// holders: the view controller's ("PLUGIN_COMMON") and the common form
// view's two ("QUORL_APP" and the page's own). Each loading reads "CMN_STR"
// and "CMN_MSG" too, so every holder has its own copy of the common texts.
//
// Lists: `captions`, `comboItems` and `listCtrlItems` keep every accepted
// entry in file order, duplicates included (Apply* use them in that order);
// the four string and message lists are indexed by id (CStringResInfoList),
// and a later entry of an id replaces the earlier one.
//
// Threads: not locked. Select and load on the user-interface thread while
// the owner is initialised; afterwards the lists are only read, by the
// apply operations on the thread that owns the page's window and by message
// lookups on any thread (the "Set" worker included).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "langres/CCaptionResInfo.h"
#include "langres/CComboBoxResInfo.h"
#include "langres/CListCtrlResInfo.h"
#include "langres/CStringResInfoList.h"
#include "langres/ILangLoadObserver.h"
#include "langres/LangSectionKind.h"
#include "platform/win32.h"

// ResolveCommonRef: what became of the text.
inline constexpr int kRefNotReference = 0;  // left as it was
inline constexpr int kRefResolved = 1;      // now the common text
inline constexpr int kRefMissing = -1;      // the common id has no record: now empty
inline constexpr int kRefMalformed = -3;    // names CMN_STR/CMN_MSG badly: left as written

// The lookup of one string or message by id. Answers kLangOk (0) with `text`
// set to the record's text when `list` holds a record at `id`;
// kLangNotFound (-1) when `id` lies within 0 .. the largest id loaded but has
// no record; kLangBadArgument (-3) when `list` is null, `id` is negative or
// beyond the largest id loaded. On -1 and -3 `text` keeps what the caller put
// there, which is how every message falls back to its built-in English text.
int GetResString(int32_t id, std::u16string& text, const CStringResInfoList* list);

class CLangResInfoMgr {
public:
    CLangResInfoMgr() = default;
    ~CLangResInfoMgr();
    CLangResInfoMgr(const CLangResInfoMgr&) = delete;
    CLangResInfoMgr& operator=(const CLangResInfoMgr&) = delete;

    // Empties the holder, then chooses the file: kLangSelectedUser (2) when
    // the file of `userLangId` exists in `directory`, kLangSelectedFallback
    // (1) when only the file of `fallbackLangId` does, kLangNotFound (-1)
    // when neither does or `directory` is empty (then `directory` and
    // `langId` keep their former values and `loaded` is 0). Only existence
    // is tested; the file is opened when a section is read.
    int SelectLangFile(std::u16string_view directory, int32_t userLangId, int32_t fallbackLangId);

    // Loads the seven sections of `pageName` from the selected file, in the
    // order CMN_STR, CMN_MSG, _CAP, _CMB, _LSTCTRL, _MSG, _STR, adding to
    // what the holder already holds. kLangOk after all seven were tried (a
    // missing section is no error); kLangBadArgument for an empty page name;
    // kLangNotSelected when no file is selected.
    int LoadLangRes(std::u16string_view pageName, ILangLoadObserver* observer = nullptr);

    // The same loading from the file at `filePath`, whatever is selected;
    // for tools that check one file. kLangBadArgument for an empty page name
    // or path.
    int LoadLangResFromFile(std::u16string_view pageName, std::u16string_view filePath,
                            ILangLoadObserver* observer = nullptr);

    // Reads one section and parses it as `kind`. kLangBadArgument for an
    // empty section name or path; ReadSection's failure as it comes
    // (kLangNotFound, kLangOutOfMemory); otherwise the parser's kLangOk.
    int LoadSection(LangSectionKind kind, std::u16string_view sectionName, std::u16string_view filePath,
                    ILangLoadObserver* observer = nullptr);

    // Parses section text in memory (entries ended by NULs, as the profile
    // reader returns them) as `kind`; `size` bounds the walk. Always kLangOk:
    // malformed entries are skipped.
    int ParseSection(LangSectionKind kind, const char16_t* sectionText, size_t size,
                     std::u16string_view sectionName = {}, ILangLoadObserver* observer = nullptr);

    // Rewrites a text that names a common text ("]CMN_STR_n", "]CMN_MSG_n")
    // into that text, or into an empty text when the id has no record; see
    // the kRef* results. Anything else is left as it stands.
    int ResolveCommonRef(std::u16string& text) const;

    // Destroys every record and empties the seven lists.
    void RemoveAllResInfo();

    // Writes every caption onto its control in `parent`, in file order, so
    // the last record of a control wins; records of controls that `parent`
    // lacks are skipped. No class check: any control takes a caption.
    void ApplyCaptions(HWND parent) const;

    // Adds every combo item, in file order, at the end of its combo box in
    // `parent` and attaches its item data. Records whose control is missing
    // or is not a "ComboBox" are skipped; an item the box refuses gets no
    // data. The boxes must be empty beforehand, or items double.
    void ApplyComboItems(HWND parent) const;

    // Sets `text` to page messages 100 (kMsgIdFirstQuestionLine), 101, ...
    // each followed by one line feed (0x0A), up to the first id without a
    // record; empty when 100 has none.
    void JoinMessages(std::u16string& text) const;

    std::vector<std::unique_ptr<CCaptionResInfo>> captions;
    std::vector<std::unique_ptr<CComboBoxResInfo>> comboItems;
    std::vector<std::unique_ptr<CListCtrlResInfo>> listCtrlItems;
    CStringResInfoList pageStrings;
    CStringResInfoList commonStrings;
    CStringResInfoList pageMessages;
    CStringResInfoList commonMessages;
    std::u16string directory;
    int32_t langId = -1;
    int32_t loaded = 0;

private:
    // An entry taken apart: its whole key, the id at the key's end, and the
    // key followed by the value's "||" parts (so the text is parts[1] and
    // the first number parts[2]).
    struct EntryParts {
        std::u16string key;
        int32_t id = -1;
        std::vector<std::u16string> parts;
    };

    // Splits the entry into key, id and parts and checks them against what
    // the kind needs: the reason it is left out, or nothing.
    static std::optional<LangEntryProblem> SplitEntry(LangSectionKind kind, std::u16string_view entry, EntryParts& out);
    // Takes the entry apart, reports it skipped when it is malformed, and
    // stores a record of its kind otherwise.
    void ParseEntry(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName,
                    ILangLoadObserver* observer);
    // The entry's text as the record keeps it: a reference to a common text
    // resolved (where the kind resolves them), then the escapes rewritten.
    std::u16string EntryText(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName,
                             const std::u16string& written, ILangLoadObserver* observer) const;
    // Makes the record of the kind and puts it in its list.
    void StoreRecord(LangSectionKind kind, std::u16string_view entry, std::u16string_view sectionName, EntryParts parts,
                     std::u16string text, ILangLoadObserver* observer);
    CStringResInfoList* IdListOf(LangSectionKind kind);
};
