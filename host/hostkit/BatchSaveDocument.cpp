// The reference host's batch-save document: JSON read with bounded nesting and size, key paths, and saves that never
// replace a file a load would refuse.
#include "host/hostkit/BatchSaveDocument.h"

#include <algorithm>
#include <iomanip>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "host/hostkit/AtomicFile.h"
#include "platform/TextConversion.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxDepth = BatchSaveDocument::kMaxDepth;
constexpr size_t kMaxMembers = BatchSaveDocument::kMaxMembers;
constexpr size_t kMaxValues = BatchSaveDocument::kMaxValues;

// Splits a key path into its segments; false when the path is empty, has an
// empty segment, has more segments than a document has levels, or is not
// UTF-8.
bool SplitKeyPath(std::string_view keyPath, std::vector<std::string>& segments) {
    segments.clear();
    if (keyPath.empty() || !platform::IsValidUtf8(keyPath)) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = keyPath.find('/', start);
        const std::string_view segment =
            keyPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segments.size() == static_cast<size_t>(kMaxDepth)) return false;
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// "line L, column C" of the byte at `offset`, as an editor counts them.
std::string PlaceOf(std::string_view text, size_t offset) {
    size_t line = 1;
    size_t column = 1;
    const size_t stop = std::min(offset, text.size());
    for (size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A limit of the document that the parser's callback found broken. The
// callback knows the depth, the keys and the values but not where the parser
// stands, so the refusal names the event, and WhereRefused finds it in the
// text.
struct Refusal {
    enum class Kind { kTooDeep, kDuplicateKey, kTooManyMembers, kTooManyElements, kTooManyValues } kind;
    size_t number = 0;  // 1-based, among all keys (or all values) in text order
    std::string key;
};

// The byte offset of what a refusal names: the first opening bracket deeper
// than kMaxDepth, the number-th key, or the number-th value. The text up to
// there has parsed, so only strings, brackets, ":", "," and the first
// character of other values need telling apart.
size_t WhereRefused(std::string_view text, const Refusal& refusal) {
    const bool byKey = refusal.kind == Refusal::Kind::kDuplicateKey || refusal.kind == Refusal::Kind::kTooManyMembers;
    const bool byValue =
        refusal.kind == Refusal::Kind::kTooManyValues || refusal.kind == Refusal::Kind::kTooManyElements;
    std::vector<char> open;  // '{' or '['
    bool expectKey = false;
    char previous = 0;  // the last character outside strings and blanks
    size_t keys = 0;
    size_t values = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '"') {
            const bool isKey = !open.empty() && open.back() == '{' && expectKey;
            if (isKey && ++keys == refusal.number && byKey) return i;
            if (!isKey && ++values == refusal.number && byValue) return i;
            expectKey = false;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '{' || c == '[') {
            if (++values == refusal.number && byValue) return i;
            open.push_back(c);
            if (refusal.kind == Refusal::Kind::kTooDeep && open.size() > static_cast<size_t>(kMaxDepth)) return i;
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (!open.empty()) open.pop_back();
            expectKey = false;
        } else if (c == ',') {
            expectKey = !open.empty() && open.back() == '{';
        } else if (c != ':' && (previous == 0 || previous == ':' || previous == ',' || previous == '[')) {
            // The first character of a number, true, false or null.
            if (++values == refusal.number && byValue) return i;
        }
        previous = c;
    }
    return text.size();
}

// The values of a document, containers included, without recursion.
size_t CountValues(const Json& root) {
    size_t count = 0;
    std::vector<const Json*> pending = {&root};
    while (!pending.empty()) {
        const Json* value = pending.back();
        pending.pop_back();
        ++count;
        if (value->is_structured())
            for (const Json& inner : *value) pending.push_back(&inner);
    }
    return count;
}

std::string RefusalText(const Refusal& refusal) {
    switch (refusal.kind) {
        case Refusal::Kind::kTooDeep:
            return "objects and arrays nested deeper than " + std::to_string(kMaxDepth) + " levels";
        case Refusal::Kind::kDuplicateKey:
            return "the key " + Quoted(refusal.key) + " appears twice in one object";
        case Refusal::Kind::kTooManyMembers:
            return "an object with more than " + std::to_string(kMaxMembers) + " members";
        case Refusal::Kind::kTooManyElements:
            return "an array with more than " + std::to_string(kMaxMembers) + " elements";
        case Refusal::Kind::kTooManyValues:
            return "more than " + std::to_string(kMaxValues) + " values in one document";
    }
    return "";
}

