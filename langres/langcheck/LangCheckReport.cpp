// langcheck's checks of one language file (encoding, section names, messages,
// captions, combo items and their codes) and the report it writes for them.
#include "langres/langcheck/LangCheckReport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "host/session/UtilityTexts.h"
#include "langres/CLangResInfoMgr.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "langres/langcheck/RequiredTexts.h"
#include "platform/AsciiCase.h"
#include "platform/ProfileReader.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// The longest combo list a person can still choose from; the page's own
// lists hold two to five values.
constexpr size_t kMostUsableItems = 64;
// Repeated item data named one by one in a box; more are counted.
constexpr size_t kRepeatsNamed = 5;

// A text as it will show, quoted, with its line breaks and tabs visible.
std::string Quoted(std::u16string_view text) {
    std::string shown = "\"";
    // Escaping after the conversion can go byte by byte, because every byte of a multi-byte UTF-8
    // character is 0x80 or higher and cannot equal one of these three.
    for (char c : platform::Utf16ToUtf8(text)) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else
            shown += c;
    }
    return shown + "\"";
}

std::string Hex(int32_t value) {
    std::ostringstream text;
    text << value;
    // Values up to 9 read the same in both bases, and negative ones such as -1 stay plain too;
    // 65535 gives "65535 (0xFFFF)".
    if (value > 9) text << " (0x" << std::hex << std::uppercase << value << ")";
    return text.str();
}

const char* UseText(PageControlUse use) {
    switch (use) {
        case PageControlUse::Shown:
            return "shown";
        case PageControlUse::HiddenByPage:
            return "hidden by the page";
        case PageControlUse::NeverShown:
            return "never shown";
    }
    return "";
}

}  // namespace

// Notes what the holder reports while it loads one page name.
class LangLoadRecorder : public ILangLoadObserver {
public:
    // Findings of the loading itself: the file still loads, so each is a
    // warning; what they cost the page is checked against the requirements.
    using Note = std::string;

    void OnSectionRead(LangSectionKind kind, std::u16string_view section, int result, size_t chars) override {
        // The name is copied out of the view, so the list does not depend on how long the loader
        // keeps its text.
        sections.push_back({kind, std::u16string(section), result, chars});
    }

    void OnEntrySkipped(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                        LangEntryProblem problem) override {
        notes.push_back("[" + U8(section) + "] entry " + Quoted(entry) +
                        " is skipped: " + LangEntryProblemText(problem));
    }

    void OnInvalidNumber(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                         int part) override {
        notes.push_back("[" + U8(section) + "] entry " + Quoted(entry) + ": value part " + std::to_string(part) +
                        " is not a number, its field stays -1");
    }

    void OnReference(LangSectionKind kind, std::u16string_view section, std::u16string_view entry,
                     std::u16string_view reference, LangReferenceResult result) override {
        // The record of this entry is made right after this call: for the
        // list kinds it takes the next place in its list, for the others it
        // is found by its key.
        if (result != LangReferenceResult::Resolved && holder != nullptr) {
            // The size of the list at this moment is the index the coming record will get: with
            // two captions already loaded, the note goes to place 2. Reading the size any later
            // would tie the note to the wrong record.
            const Reference note{std::u16string(reference), result};
            if (kind == LangSectionKind::Captions)
                byPlace[{kind, holder->captions.size()}] = note;
            else if (kind == LangSectionKind::ComboItems)
                byPlace[{kind, holder->comboItems.size()}] = note;
            else
                byKey[{kind, std::u16string(entry.substr(0, entry.find(u'=')))}] = note;
        }
        if (result == LangReferenceResult::Missing)
            notes.push_back("[" + U8(section) + "] entry " + Quoted(entry) + ": the reference " + U8(reference) +
                            " names a common text that does not exist; the text is empty");
        else if (result == LangReferenceResult::Malformed)
            notes.push_back("[" + U8(section) + "] entry " + Quoted(entry) +
                            ": not a valid reference (write ]CMN_STR_n or ]CMN_MSG_n); shown as written");
    }

    void OnReplaced(LangSectionKind kind, std::u16string_view section, int32_t id) override {
        notes.push_back("[" + U8(section) + "] id " + std::to_string(id) +
                        " is given more than once; the last entry wins");
    }

