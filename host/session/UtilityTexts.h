// UtilityTexts: the utility's own words on screen (title, status line, key
// hints, menu, prompts, the progress dialog, reasons of failures), in the
// language of the page.
//
// Each text has a key and its English wording, built in here (kUtilityTexts).
// A language file may translate them in a section of the utility's own,
// [LARKSPUR_UTILITY], one KEY=TEXT entry per text, read with the platform's
// section reader as the plug-in reads its sections. English is the fallback
// for every text a file leaves out or gets wrong, so the utility always has
// every text: a file without the section shows the utility in English.
//
// A text may hold the placeholders {1} to {9}, replaced by Format with the
// values the utility fills in (file names, numbers). A translation must use
// exactly the placeholders of the English text, each as often as it likes: one
// that drops a placeholder would hide a file name or a reason, so it is not
// taken (and langcheck calls it a problem). "\n" in a text starts a new line,
// as in the plug-in's texts. A key given twice counts the first time.
//
// langcheck checks the section with CheckUtilityTexts, which the loader uses
// too, so what langcheck says is what the utility does.
//
// Values; any thread. The process-wide texts (Current, SetCurrent) are set
// once at start, before other threads read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkspur {

// One per text, in the order of kUtilityTexts.
enum class UiText : uint16_t {
#define LARKSPUR_UI_TEXT(id, key, english) id,
#include "host/session/UtilityTextList.inc"
#undef LARKSPUR_UI_TEXT
};

struct UtilityTextInfo {
    UiText id;
    std::string_view key;
    std::string_view english;  // UTF-8
};

inline constexpr UtilityTextInfo kUtilityTexts[] = {
#define LARKSPUR_UI_TEXT(id, key, english) {UiText::id, key, english},
#include "host/session/UtilityTextList.inc"
#undef LARKSPUR_UI_TEXT
};

// The section of a language file that holds the utility's texts.
inline constexpr std::u16string_view kUtilityTextSection = u"LARKSPUR_UTILITY";

// The placeholders {1}..{9} a text uses, bit n-1 for {n}.
unsigned PlaceholdersOf(std::string_view text);

// What CheckUtilityTexts found wrong with one entry of the section, or with
// the section as a whole.
struct UtilityTextFinding {
    enum class Kind {
        kUnknownKey,    // no text of the utility has this key: ignored
        kDuplicate,     // the key came before: ignored
        kEmpty,         // the text is empty: English is shown
        kPlaceholders,  // the placeholders differ from the English text's: English is shown
        kMissing,       // the section lacks the key: English is shown
    };
    Kind kind;
    std::string key;
    std::string detail;  // one sentence for the person who writes the file
};

// One entry of the section as the reader gives it, UTF-16.
struct UtilityTextEntry {
    std::u16string key;
    std::u16string value;
};

// The texts of one language.
class UtilityTexts {
public:
    // English, as built in.
    UtilityTexts();

    // The texts taken from `entries` over the English ones; every entry not
    // taken, and every key the entries lack, is reported in `findings` (when
    // given) in the order of the entries, then of kUtilityTexts.
    static UtilityTexts FromEntries(const std::vector<UtilityTextEntry>& entries,
                                    std::vector<UtilityTextFinding>* findings = nullptr);
    // The section of the language file at `path`, as FromEntries takes it.
    // `present` says whether the file had the section at all.
    static std::vector<UtilityTextEntry> ReadSection(const std::u16string& path, bool* present = nullptr);
    // The same entries from the section's lines as the profile reader parses
    // them (platform/ProfileReader.h), for a tool that holds the file parsed
    // already: what ReadSection would give for that section.
    static std::vector<UtilityTextEntry> EntriesOf(const std::vector<std::u16string>& lines);
    // The texts of language `languageId` from the folder `languageDir`
    // (NNNN.DAT): English where the file, its section or an entry is missing.
    static UtilityTexts Load(const std::u16string& languageDir, uint32_t languageId);

    // The text, UTF-8, placeholders as they stand.
    const std::string& Get(UiText id) const { return texts[static_cast<size_t>(id)]; }
    // The text with {n} replaced by values[n-1] (a placeholder without a
    // value is left as it stands).
    std::string Format(UiText id, std::initializer_list<std::string_view> values = {}) const;
    // How many texts came from the language file.
    size_t Translated() const { return translated; }

    // The texts the utility shows, for the whole process.
    static const UtilityTexts& Current();
    static void SetCurrent(UtilityTexts texts);

private:
    std::vector<std::string> texts;
    size_t translated = 0;
};

// Every entry of a section checked against the utility's texts, as the loader
// takes them; the findings in the same order as FromEntries gives them.
std::vector<UtilityTextFinding> CheckUtilityTexts(const std::vector<UtilityTextEntry>& entries);

// Shorthands for the process-wide texts.
inline const std::string& Tr(UiText id) { return UtilityTexts::Current().Get(id); }
inline std::string Tr(UiText id, std::initializer_list<std::string_view> values) {
    return UtilityTexts::Current().Format(id, values);
}

}  // namespace larkspur