// Finds where the library stopped in a text it refused without saying where
// (a number too large for a double): its event parser is told the place.
struct StopLocator final : nlohmann::json_sax<Json> {
    size_t stoppedAt = 0;  // bytes read when it stopped, counted from 1
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        stoppedAt = position;
        return false;
    }
};

// Parses text that must hold one JSON object within the document's limits;
// kMalformed says what is wrong and where.
HostResult ParseDocument(std::string_view text, std::string_view sourceName, Json& parsed) {
    auto malformed = [](std::string message) { return HostResult::Failure(HostError::kMalformed, std::move(message)); };
    // One entry per object or array the parser is inside; the keys seen so
    // far for an object.
    struct Level {
        bool object;
        std::unordered_set<std::string> keys;
        size_t elements = 0;  // of an array
    };
    std::vector<Level> levels;
    size_t keysSeen = 0;
    size_t valuesSeen = 0;
    // Every value counts, and in an array as one of its elements: the parser
    // looks through a container each time a container inside it ends, so the
    // elements of one array are bounded as the members of one object are.
    const auto countValue = [&] {
        if (++valuesSeen > kMaxValues) throw Refusal{Refusal::Kind::kTooManyValues, valuesSeen, {}};
        if (!levels.empty() && !levels.back().object && ++levels.back().elements > kMaxMembers)
            throw Refusal{Refusal::Kind::kTooManyElements, valuesSeen, {}};
    };
    const Json::parser_callback_t check = [&](int depth, nlohmann::json::parse_event_t event, Json& value) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                // Refused before the level is built.
                if (depth >= kMaxDepth) throw Refusal{Refusal::Kind::kTooDeep, 0, {}};
                countValue();
                levels.push_back({event == Event::object_start, {}, 0});
                break;
            case Event::object_end:
            case Event::array_end:
                if (!levels.empty()) levels.pop_back();
                break;
            case Event::key: {
                ++keysSeen;
                if (levels.empty() || !levels.back().object) break;
                const std::string& key = value.get_ref<const std::string&>();
                std::unordered_set<std::string>& keys = levels.back().keys;
                if (keys.size() == kMaxMembers) throw Refusal{Refusal::Kind::kTooManyMembers, keysSeen, key};
                if (!keys.insert(key).second) throw Refusal{Refusal::Kind::kDuplicateKey, keysSeen, key};
                break;
            }
            case Event::value:
                countValue();
                break;
        }
        return true;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), check);
        if (!value.is_object())
            return malformed(std::string(sourceName) + ": the top level is " + value.type_name() +
                             ", not an object of settings");
        parsed = std::move(value);
        return HostResult::Success();
    } catch (const Refusal& refusal) {
        return malformed(std::string(sourceName) + ": refused at " + PlaceOf(text, WhereRefused(text, refusal)) + ": " +
                         RefusalText(refusal));
    } catch (const Json::parse_error& error) {
        // The library counts the byte it stopped at from 1.
        std::string detail = error.what();
        const size_t columnWord = detail.find("column");
        const size_t colon = columnWord == std::string::npos ? std::string::npos : detail.find(": ", columnWord);
        if (colon != std::string::npos) detail.erase(0, colon + 2);
        return malformed(std::string(sourceName) + ": not valid JSON at " +
                         PlaceOf(text, error.byte == 0 ? 0 : error.byte - 1) + ": " + detail);
    } catch (const Json::out_of_range& error) {
        // A number beyond a double's range: the library names no place, so
        // its event parser finds it. The library's own numbering goes.
        StopLocator locator;
        Json::sax_parse(text.begin(), text.end(), &locator);
        std::string detail = error.what();
        if (detail.rfind("[json.exception.", 0) == 0 && detail.find("] ") != std::string::npos)
            detail.erase(0, detail.find("] ") + 2);
        return malformed(std::string(sourceName) + ": not valid JSON at " +
                         PlaceOf(text, locator.stoppedAt == 0 ? 0 : locator.stoppedAt - 1) + ": " + detail);
    } catch (const std::bad_alloc&) {
        return malformed(std::string(sourceName) + ": too large to read");
    } catch (const std::exception& error) {
        return malformed(std::string(sourceName) + ": not valid JSON: " + error.what());
    }
}