    struct Section {
        LangSectionKind kind;
        std::u16string name;
        int result;
        size_t chars;
    };
    std::vector<Section> sections;
    std::vector<Note> notes;
    // The holder being loaded.
    const CLangResInfoMgr* holder = nullptr;
    // References that did not resolve: what was written and what became of
    // it, by the record's place in its list (captions, combo items) or by the
    // kind and whole key of its entry (the record's name).
    struct Reference {
        std::u16string written;
        LangReferenceResult result;
    };
    // Captions and combo items go by place and not by key, as several records of one list may
    // carry the same id.
    std::map<std::pair<LangSectionKind, size_t>, Reference> byPlace;
    std::map<std::pair<LangSectionKind, std::u16string>, Reference> byKey;
    // byPlace once the holder is loaded, by record.
    std::unordered_map<const CLangInfoBase*, Reference> byRecord;

    // Fills byRecord; call once the holder has loaded.
    void Settle() {
        // Turns places into record addresses, which hold only as long as the holder keeps its
        // records. There are places only if the holder was set during the loading, so it needs no
        // null check here; a place beyond the end of its list is passed over.
        for (const auto& [place, note] : byPlace) {
            const CLangInfoBase* record = nullptr;
            if (place.first == LangSectionKind::Captions && place.second < holder->captions.size())
                record = holder->captions[place.second].get();
            else if (place.first == LangSectionKind::ComboItems && place.second < holder->comboItems.size())
                record = holder->comboItems[place.second].get();
            if (record != nullptr) byRecord[record] = note;
        }
    }

    const Reference* Find(LangSectionKind kind, const CLangInfoBase& record) const {
        // Captions and combo items are found by address; the other kinds fall through to the key,
        // which has to equal the record's name exactly. Null means that no failed reference was
        // noted for the record.
        if (const auto found = byRecord.find(&record); found != byRecord.end()) return &found->second;
        if (const auto found = byKey.find({kind, record.name}); found != byKey.end()) return &found->second;
        return nullptr;
    }
};

LangCheckReport::LangCheckReport(std::ostream& out, bool quiet) : out(out), quiet(quiet) {}

// Defaulted here and not in the header, because destroying the recorder through its unique_ptr
// needs the complete LangLoadRecorder type, which only this source file defines.
LangCheckReport::~LangCheckReport() = default;

void LangCheckReport::Problem(const std::string& text) {
    // This count alone decides between OK and FAILED and is what CheckFile returns; warnings show
    // in the summary but never fail a file.
    ++problems;
    out << "  PROBLEM: " << text << "\n";
}

void LangCheckReport::Warning(const std::string& text) {
    ++warnings;
    out << "  warning: " << text << "\n";
}

void LangCheckReport::Info(const std::string& text) {
    // Quiet drops only these lines: problems and warnings are written regardless, and nothing is
    // counted here.
    if (!quiet) out << "  " << text << "\n";
}

namespace {

// The reader matches names ignoring the case of ASCII letters only, by the
// platform's own comparison.
bool SameSectionName(std::u16string_view a, std::u16string_view b) { return platform::EqualsIgnoreAsciiCase(a, b); }

}  // namespace

// Section names as the reader tells them apart: ASCII letters folded.
// Made once for the file, with open addressing over one array: no
// allocation per name, slots of eight bytes (the name's place and part of
// its hash), for a file of a great many sections. It tells which sections
// are the first of their name (the one the reader reads) and finds a name's
// first section in one probe, where a walk over the sections would touch
// every one of them for each name looked up.
class FoldedNameSet {
public:
    explicit FoldedNameSet(const std::vector<platform::ProfileSection>& named) : sections(named) {
        size_t size = 16;
        while (size < named.size() * 2) size *= 2;
        slots.assign(size, Slot{});
        // The names' hashes first, in one pass over the names in file order
        // (each name is fetched ahead of its turn), so that the inserts
        // after it wait for memory as little as they can.
        std::vector<size_t> hashes(named.size());
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < named.size(); ++i) {
            if (i + kAhead < named.size()) __builtin_prefetch(named[i + kAhead].name.data());
            hashes[i] = Hash(named[i].name);
        }
        first.resize(named.size());
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < named.size(); ++i) {
            if (i + kAhead < named.size()) __builtin_prefetch(&slots[hashes[i + kAhead] & mask]);
            Slot& slot = slots[SlotOf(named[i].name, hashes[i])];
            first[i] = slot.place == 0;
            if (first[i]) slot = {static_cast<uint32_t>(i + 1), Tag(hashes[i])};
        }
    }
    // Whether sections[index] is the first section of its name.
    bool IsFirst(size_t index) const { return first[index] != 0; }
    // The first section named `name`, as FindProfileSection answers it.
    const platform::ProfileSection* Find(std::u16string_view name) const {
        const Slot& slot = slots[SlotOf(name, Hash(name))];
        return slot.place == 0 ? nullptr : &sections[slot.place - 1];
    }

