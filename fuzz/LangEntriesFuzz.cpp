// The language-entry parser and its records (langres/LangFile.h,
// CLangResInfoMgr.h) on arbitrary section text. The input holds a common
// section and a page section of a kind it picks, as the profile reader
// returns them (UTF-16, entries ended by NULs), each in an allocation of
// exactly its size so that a walk past `size` is a read past the end.
//
// Checked against the grammar written in LangFile.h, worked out here on its
// own: which entries are left out (and for a reason that applies), that
// every kept entry makes one record with the key's id, the numbers of its
// parts (-1 and a report for a part that is no number) and its text (part 1
// with "\n" and "\t" rewritten; a reference to a common text becomes that
// text, empty, or stays as written); that id-indexed lists keep the last
// entry of an id and report the replacement; ParseNumber against the number
// grammar; and that SplitString and SplitKeyValue give back what they split.
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "langres/CLangResInfoMgr.h"
#include "langres/LangFile.h"
#include "langres/LangResult.h"
#include "langres/LangSectionKind.h"

namespace {

// --- the grammar, on its own ---------------------------------------------

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
int HexValue(char16_t c) {
    if (IsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Decimal digits only, or 0x / 0X and hexadecimal digits only (0x alone is
// 0); beyond 2147483647 clamps to it.
std::optional<int32_t> Number(std::u16string_view part) {
    if (part.empty()) return std::nullopt;
    const bool hex = part.size() >= 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X');
    int64_t value = 0;
    for (size_t i = hex ? 2 : 0; i < part.size(); ++i) {
        const int digit = hex ? HexValue(part[i]) : (IsDigit(part[i]) ? part[i] - u'0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > INT32_MAX) value = INT64_C(1) << 40;  // stays above the clamp
    }
    return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator) {
    std::vector<std::u16string> parts;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(separator, at);
        if (next == std::u16string_view::npos) {
            parts.emplace_back(text.substr(at));
            return parts;
        }
        parts.emplace_back(text.substr(at, next - at));
        at = next + separator.size();
    }
}

std::u16string Replace(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, from.size()) == from) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::u16string Rewrite(std::u16string_view text) { return Replace(Replace(text, u"\\n", u"\r\n"), u"\\t", u"\t"); }

struct Expected {
    std::vector<LangEntryProblem> problems;  // reasons that apply; empty: kept
    std::u16string key;
    int32_t id = -1;
    std::vector<std::u16string> parts;  // the value's parts
};

Expected Classify(LangSectionKind kind, std::u16string_view entry) {
    Expected e;
    const size_t eq = entry.find(u'=');
    if (eq == std::u16string_view::npos) {
        e.problems.push_back(LangEntryProblem::NoEquals);
        return e;
    }
    e.key = std::u16string(entry.substr(0, eq));
    const std::u16string_view value = entry.substr(eq + 1);
    if (e.key.empty()) e.problems.push_back(LangEntryProblem::EmptyKey);
    if (value.empty()) e.problems.push_back(LangEntryProblem::EmptyValue);
    if (!e.problems.empty()) return e;
    e.parts = Split(value, u"||");
    const LangPartRule rule = LangPartsRequired(kind);
    const int count = static_cast<int>(e.parts.size());
    if (count < rule.minimumParts) e.problems.push_back(LangEntryProblem::TooFewParts);
    if (rule.count == LangPartCount::Exactly && count > rule.minimumParts)
        e.problems.push_back(LangEntryProblem::TooManyParts);
    const std::vector<std::u16string> keyParts = Split(e.key, u"_");
    const std::optional<int32_t> id = Number(keyParts.back());
    if (!id) e.problems.push_back(LangEntryProblem::BadId);
    e.id = id.value_or(-1);
    return e;
}

// The entries of a section as the walk sees them: ended by NULs, the run
// ended by an empty entry or by `size`.
std::vector<std::u16string> Entries(const std::u16string& text) {
    std::vector<std::u16string> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(u'\0', at);
        if (end == std::u16string::npos) end = text.size();
        if (end == at) break;
        entries.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

// --- what the holder reported --------------------------------------------

struct Recorder : ILangLoadObserver {
    struct Skip {
        std::u16string entry;
        LangEntryProblem problem;
    };
    std::vector<Skip> skipped;
    std::vector<std::pair<std::u16string, int>> invalidNumbers;
    std::vector<int32_t> replaced;
    void OnEntrySkipped(LangSectionKind, std::u16string_view, std::u16string_view entry,
                        LangEntryProblem problem) override {
        skipped.push_back({std::u16string(entry), problem});
    }
    void OnInvalidNumber(LangSectionKind, std::u16string_view, std::u16string_view entry, int part) override {
        invalidNumbers.emplace_back(std::u16string(entry), part);
    }
    void OnReplaced(LangSectionKind, std::u16string_view, int32_t id) override { replaced.push_back(id); }
};

std::u16string ReadText(FuzzBytes& in, size_t chars) {
    std::u16string text;
    while (chars-- > 0 && !in.Empty()) text.push_back(static_cast<char16_t>(in.Word()));
    return text;
}

void ParseExact(CLangResInfoMgr& holder, LangSectionKind kind, const std::u16string& text, Recorder& recorder) {
    // Exactly the text's characters: no NUL after them unless the text has one.
    std::unique_ptr<char16_t[]> exact(new char16_t[text.size() ? text.size() : 1]);
    std::copy(text.begin(), text.end(), exact.get());
    FUZZ_CHECK(holder.ParseSection(kind, exact.get(), text.size(), u"S", &recorder) == kLangOk,
               "ParseSection always answers kLangOk");
}

const CLangInfoBase* RecordAt(const CLangResInfoMgr& h, LangSectionKind kind, size_t index) {
    switch (kind) {
        case LangSectionKind::Captions:
            return index < h.captions.size() ? h.captions[index].get() : nullptr;
        case LangSectionKind::ComboItems:
            return index < h.comboItems.size() ? h.comboItems[index].get() : nullptr;
        case LangSectionKind::ListCtrlItems:
            return index < h.listCtrlItems.size() ? h.listCtrlItems[index].get() : nullptr;
        default:
            return nullptr;
    }
}

const CStringResInfoList& IdList(const CLangResInfoMgr& h, LangSectionKind kind) {
    switch (kind) {
        case LangSectionKind::CommonStrings:
            return h.commonStrings;
        case LangSectionKind::CommonMessages:
            return h.commonMessages;
        case LangSectionKind::PageStrings:
            return h.pageStrings;
        default:
            return h.pageMessages;
    }
}

bool IsIdKind(LangSectionKind kind) { return static_cast<int>(kind) <= 3; }

void CheckText(const CLangResInfoMgr& holder, LangSectionKind kind, const std::u16string& written,
               const std::u16string& text) {
    if (!LangKindResolvesReferences(kind) || written.empty() || written[0] != u']') {
        FUZZ_CHECK(text == Rewrite(written), "a text is part 1 with \\n and \\t rewritten");
        return;
    }
    // A reference: the common text, an empty text, or kept as written.
    bool allowed = text.empty() || text == Rewrite(written);
    for (const CStringResInfoList* list : {&holder.commonStrings, &holder.commonMessages})
        for (const auto& [id, record] : *list) allowed = allowed || text == Rewrite(record->text);
    FUZZ_CHECK(allowed, "a reference becomes the common text, empty, or stays as written");
}

// Checks one parsed section against the grammar. `before` is how many
// records of an appended kind the holder had before.
void CheckSection(const CLangResInfoMgr& holder, LangSectionKind kind, const std::u16string& text,
                  const Recorder& recorder, size_t before) {
    size_t skip = 0, kept = 0, invalid = 0;
    std::map<int32_t, std::pair<std::u16string, std::u16string>> lastById;  // id -> written text, key
    size_t repeats = 0;
    for (const std::u16string& entry : Entries(text)) {
        const Expected e = Classify(kind, entry);
        if (!e.problems.empty()) {
            FUZZ_CHECK(skip < recorder.skipped.size(), "every malformed entry is reported left out");
            FUZZ_CHECK(recorder.skipped[skip].entry == entry, "entries are reported in file order");
            bool applies = false;
            for (LangEntryProblem p : e.problems) applies = applies || p == recorder.skipped[skip].problem;
            FUZZ_CHECK(applies, "an entry is left out for a reason that applies to it");
            ++skip;
            continue;
        }
        if (IsIdKind(kind)) {
            if (lastById.count(e.id)) ++repeats;
            lastById[e.id] = {e.parts[0], e.key};
            continue;
        }
        const CLangInfoBase* record = RecordAt(holder, kind, before + kept);
        FUZZ_CHECK(record != nullptr, "every kept entry makes a record, in file order");
        FUZZ_CHECK(record->id == e.id && record->name == e.key, "a record has the key and the key's id");
        CheckText(holder, kind, e.parts[0], record->text);
        // The number fields, part 2 on.
        std::vector<int32_t> fields;
        if (kind == LangSectionKind::Captions) fields = {record->extra};
        if (kind == LangSectionKind::ComboItems)
            fields = {static_cast<const CComboBoxResInfo*>(record)->itemData, record->extra};
        if (kind == LangSectionKind::ListCtrlItems) {
            const auto* item = static_cast<const CListCtrlResInfo*>(record);
            fields = {item->param1, item->param2, item->param3, record->extra};
        }
        for (size_t f = 0; f < fields.size(); ++f) {
            const size_t part = f + 1;  // index in e.parts (part 2 of the entry)
            if (part >= e.parts.size()) {
                FUZZ_CHECK(fields[f] == -1, "a missing number part leaves its field -1");
                continue;
            }
            const std::optional<int32_t> n = Number(e.parts[part]);
            FUZZ_CHECK(fields[f] == n.value_or(-1), "a number field holds its part's number, or -1");
            if (!n) {
                FUZZ_CHECK(invalid < recorder.invalidNumbers.size() &&
                               recorder.invalidNumbers[invalid].first == entry &&
                               recorder.invalidNumbers[invalid].second == static_cast<int>(part + 1),
                           "a part that is no number is reported with its part number");
                ++invalid;
            }
        }
        ++kept;
    }
    FUZZ_CHECK(skip == recorder.skipped.size(), "only malformed entries are reported left out");
    if (IsIdKind(kind)) {
        const CStringResInfoList& list = IdList(holder, kind);
        FUZZ_CHECK(list.Count() == lastById.size(), "an id-indexed list holds one record per id");
        for (const auto& [id, last] : lastById) {
            const CStringResInfo* record = list.At(id);
            FUZZ_CHECK(record != nullptr && record->name == last.second, "the last entry of an id wins");
            CheckText(holder, kind, last.first, record->text);
        }
        FUZZ_CHECK(recorder.replaced.size() == repeats, "each repeated id is reported replaced");
    } else {
        FUZZ_CHECK(RecordAt(holder, kind, before + kept) == nullptr, "no record without its entry");
        FUZZ_CHECK(invalid == recorder.invalidNumbers.size(), "only parts that are no number are reported");
    }
}

void CheckPieces(std::u16string_view text) {
    const std::optional<int32_t> expected = Number(text);
    int32_t value = 12345;
    const int ok = ParseNumber(text, &value);
    FUZZ_CHECK(ok == (expected ? 1 : 0), "ParseNumber accepts exactly the number grammar");
    FUZZ_CHECK(expected ? value == *expected : value == 12345, "ParseNumber's value, or the output untouched");

    std::vector<std::u16string> parts = {u"kept"};
    const int n = SplitString(text, &parts, u"||");
    FUZZ_CHECK(n == static_cast<int>(parts.size()) && parts[0] == u"kept", "SplitString appends");
    std::u16string joined;
    for (size_t i = 1; i < parts.size(); ++i) joined += (i > 1 ? u"||" : u"") + parts[i];
    FUZZ_CHECK(joined == text, "the parts joined again are the text");

    std::u16string key, value2;
    const int both = SplitKeyValue(text, &key, &value2);
    if (text.find(u'=') != std::u16string_view::npos) {
        FUZZ_CHECK(key + u"=" + value2 == text, "key, '=' and value are the entry");
        FUZZ_CHECK(key.find(u'=') == std::u16string::npos, "the split is at the first '='");
    }
    FUZZ_CHECK(both == (!key.empty() && !value2.empty() ? 1 : 0), "SplitKeyValue answers 1 for both non-empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const auto kind = static_cast<LangSectionKind>(in.Byte() % 7);
    const auto commonKind = in.Flag() ? LangSectionKind::CommonMessages : LangSectionKind::CommonStrings;
    const size_t commonChars = in.Word() % 512;
    const std::u16string common = ReadText(in, commonChars);
    const std::u16string page = ReadText(in, in.Left() / 2);

    CLangResInfoMgr holder;
    Recorder commonRecorder;
    ParseExact(holder, commonKind, common, commonRecorder);
    CheckSection(holder, commonKind, common, commonRecorder, 0);

    // The page section twice: appended kinds append again, id kinds replace.
    for (int round = 0; round < 2; ++round) {
        Recorder recorder;
        size_t before = 0;
        if (kind == LangSectionKind::Captions) before = holder.captions.size();
        if (kind == LangSectionKind::ComboItems) before = holder.comboItems.size();
        if (kind == LangSectionKind::ListCtrlItems) before = holder.listCtrlItems.size();
        if (round == 1 && IsIdKind(kind)) {
            // Replacing what the first round stored is reported per entry.
            ParseExact(holder, kind, page, recorder);
            break;
        }
        ParseExact(holder, kind, page, recorder);
        if (kind != commonKind) CheckSection(holder, kind, page, recorder, before);
    }

    for (const std::u16string& entry : Entries(page)) CheckPieces(entry);
    return 0;
}