// Whether text is one JSON object within the document's limits, as
// ParseDocument decides, without building the document: the events are
// checked as they come and nothing is kept but the keys of the open objects.
class DocumentChecker final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override {
        std::unordered_set<std::string>& keys = levels.back().keys;
        return keys.size() < kMaxMembers && keys.insert(key).second;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Level {
        std::unordered_set<std::string> keys;  // of an object
        size_t elements = 0;                   // of an array
        bool object;
    };
    // A value of its own: the top level is an object, and every value counts
    // (in an array also as one of its elements).
    bool Value() {
        if (levels.empty()) return false;
        if (++values > kMaxValues) return false;
        return levels.back().object || ++levels.back().elements <= kMaxMembers;
    }
    bool Open(bool object) {
        if (levels.empty() ? !object || values != 0 : levels.size() >= static_cast<size_t>(kMaxDepth)) return false;
        if (levels.empty()) {
            ++values;
        } else if (!Value()) {
            return false;
        }
        levels.push_back(Level{{}, 0, object});
        return true;
    }
    bool Close() {
        levels.pop_back();
        return true;
    }

    std::vector<Level> levels;
    size_t values = 0;
};

bool IsReadableDocument(std::string_view text) {
    try {
        DocumentChecker checker;
        return Json::sax_parse(text.begin(), text.end(), &checker);
    } catch (const std::exception&) {
        return false;
    }
}

// Reads a whole document file; kUnreadable names the file and the reason.
HostResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& text) {
    HostResult read = ReadRegularFile(path, maxBytes, text);
    // A missing file is unreadable here: the callers have looked for it.
    if (read.Error() == HostError::kNotFound) return HostResult::Failure(HostError::kUnreadable, read.Message());
    return read;
}

// A text buffer that takes at most `limit` characters and then refuses more,
// so that rendering a document too large to be read back stops costing
// memory at the limit.
class BoundedText final : public std::streambuf {
public:
    explicit BoundedText(size_t limit) : limit(limit) {}
    std::string text;
    bool exceeded = false;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (exceeded || text.size() + static_cast<size_t>(n) > limit) {
            exceeded = true;
            return 0;
        }
        text.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    size_t limit;
};

}  // namespace

BatchSaveDocument::BatchSaveDocument() : root(Json::object()) {}

BatchSaveDocument::BatchSaveDocument(size_t maxDocumentBytes) : root(Json::object()), maxBytes(maxDocumentBytes) {}

HostResult BatchSaveDocument::FindText(std::string_view keyPath, const std::vector<std::string>& segments,
                                       std::string_view notTextNote, const Json** found) const {
    const Json* node = &root;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto member = node->find(segments[i]);
        if (member == node->end())
            return HostResult::Failure(HostError::kNotFound, std::string(keyPath) + ": no such key");
        node = &*member;
        if (i + 1 < segments.size() && !node->is_object())
            return HostResult::Failure(HostError::kPathBlocked, std::string(keyPath) + ": no such key (" +
                                                                    Quoted(segments[i]) + " holds " +
                                                                    node->type_name() + ", not an object)");
    }
    if (!node->is_string())
        return HostResult::Failure(HostError::kNotText, std::string(keyPath) + ": holds " + node->type_name() +
                                                            ", not text" + std::string(notTextNote));
    *found = node;
    return HostResult::Success();
}

HostResult BatchSaveDocument::Get(std::string_view keyPath, std::string& value) const {
    value.clear();
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        const Json* node = nullptr;
        if (HostResult found = FindText(keyPath, segments, "", &node); !found) return found;
        value = node->get_ref<const std::string&>();
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        value.clear();
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

HostResult BatchSaveDocument::Set(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        const Json* found = nullptr;
        if (HostResult result = FindText(keyPath, segments, "; left unchanged", &found); !result) return result;
        // The node lies inside root, which this non-const member may change.
        *const_cast<Json*>(found) = std::string(value);
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

HostResult BatchSaveDocument::Add(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        // Check the whole path before creating anything, so that a refused
        // Add leaves no empty objects behind.
        const Json* probe = &root;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto member = probe->find(segments[i]);
            if (member == probe->end()) break;
            if (i + 1 == segments.size())
                return HostResult::Failure(HostError::kKeyExists, std::string(keyPath) + ": already exists");
            if (!member->is_object())
                return HostResult::Failure(HostError::kPathBlocked, std::string(keyPath) + ": cannot be added, " +
                                                                        Quoted(segments[i]) + " holds " +
                                                                        member->type_name() + ", not an object");
            probe = &*member;
        }
        if (probe->size() >= kMaxMembers)
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": cannot be added, " +
                                                                    "its object already holds " +
                                                                    std::to_string(kMaxMembers) + " members");
        if (CountValues(root) + segments.size() > kMaxValues)
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": cannot be added, " +
                                                                    "the document already holds " +
                                                                    std::to_string(kMaxValues) + " values");
        Json* node = &root;
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            Json& next = (*node)[segments[i]];
            if (next.is_null()) next = Json::object();
            node = &next;
        }
        (*node)[segments.back()] = std::string(value);
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

