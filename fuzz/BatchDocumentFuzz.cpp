// The host's batch-save document (host/hostkit/BatchSaveDocument.h) on
// arbitrary text. A reading of the same text with the JSON library's event
// parser, worked out here on its own, says whether the header's rules admit
// it: one JSON object, at most kMaxDepth levels, kMaxMembers members in an
// object or elements in an array, kMaxValues values in all, no key twice in
// one object, kMaxDocumentBytes bytes.
//
// Checked: LoadText takes exactly the admitted texts; a refused text leaves
// the document as it was, and its sentence names a line and a column; a
// loaded document's text loads again to the same text; every text value the
// key-path grammar can address is what Get answers, Set changes only it, and
// Add refuses a key that is there.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "host/hostkit/BatchSaveDocument.h"

namespace {

// What the event parser saw.
struct Reading : nlohmann::json::json_sax_t {
    bool topIsObject = false;
    bool admitted = true;  // within the limits so far
    int depth = 0;
    int events = 0;
    struct Level {
        bool object;
        bool addressable;  // an object reached from the top through objects only
        std::map<std::string, int> keys;
        size_t members = 0;
        std::string key;  // the key of the value being read
    };
    std::vector<Level> levels;
    std::vector<std::string> path;                  // keys of the objects above
    std::map<std::string, std::string> textByPath;  // addressable text values

    size_t values = 0;
    // A value begins: it counts, and as an element of the array it is in.
    bool Value() {
        if (++values > BatchSaveDocument::kMaxValues) admitted = false;
        if (!levels.empty() && !levels.back().object && ++levels.back().members > BatchSaveDocument::kMaxMembers)
            admitted = false;
        return admitted;
    }
    bool Start(bool object) {
        Value();
        if (events++ == 0) topIsObject = object;
        const bool addressable = object && (levels.empty() || (levels.back().object && levels.back().addressable));
        if (!levels.empty() && levels.back().object) path.push_back(levels.back().key);
        levels.push_back({object, addressable, {}, 0, {}});
        if (++depth > BatchSaveDocument::kMaxDepth) admitted = false;
        return admitted;  // a deeper level is never built
    }
    bool End() {
        levels.pop_back();
        --depth;
        if (!levels.empty() && levels.back().object && !path.empty()) path.pop_back();
        return true;
    }
    bool Scalar() {
        ++events;
        return Value();
    }
    bool null() override { return Scalar(); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool string(string_t& value) override {
        if (!Scalar()) return false;
        if (!levels.empty() && levels.back().addressable) {
            std::vector<std::string> segments = path;
            segments.push_back(levels.back().key);
            std::string joined;
            bool addressable = segments.size() <= static_cast<size_t>(BatchSaveDocument::kMaxDepth);
            for (const auto& s : segments) {
                addressable = addressable && !s.empty() && s.find('/') == std::string::npos;
                joined += (joined.empty() ? "" : "/") + s;
            }
            if (addressable && textByPath.size() < 64) textByPath[joined] = value;
        }
        return true;
    }
    bool binary(binary_t&) override { return Scalar(); }
    bool start_object(std::size_t) override { return Start(true); }
    bool key(string_t& name) override {
        Level& level = levels.back();
        if (++level.keys[name] > 1) admitted = false;
        if (++level.members > BatchSaveDocument::kMaxMembers) admitted = false;
        level.key = name;
        return admitted;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override { return Start(false); }
    bool end_array() override { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

bool NamesLineAndColumn(const std::string& message) {
    return message.find("line") != std::string::npos && message.find("column") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    Reading reading;
    const bool wellFormed = nlohmann::json::sax_parse(text, &reading);
    const bool admitted = wellFormed && reading.admitted && reading.topIsObject && reading.depth == 0 &&
                          text.size() <= BatchSaveDocument::kMaxDocumentBytes;

    BatchSaveDocument document;
    FUZZ_CHECK(document.Add("Setting/Buzzer/Select", "Valid").Ok(), "a key is added to an empty document");
    const std::string before = document.ToText();
    const HostResult loaded = document.LoadText(text, "fuzz");
    if (!admitted) {
        FUZZ_CHECK(!loaded.Ok(), "a text outside the rules is refused");
        FUZZ_CHECK(document.ToText() == before, "a refused text leaves the document as it was");
        // A text that breaks the grammar or a limit is named where it does
        // (a well-formed value that is no object is wrong as a whole).
        if (!wellFormed || !reading.admitted)
            FUZZ_CHECK(loaded.Error() == HostError::kMalformed && NamesLineAndColumn(loaded.Message()),
                       "a malformed text is named by line and column");
        return 0;
    }
    FUZZ_CHECK(loaded.Ok(), "a text within the rules loads");

    const std::string once = document.ToText();
    BatchSaveDocument again;
    FUZZ_CHECK(again.LoadText(once, "again").Ok(), "a loaded document's text loads");
    FUZZ_CHECK(again.ToText() == once, "a loaded document's text loads to the same text");

    // Add never makes a document that a load would refuse.
    for (const char* path : {"Setting/Buzzer/Added", "Added", "a/b/c/d"}) {
        const HostResult added = document.Add(path, "new");
        const std::string text = document.ToText();
        BatchSaveDocument reread;
        FUZZ_CHECK(reread.LoadText(text, "added").Ok(), "Add never makes a document a load would refuse");
        if (added.Ok()) {
            std::string got;
            FUZZ_CHECK(document.Get(path, got).Ok() && got == "new", "Get answers what Add wrote");
        }
    }
    // Paths the grammar refuses are refused as bad arguments.
    for (const char* bad : {"", "/Setting", "Setting/", "Setting//Buzzer", "\xff\xfe"}) {
        std::string got = "kept";
        FUZZ_CHECK(document.Get(bad, got).Error() == HostError::kBadArgument, "a bad key path is a bad argument");
    }

    for (const auto& [path, value] : reading.textByPath) {
        std::string got;
        FUZZ_CHECK(document.Get(path, got).Ok() && got == value, "Get answers the text at the key path");
        FUZZ_CHECK(document.Add(path, "x").Error() == HostError::kKeyExists, "Add refuses a key that is there");
        FUZZ_CHECK(document.Set(path, "changed").Ok(), "Set changes a text that is there");
        FUZZ_CHECK(document.Get(path, got).Ok() && got == "changed", "Get answers what Set wrote");
    }
    return 0;
}