private:
    struct Slot {
        uint32_t place = 0;  // the section's index + 1; 0 for a free slot
        uint32_t tag = 0;
    };
    // The place of the slot holding `name`, or of the free slot where it
    // belongs.
    size_t SlotOf(std::u16string_view name, size_t hash) const {
        const size_t mask = slots.size() - 1;
        const uint32_t tag = Tag(hash);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.place == 0 || (slot.tag == tag && SameSectionName(sections[slot.place - 1].name, name))) return at;
        }
    }
    // The high half, which the slot index seldom uses; a 32-bit build has
    // no high half and takes the whole hash.
    static uint32_t Tag(size_t hash) {
        return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> (sizeof hash > 4 ? 32 : 0));
    }
    // Four units at a time, each with bit 5 cleared: that folds the case of
    // ASCII letters as the reader does (and merges a few other pairs, such
    // as '@' and '`', which SameSectionName tells apart), so that names the
    // reader takes for one hash alike, without a serial step per unit.
    static size_t Hash(std::u16string_view name) {
        constexpr uint64_t kNoBit5 = 0xFFDFFFDFFFDFFFDFu;
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
        uint64_t hash = name.size();
        size_t at = 0;
        for (; at + 4 <= name.size(); at += 4) {
            uint64_t word;
            std::memcpy(&word, name.data() + at, sizeof word);
            hash = (hash ^ (word & kNoBit5)) * kMultiplier;
            hash ^= hash >> 29;
        }
        for (; at < name.size(); ++at) hash = (hash ^ (name[at] & 0xFFDFu)) * kMultiplier;
        hash *= kMultiplier;
        return static_cast<size_t>(hash ^ (hash >> 32));
    }
    const std::vector<platform::ProfileSection>& sections;
    std::vector<Slot> slots;
    std::vector<char> first;
};

int LangCheckReport::CheckFile(const std::u16string& path, const std::string& displayPath) {
    out << "langcheck: " << displayPath << "\n";
    auto finish = [&] {
        out << (problems == 0 ? "result: OK" : "result: FAILED") << " (" << problems << " problem"
            << (problems == 1 ? "" : "s") << ", " << warnings << " warning" << (warnings == 1 ? "" : "s") << ")\n";
        return problems;
    };
    if (!PathFileExistsW(path.c_str())) {
        Problem("the file does not exist");
        return problems;
    }
    // The file is read and decoded once, and parsed as the platform's
    // profile reader parses it; every check works on that copy.
    std::string bytes;
    if (!ReadFileBytes(displayPath, bytes)) return finish();
    const std::u16string text = platform::DecodeProfileBytes(bytes);
    std::vector<platform::ProfileSection> sections = platform::ParseProfileText(text);
    if (!bytes.empty() && sections.empty()) sections.push_back(platform::ProfileSection{std::u16string(), {}});
    CheckEncoding(bytes, text);
    const FoldedNameSet names(sections);
    CheckSectionNames(sections, names);
    for (std::u16string_view pageName : kLoadedPageNames) {
        recorder = std::make_unique<LangLoadRecorder>();
        CheckPage(names, pageName);
    }
    CheckUtilityTexts(names.Find(larkspur::kUtilityTextSection));
    return finish();
}