bool BatchSaveDocument::Contains(std::string_view keyPath) const {
    std::vector<std::string> segments;
    if (!SplitKeyPath(keyPath, segments)) return false;
    const Json* node = &root;
    for (const std::string& segment : segments) {
        if (!node->is_object()) return false;
        const auto member = node->find(segment);
        if (member == node->end()) return false;
        node = &*member;
    }
    return true;
}

void BatchSaveDocument::Clear() { root = Json::object(); }

HostResult BatchSaveDocument::LoadText(std::string_view text, std::string_view sourceName) {
    Json parsed;
    if (HostResult parse = ParseDocument(text, sourceName, parsed); !parse) return parse;
    root = std::move(parsed);
    return HostResult::Success();
}

// The identity of the file at path (following links), or none: on Windows
// the C runtime gives no file identity, and the file is always checked.
std::optional<BatchSaveDocument::FileIdentity> BatchSaveDocument::IdentityOf(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return std::nullopt;
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    auto nanoseconds = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                        static_cast<uint64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
#endif
}

HostResult BatchSaveDocument::LoadFile(const std::string& path) {
    // The file is known as a readable document only when nothing changed it
    // while it was read.
    const std::optional<FileIdentity> before = IdentityOf(path);
    std::string text;
    if (HostResult read = ReadWholeFile(path, maxBytes, text); !read) return read;
    HostResult loaded = LoadText(text, path);
    if (loaded) {
        const std::optional<FileIdentity> after = IdentityOf(path);
        loadedFile = before == after ? after : std::nullopt;
    }
    return loaded;
}

HostResult BatchSaveDocument::SaveFile(const std::string& path) const {
    BoundedText rendered(maxBytes);
    try {
        std::ostream out(&rendered);
        out << std::setw(2) << root << '\n';
    } catch (const std::exception& error) {
        return HostResult::Failure(HostError::kUnwritable, path + ": cannot be written: " + error.what());
    }
    if (rendered.exceeded)
        return HostResult::Failure(HostError::kUnwritable, path + ": not written: the document would be larger than " +
                                                               std::to_string(maxBytes) +
                                                               " bytes, more than a document may have to be read");
    const std::string& text = rendered.text;

    // A file that is already there is replaced only when it is a document
    // this host can read: anything else may be the user's only copy of
    // something, and is left alone. A replaced file keeps its mode.
    bool exists = false;
    mode_t fileMode = 0644;
    if (HostResult looked = LookAtFile(path, exists, fileMode); !looked)
        return HostResult::Failure(HostError::kTargetRefused, "not replaced: " + looked.Message());
    if (exists) {
        // The file this document was read from, unchanged since (same file,
        // size and times), is known to be readable; any other is checked,
        // without building what it holds, and explained only when refused.
        if (!loadedFile || IdentityOf(path) != loadedFile) {
            std::string existing;
            HostResult readable = ReadWholeFile(path, maxBytes, existing);
            if (readable && !IsReadableDocument(existing)) {
                Json parsed;
                readable = ParseDocument(existing, path, parsed);
                if (readable)
                    readable = HostResult::Failure(HostError::kMalformed, path + ": not a document this host reads");
            }
            if (!readable) return HostResult::Failure(HostError::kTargetRefused, "not replaced: " + readable.Message());
        }
    } else {
        fileMode = 0644;
    }
    return WriteFileAtomically(path, text, fileMode);
}

std::string BatchSaveDocument::ToText() const { return root.dump(2) + "\n"; }