bool LangCheckReport::ReadFileBytes(const std::string& displayPath, std::string& bytes) {
    // The platform takes "\" as a separator; the C++ library does not.
    std::string localPath = displayPath;
    std::replace(localPath.begin(), localPath.end(), '\\', '/');
    // The kind and size first: a named pipe would hang the reader, and a file
    // of hundreds of megabytes is no language file, only a cost.
    struct stat info {};
    if (::stat(localPath.c_str(), &info) != 0) {
        Problem("the file cannot be read: " + std::string(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Problem("not a regular file; a language file is one");
        return false;
    }
    if (static_cast<uintmax_t>(info.st_size) > kMaxLangFileBytes) {
        Problem("the file is " + std::to_string(info.st_size) + " bytes; a language file is a few kilobytes, and " +
                "one larger than " + std::to_string(kMaxLangFileBytes) + " bytes is not checked");
        return false;
    }
    std::ifstream file(localPath, std::ios::binary);
    if (!file) {
        Problem("the file cannot be read");
        return false;
    }
    // One read of the size found; a file that grew meanwhile is read on to
    // its end.
    bytes.resize(static_cast<size_t>(info.st_size));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (file) bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

namespace {

// "line L" of position `at` in text whose lines end at CR, LF or CR LF.
template <typename Text>
size_t LineOf(const Text& text, size_t at) {
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    return line;
}

// Whether the text holds a NUL or a surrogate. Whole blocks of a fixed
// size are looked at without a branch per unit, which the compiler does many
// units at a time; the scan stops after the first block with one.
bool AnyNulOrSurrogate(std::u16string_view units) {
    const auto suspect = [](char16_t unit) { return unit == 0 || (unit & 0xF800) == 0xD800; };
    constexpr size_t kBlock = 256;
    size_t start = 0;
    for (; start + kBlock <= units.size(); start += kBlock) {
        const char16_t* block = units.data() + start;
        unsigned suspects = 0;
        for (size_t i = 0; i < kBlock; ++i) suspects |= static_cast<unsigned>(suspect(block[i]));
        if (suspects != 0) return true;
    }
    return std::any_of(units.begin() + start, units.end(), suspect);
}

// Names the first few places of one kind of damage and how many there are.
class DamageList {
public:
    DamageList(std::string what, std::string effect) : what(std::move(what)), effect(std::move(effect)) {}
    // Counts one more place; its line is worked out (from the start of the
    // text) only for the few places named, so many places cost no more than
    // one pass.
    template <typename LineAt>
    void Add(LineAt&& lineAt) {
        if (lines.size() < 5) lines.push_back(lineAt());
        ++count;
    }
    bool Empty() const { return count == 0; }
    std::string Text() const {
        std::string text = what + " at line";
        text += lines.size() > 1 ? "s " : " ";
        for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
        if (count > lines.size()) text += " and " + std::to_string(count - lines.size()) + " more";
        return text + ": " + effect;
    }

private:
    std::string what;
    std::string effect;
    std::vector<size_t> lines;
    size_t count = 0;
};

}  // namespace

void LangCheckReport::CheckEncoding(const std::string& bytes, const std::u16string& units) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool utf16le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    if (utf16le) {
        Info("encoding: UTF-16LE with byte-order mark");
        if (bytes.size() % 2 != 0)
            Problem("the file has an odd number of bytes (" + std::to_string(bytes.size()) +
                    "): its last byte is half a character, which the reader drops; the file was cut short or "
                    "saved badly");
        // `units` is the decoded text: for UTF-16LE, the units after the mark.
        DamageList lone("a lone surrogate", "half of a character outside the basic plane, which shows as U+FFFD");
        DamageList nul("a NUL character",
                       "the reader ends the section name, key or value it stands in there and drops the rest of it");
        // Most files hold neither: one quick pass says so.
        const bool anySuspect = AnyNulOrSurrogate(units);
        for (size_t i = 0; anySuspect && i < units.size(); ++i) {
            const char16_t unit = units[i];
            if (unit == 0) {
                nul.Add([&] { return LineOf(units, i); });
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                    ++i;
                else
                    lone.Add([&] { return LineOf(units, i); });
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                lone.Add([&] { return LineOf(units, i); });
            }
        }
        if (!lone.Empty()) Problem("the file holds " + lone.Text());
        if (!nul.Empty()) Problem("the file holds " + nul.Text());
        return;
    }
    // Text of one or two bytes per character without a byte-order mark: a
    // zero byte in every second place is UTF-16 that lost its mark, which the
    // reader then takes for 8-bit text and finds nothing in.
    size_t zerosAtOdd = 0;
    size_t zerosAtEven = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') ++(i % 2 ? zerosAtOdd : zerosAtEven);
    const size_t pairs = bytes.size() / 2;
    if (pairs >= 2 && (zerosAtOdd * 4 >= pairs * 3 || zerosAtEven * 4 >= pairs * 3)) {
        const char* form = zerosAtOdd >= zerosAtEven ? "UTF-16LE" : "UTF-16BE";
        Problem(std::string("the file is ") + form +
                " text without a byte-order mark: the reader takes it for 8-bit text and finds none of its "
                "sections; save it as UTF-16LE with BOM (FF FE)");
        return;
    }
    DamageList nul("a NUL byte",
                   "the reader ends the section name, key or value it stands in there and drops the rest of it");
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') nul.Add([&] { return LineOf(bytes, i); });
    if (!nul.Empty()) Problem("the file holds " + nul.Text());
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        Info(nul.Empty() ? "encoding: plain ASCII" : "encoding: ASCII with NUL bytes");
        return;
    }
    Problem(
        "the file holds non-ASCII text but is not UTF-16LE with a byte-order mark (FF FE); the Windows "
        "profile reader would misread it: save it as UTF-16LE with BOM");
}

namespace {

bool StartsWithName(std::u16string_view name, std::u16string_view prefix) {
    return name.size() >= prefix.size() && SameSectionName(name.substr(0, prefix.size()), prefix);
}

}  // namespace

void LangCheckReport::CheckSectionNames(const std::vector<platform::ProfileSection>& sections,
                                        const FoldedNameSet& names) {
    // The sections the plug-in reads, found by name (a file may hold a great
    // many sections, most of them other plug-ins'): a first section of its
    // name is read when it is one of these.
    std::vector<const platform::ProfileSection*> read;
    for (std::u16string_view pageName : kLoadedPageNames)
        for (int kind = 0; kind <= static_cast<int>(LangSectionKind::ListCtrlItems); ++kind)
            if (const platform::ProfileSection* found =
                    names.Find(LangSectionName(static_cast<LangSectionKind>(kind), pageName)))
                read.push_back(found);

    for (size_t i = 0; i < sections.size(); ++i) {
        const std::u16string& name = sections[i].name;
        if (!names.IsFirst(i)) {
            Warning("section [" + U8(name) + "] appears more than once; only the first is read, the " +
                    std::to_string(sections[i].entries.size()) + " entries of this one are not");
            continue;
        }
        if (std::find(read.begin(), read.end(), &sections[i]) != read.end()) continue;
        const bool ours = std::any_of(std::begin(kLoadedPageNames), std::end(kLoadedPageNames),
                                      [&](std::u16string_view page) { return StartsWithName(name, page); }) ||
                          StartsWithName(name, u"CMN_");
        if (ours)
            Warning("section [" + U8(name) +
                    "] is never read (the sections of a page name end in _CAP, _CMB, "
                    "_LSTCTRL, _MSG or _STR; the common ones are CMN_STR and CMN_MSG)");
        else if (name.empty() && !sections[i].entries.empty())
            Warning(std::to_string(sections[i].entries.size()) +
                    " line(s) stand before the first section header and are never read");
    }
}

namespace {

std::string SectionLine(const LangLoadRecorder::Section& section) {
    std::ostringstream line;
    line << U8(section.name) << ": ";
    // An absent section is no finding by itself, since a page need not use every kind; whatever
    // the page really lacks comes up in the checks of its records.
    if (section.result == kLangNotFound)
        line << "missing or empty";
    else if (section.result != kLangOk)
        line << "could not be read (result " << section.result << ")";
    else
        line << section.chars << " characters";
    return line.str();
}

std::string RecordCountsLine(const CLangResInfoMgr& holder) {
    std::ostringstream line;
    // The three list kinds count every record appended; the id-indexed kinds are asked for their
    // own count.
    line << "records: captions " << holder.captions.size() << ", combo items " << holder.comboItems.size()
         << ", list-control items " << holder.listCtrlItems.size() << ", page strings " << holder.pageStrings.Count()
         << ", common strings " << holder.commonStrings.Count() << ", page messages " << holder.pageMessages.Count()
         << ", common messages " << holder.commonMessages.Count();
    return line.str();
}

std::string ComboLabel(const BuzzerPageCombo& combo) {
    return "combo box " + std::to_string(combo.id) + " (" + std::string(combo.purpose) + ")";
}

bool OffersCode(const BuzzerPageCombo& combo, int32_t data) {
    return std::any_of(combo.values.begin(), combo.values.end(),
                       [&](const BuzzerValue& value) { return value.code == data; });
}

}  // namespace

void LangCheckReport::CheckPage(const FoldedNameSet& names, std::u16string_view pageName) {
    out << "[" << U8(pageName) << "]\n";
    CLangResInfoMgr holder;
    recorder->holder = &holder;
    // The holder's own loading (LoadLangResFromFile), from the sections in
    // memory: the text the reader would return for each, parsed by the
    // holder's parser.
    std::u16string text;
    for (LangSectionKind kind : kLangLoadOrder) {
        const std::u16string name = LangSectionName(kind, pageName);
        text.clear();
        if (const platform::ProfileSection* section = names.Find(name))
            for (const std::u16string& entry : section->entries) text.append(entry).push_back(u'\0');
        // A missing or empty section reads as not found, as ReadSection says.
        const int result = text.empty() ? kLangNotFound : kLangOk;
        recorder->OnSectionRead(kind, name, result, text.size());
        if (result == kLangOk) holder.ParseSection(kind, text.data(), text.size(), name, recorder.get());
    }
    recorder->Settle();
    loaded = &holder;

    for (const LangLoadRecorder::Section& section : recorder->sections) Info(SectionLine(section));
    Info(RecordCountsLine(holder));
    for (const LangLoadRecorder::Note& note : recorder->notes) Warning(note);

    CheckMessages(holder, pageName);
    if (pageName == kPageNameCommon) CheckQuestion(holder);
    if (pageName == kPageNameBuzzer) {
        CheckCaptions(holder);
        CheckComboItems(holder);
        CheckEveryCodeOffered(holder);
    }
    loaded = nullptr;
}

void LangCheckReport::CheckMessages(const CLangResInfoMgr& holder, std::u16string_view pageName) {
    for (const RequiredMessage& message : kRequiredMessages) {
        // The table mixes the messages of all page names; those of the others get their turn when
        // their own page is loaded.
        if (message.pageName != pageName) continue;
        const CStringResInfo* record = holder.pageMessages.At(message.id);
        const std::string where = "message " + std::to_string(message.id) + " (" + std::string(message.purpose) + ")";
        // A missing message is a problem even where a built-in text exists, because the user would
        // then read English in a translated page; the built-in text only changes the wording of
        // the finding.
        if (record == nullptr) {
            if (message.builtinText.empty())
                Problem(where + " is missing");
            else
                Problem(where + " is missing; the built-in English text " + Quoted(message.builtinText) +
                        " would be shown");
        } else if (const std::string why = UnshowableText(LangSectionKind::PageMessages, *record); !why.empty()) {
            Problem(where + why);
        } else {
            Info(where + ": " + Quoted(record->text));
        }
    }
}

void LangCheckReport::CheckQuestion(const CLangResInfoMgr& holder) {
    std::u16string question;
    holder.JoinMessages(question);
    if (!question.empty()) Info("the question reads: " + Quoted(question));
    // Messages past the first gap from 100 on are never part of it.
    int32_t next = kMsgIdFirstQuestionLine;
    while (holder.pageMessages.At(next) != nullptr) ++next;
    // `next` is now the first id without a record. With messages 100, 101 and 103 it is 102, so
    // 103 gets the warning; ids below the first question line are smaller than `next` and stay out
    // of it.
    for (const auto& [id, record] : holder.pageMessages)
        if (id > next)
            Warning("message " + std::to_string(id) + " follows a gap after message " + std::to_string(next - 1) +
                    "; the question stops before it");
}

void LangCheckReport::CheckCaptions(const CLangResInfoMgr& holder) {
    // Each control with a template caption needs one; the last record of a
    // control is the one that shows.
    std::map<int32_t, std::vector<const CCaptionResInfo*>> captionsById;
    // Grouping by id keeps file order within each group, so the back of a group is the caption
    // given last. The pointers are borrowed from the holder and are used only within this call.
    for (const auto& caption : holder.captions)
        if (caption) captionsById[caption->id].push_back(caption.get());
    for (const PageControlInfo& control : kBuzzerPageControls) {
        // Lets combo boxes and control 1003, whose template caption is empty, go without one.
        // Controls that are hidden or never shown still need theirs; their use appears in the
        // message when it is missing.
        if (!BuzzerControlNeedsCaption(control)) continue;
        const std::string label = "caption of control " + std::to_string(control.id);
        const auto found = captionsById.find(control.id);
        if (found == captionsById.end()) {
            Problem(label + " (" + Quoted(control.templateCaption) + ", " + UseText(control.use) +
                    ") is missing; the English template text would stay");
            continue;
        }
        const std::vector<const CCaptionResInfo*>& records = found->second;
        if (records.size() > 1)
            Warning("control " + std::to_string(control.id) + " has " + std::to_string(records.size()) +
                    " captions; the last one, " + Quoted(records.back()->text) + ", shows");
        // Only the last caption is tested, as the earlier ones never show; an empty one among them
        // raises nothing beyond the warning about the repeat.
        if (const std::string why = UnshowableText(LangSectionKind::Captions, *records.back()); !why.empty())
            Problem(label + why);
        else
            Info(label + ": " + Quoted(records.back()->text));
    }
    // The reverse direction: the loop above asks what each control lacks, this one finds captions
    // that lead nowhere. There is one warning per id, naming the first record of the group.
    for (const auto& [id, records] : captionsById) {
        const PageControlInfo* control = FindBuzzerPageControl(id);
        if (control == nullptr)
            Warning("caption " + U8(records.front()->name) + ": the page has no control " + std::to_string(id) +
                    "; the caption is never shown");
        else if (control->className == u"ComboBox")
            Warning("caption " + U8(records.front()->name) + ": control " + std::to_string(id) +
                    " is a combo box; a caption there is not a label");
    }
}

void LangCheckReport::CheckComboItems(const CLangResInfoMgr& holder) {
    // No item may carry a code the page cannot store.
    for (const auto& [id, items] : ComboItemsById(holder)) {
        // The tests run from the widest to the narrowest: an id the page does not have, a control
        // of another class, a combo box the page does not use. Each ends with a single warning for
        // the whole group, since items nobody sees cannot spoil a setting.
        const PageControlInfo* control = FindBuzzerPageControl(id);
        if (control == nullptr) {
            Warning("combo items " + U8(items.front()->name) + ": the page has no control " + std::to_string(id) +
                    "; " + std::to_string(items.size()) + " item(s) never shown");
            continue;
        }
        if (control->className != u"ComboBox") {
            Warning("combo items " + U8(items.front()->name) + ": control " + std::to_string(id) +
                    " is not a combo box; its items are skipped");
            continue;
        }
        const BuzzerPageCombo* combo = FindBuzzerPageCombo(id);
        // Box 1017, for instance, is among the controls but not in the combo table.
        if (combo == nullptr) {
            Warning("combo box " + std::to_string(id) + " is never shown by the page; its " +
                    std::to_string(items.size()) + " item(s) are never seen");
            continue;
        }
        CheckItemsOfBox(*combo, items);
    }
}

void LangCheckReport::CheckItemsOfBox(const BuzzerPageCombo& combo, const std::vector<const CComboBoxResInfo*>& items) {
    const std::string box = "combo box " + std::to_string(combo.id);
    // A list far longer than the values it offers is no use to the person
    // choosing from it, and the page holds and draws every item.
    if (items.size() > kMostUsableItems)
        Warning(ComboLabel(combo) + " gets " + std::to_string(items.size()) + " items, for " +
                std::to_string(combo.values.size()) + " values: nobody can choose from a list that long (more than " +
                std::to_string(kMostUsableItems) + "), and the page holds every item");
    std::set<int32_t> seen;
    size_t repeats = 0;
    for (const CComboBoxResInfo* item : items) {
        if (item->itemData == -1)
            Problem(ComboLabel(combo) + ": item " + Quoted(item->text) + " has no valid item data (-1)");
        else if (!OffersCode(combo, item->itemData) && !(BuzzerComboTakesZero(combo) && item->itemData == 0))
            Problem(ComboLabel(combo) + ": item " + Quoted(item->text) + " carries " + Hex(item->itemData) +
                    ", a code the page cannot use");
        // The first few repeats are named; a long list's are counted.
        if (!seen.insert(item->itemData).second && ++repeats <= kRepeatsNamed)
            Warning(box + ": item data " + Hex(item->itemData) + " appears more than once; the page selects the first");
        if (const std::string why = UnshowableText(LangSectionKind::ComboItems, *item); !why.empty())
            Problem(ComboLabel(combo) + ": the item with data " + Hex(item->itemData) + why);
    }
    if (repeats > kRepeatsNamed)
        Warning(box + ": " + std::to_string(repeats - kRepeatsNamed) + " more items repeat an item data");
}

void LangCheckReport::CheckEveryCodeOffered(const CLangResInfoMgr& holder) {
    // Each box needs an item for every code it offers.
    const ItemsById itemsById = ComboItemsById(holder);
    for (const BuzzerPageCombo& combo : kBuzzerPageCombos) {
        const auto found = itemsById.find(combo.id);
        for (const BuzzerValue& value : combo.values) {
            const bool present = found != itemsById.end() && std::any_of(found->second.begin(), found->second.end(),
                                                                         [&](const CComboBoxResInfo* item) {
                                                                             return item->itemData == value.code;
                                                                         });
            if (!present) Problem(ComboLabel(combo) + " has no item with data " + Hex(value.code));
        }
        if (found == itemsById.end()) continue;
        std::string offered;
        const size_t shown = std::min(found->second.size(), kMostUsableItems);
        for (size_t i = 0; i < shown; ++i)
            offered +=
                (offered.empty() ? "" : ", ") + Quoted(found->second[i]->text) + "=" + Hex(found->second[i]->itemData);
        if (shown < found->second.size()) offered += ", ... (" + std::to_string(found->second.size()) + " items)";
        Info(ComboLabel(combo) + ": " + offered);
    }
}

// Answers an empty string when the text can be shown, otherwise the end of a sentence that the
// caller puts behind its own label. `kind` serves only to find the note on a failed reference.
std::string LangCheckReport::UnshowableText(LangSectionKind kind, const CLangInfoBase& record) const {
    // A text the holder would still take for a broken reference shows as
    // written.
    std::u16string shown = record.text;
    // The call works on the copy, so the message can still quote the record's text as it was
    // loaded. This test comes before the one for emptiness because a malformed reference keeps its
    // text and would otherwise pass as an ordinary one.
    if (loaded != nullptr && loaded->ResolveCommonRef(shown) == kRefMalformed)
        return ": " + Quoted(record.text) +
               " is not a valid reference (write ]CMN_STR_n or ]CMN_MSG_n), and would show as written";
    if (!record.text.empty()) return "";
    // An empty text has two causes that need different repairs: nothing was written in the file,
    // or a reference named a common text that does not exist. Only the recorder still knows what
    // was written.
    const LangLoadRecorder::Reference* reference = recorder->Find(kind, record);
    if (reference != nullptr && reference->result == LangReferenceResult::Missing)
        return " is empty: its reference " + Quoted(reference->written) + " names no common text";
    return " is empty";
}

LangCheckReport::ItemsById LangCheckReport::ComboItemsById(const CLangResInfoMgr& holder) {
    // Groups the items by box id and keeps file order within each box, which the warning about the
    // first of several equal items relies on. The pointers belong to the holder, so the map must
    // not be used after it is gone.
    ItemsById itemsById;
    for (const auto& item : holder.comboItems)
        if (item) itemsById[item->id].push_back(item.get());
    return itemsById;
}
