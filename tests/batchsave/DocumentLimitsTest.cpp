// The batch-save document against hostile text: nesting past the limit,
// duplicate keys, objects with too many members, key paths that would make a
// document deeper than a file may be, and documents too large to be read
// back. Each refusal names its place, and leaves the document and the file
// as they were.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "host/hostkit/BatchSaveDocument.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using E = HostError;

namespace {

// `depth` levels of `open`, then `inner`, then the closing brackets; inside
// a top-level object's member "a".
std::string Nested(size_t depth, char open, const std::string& inner = "1") {
    const char close = open == '[' ? ']' : '}';
    std::string text = "{\"a\": ";
    for (size_t i = 0; i < depth; ++i) text += open == '[' ? "[" : "{\"k\": ";
    text += open == '{' && depth > 0 ? "\"" + inner + "\"" : inner;
    text.append(depth, close);
    return text + "}";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document that a refused load must leave alone.
void Prepare(BatchSaveDocument& document) { ASSERT_TRUE(document.Add("Keep/Me", "yes")); }

void ExpectKept(const BatchSaveDocument& document) {
    std::string value;
    EXPECT_TRUE(document.Get("Keep/Me", value)) << "a refused load must not change the document";
}

}  // namespace

// Up to kMaxDepth levels load; one more is refused at the bracket that opens
// it, for arrays and objects, and also when the text goes on far deeper (the
// parser never builds those levels, so there is no deep recursion anywhere).
TEST(BatchSaveDocumentLimits, NestingIsBoundedAndRefusedWhereItGoesTooDeep) {
    constexpr size_t kLimit = BatchSaveDocument::kMaxDepth;
    static const struct {
        size_t depth;  // levels below the top-level object
        char open;
        bool accepted;
    } cases[] = {
        {kLimit - 1, '[', true}, {kLimit - 1, '{', true}, {kLimit, '[', false},
        {kLimit, '{', false},    {50000, '[', false},     {100000, '{', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " levels of " + c.open);
        BatchSaveDocument document;
        Prepare(document);
        const std::string text = Nested(c.depth, c.open);
        HostResult loaded = document.LoadText(text, "deep.json");
        if (c.accepted) {
            EXPECT_TRUE(loaded) << loaded;
            continue;
        }
        EXPECT_EQ(loaded.Error(), E::kMalformed);
        // The top-level object and the member's 6 characters come first,
        // then one bracket (or the 6 characters of {"k": ) per level.
        const size_t perLevel = c.open == '[' ? 1 : 6;
        const std::string column = std::to_string(7 + (kLimit - 1) * perLevel);
        EXPECT_NE(loaded.Message().find("deep.json: refused at line 1, column " + column + ": "), std::string::npos)
            << loaded;
        EXPECT_NE(loaded.Message().find("nested deeper than 64 levels"), std::string::npos) << loaded;
        ExpectKept(document);
    }

    // Across lines, the place is the line and column of the bracket.
    BatchSaveDocument document;
    std::string text = "{\n \"a\":\n";
    for (size_t i = 0; i < kLimit; ++i) text += "  [\n";
    HostResult loaded = document.LoadText(text + "1", "lines.json");
    EXPECT_NE(loaded.Message().find("refused at line " + std::to_string(2 + kLimit) + ", column 3"), std::string::npos)
        << loaded;
}

// A key twice in one object is refused at its second appearance, also when
// one of the two is written with escapes; the same key in different objects
// is fine.
TEST(BatchSaveDocumentLimits, DuplicateKeysAreRefused) {
    static const struct {
        const char* text;
        const char* messagePart;  // null: accepted
    } cases[] = {
        {R"({"Select":"Valid","Select":"Invalid"})", "refused at line 1, column 19: the key \"Select\" appears twice"},
        {"{\"Setting\": {\"Buzzer\": {\n  \"Select\": \"Valid\",\n  \"Select\": \"Invalid\"}}}",
         "refused at line 3, column 3: the key \"Select\" appears twice"},
        {R"({"Select":"Valid","\u0053elect":"Invalid"})", "the key \"Select\" appears twice"},
        {R"({"a":{"x":"1"},"b":{"x":"2"},"c":[{"x":"3"},{"x":"4"}]})", nullptr},
        {R"({"a":{"x":"1"},"a":{"y":"2"}})", "the key \"a\" appears twice"},
        {R"({"s":"a\"b","x":"1","x":"2"})", "column 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BatchSaveDocument document;
        Prepare(document);
        HostResult loaded = document.LoadText(c.text, "dup.json");
        if (c.messagePart == nullptr) {
            EXPECT_TRUE(loaded) << loaded;
            continue;
        }
        EXPECT_EQ(loaded.Error(), E::kMalformed);
        EXPECT_NE(loaded.Message().find(c.messagePart), std::string::npos) << loaded;
        ExpectKept(document);
    }
}

// An object holds at most kMaxMembers members, read or added; reading one at
// the limit stays quick.
TEST(BatchSaveDocumentLimits, MembersOfOneObjectAreBounded) {
    constexpr size_t kLimit = BatchSaveDocument::kMaxMembers;
    auto object = [](size_t members) {
        std::string text = "{";
        for (size_t i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
        return text + "}";
    };
    BatchSaveDocument document;
    const auto start = std::chrono::steady_clock::now();
    HostResult loaded = document.LoadText(object(kLimit), "wide.json");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(loaded) << loaded;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(document.Add("one-more", "x").Error(), E::kBadArgument);
    EXPECT_FALSE(document.Contains("one-more"));

    BatchSaveDocument refusing;
    Prepare(refusing);
    loaded = refusing.LoadText(object(kLimit + 1), "wider.json");
    EXPECT_EQ(loaded.Error(), E::kMalformed);
    EXPECT_NE(loaded.Message().find("an object with more than " + std::to_string(kLimit) + " members"),
              std::string::npos)
        << loaded;
    ExpectKept(refusing);
}

// A key path has at most kMaxDepth segments, so that what Add builds can be
// saved and read back.
TEST(BatchSaveDocumentLimits, KeyPathsAreNoDeeperThanAFile) {
    auto path = [](size_t segments) {
        std::string key = "s";
        for (size_t i = 1; i < segments; ++i) key += "/s";
        return key;
    };
    testsupport::TempFolder folder{"batchsave-limits"};
    const std::string file = folder.File("deep.json").string();
    BatchSaveDocument written;
    ASSERT_TRUE(written.Add(path(BatchSaveDocument::kMaxDepth), "v"));
    ASSERT_TRUE(written.SaveFile(file));
    BatchSaveDocument read;
    HostResult loaded = read.LoadFile(file);
    ASSERT_TRUE(loaded) << loaded;
    std::string value;
    EXPECT_TRUE(read.Get(path(BatchSaveDocument::kMaxDepth), value));
    EXPECT_EQ(value, "v");

    for (size_t segments : {size_t{BatchSaveDocument::kMaxDepth + 1}, size_t{50000}}) {
        BatchSaveDocument document;
        EXPECT_EQ(document.Add(path(segments), "v").Error(), E::kBadArgument) << segments;
        EXPECT_EQ(document.Set(path(segments), "v").Error(), E::kBadArgument) << segments;
        EXPECT_EQ(document.Get(path(segments), value).Error(), E::kBadArgument) << segments;
        EXPECT_EQ(document.ToText(), "{}\n");
    }
}

// A document whose text would be larger than a load reads is not written,
// and the file keeps what it held; one byte less is written and read back,
// one byte more is refused by the reader too. The bound is one for both ways
// (a document's own): the host's is kMaxDocumentBytes, and this test takes a
// small one so that it costs kilobytes, not the 64 MiB of the host's, under
// every sanitizer.
TEST(BatchSaveDocumentLimits, NothingLargerThanTheReaderTakesIsWritten) {
    EXPECT_EQ(BatchSaveDocument().MaxDocumentBytes(), BatchSaveDocument::kMaxDocumentBytes);
    constexpr size_t kLimit = 64 * 1024;
    testsupport::TempFolder folder{"batchsave-limits"};
    const fs::path file = folder.File("big.json");
    BatchSaveDocument small(kLimit);
    ASSERT_TRUE(small.Add("Setting/Buzzer/Select", "Valid"));
    ASSERT_TRUE(small.SaveFile(file.string()));
    const std::string before = ReadFile(file);

    BatchSaveDocument big(kLimit);
    ASSERT_TRUE(big.Add("Setting/Buzzer/Select", "Valid"));
    ASSERT_TRUE(big.Add("Setting/Buzzer/Filler", std::string(kLimit, 'x')));
    HostResult saved = big.SaveFile(file.string());
    EXPECT_EQ(saved.Error(), E::kUnwritable);
    EXPECT_NE(saved.Message().find("larger than " + std::to_string(kLimit) + " bytes"), std::string::npos) << saved;
    EXPECT_EQ(ReadFile(file), before);

    // Just below the limit it is written, and reads back.
    BatchSaveDocument fits(kLimit);
    const size_t overhead = std::string("{\n  \"f\": \"\"\n}\n").size();
    ASSERT_TRUE(fits.Add("f", std::string(kLimit - overhead, 'x')));
    saved = fits.SaveFile(file.string());
    ASSERT_TRUE(saved) << saved;
    EXPECT_EQ(fs::file_size(file), kLimit);
    BatchSaveDocument read(kLimit);
    HostResult loaded = read.LoadFile(file.string());
    EXPECT_TRUE(loaded) << loaded;

    // A file one byte longer than the bound is not read.
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << ' ';
    }
    BatchSaveDocument tooLong(kLimit);
    EXPECT_FALSE(tooLong.LoadFile(file.string()));
}

// A document holds at most kMaxValues values in all (objects and arrays
// count), and an array at most kMaxMembers elements, read or added; the
// refusal names the first value too many.
TEST(BatchSaveDocumentLimits, ValuesOfADocumentAreBounded) {
    constexpr size_t kLimit = BatchSaveDocument::kMaxValues;
    constexpr size_t kMembers = BatchSaveDocument::kMaxMembers;
    // Arrays of kMembers elements, as many as fit: {"a": [[e,...],[e,...],...]}.
    auto arrays = [](size_t values, const std::string& element) {
        std::string text = "{\"a\": [";
        size_t made = 2;  // the top-level object and the outer array
        bool firstArray = true;
        while (made < values) {
            text += firstArray ? "[" : ",[";
            firstArray = false;
            ++made;
            for (size_t i = 0; i < kMembers && made < values; ++i, ++made) text += (i ? "," : "") + element;
            text += "]";
        }
        return text + "]}";
    };
    BatchSaveDocument full;
    HostResult loaded = full.LoadText(arrays(kLimit, "0"), "full.json");
    ASSERT_TRUE(loaded) << loaded;
    EXPECT_EQ(full.Add("b", "x").Error(), E::kBadArgument);
    EXPECT_FALSE(full.Contains("b"));

    for (const std::string element : {"0", "true", "\"s\"", "{}", "[]"}) {
        SCOPED_TRACE(element);
        BatchSaveDocument document;
        Prepare(document);
        const std::string text = arrays(kLimit + 1, element);
        loaded = document.LoadText(text, "many.json");
        EXPECT_EQ(loaded.Error(), E::kMalformed);
        // The last value of the text is the one too many.
        const size_t column = text.rfind(element) + 1;
        EXPECT_NE(loaded.Message().find("many.json: refused at line 1, column " + std::to_string(column) +
                                        ": more than " + std::to_string(kLimit) + " values in one document"),
                  std::string::npos)
            << loaded.Message().substr(0, 200);
        ExpectKept(document);
    }

    // One array, one element too many.
    std::string wide = "{\"a\": [";
    for (size_t i = 0; i <= kMembers; ++i) wide += i ? ",1" : "1";
    wide += "]}";
    BatchSaveDocument document;
    loaded = document.LoadText(wide, "wide.json");
    EXPECT_NE(loaded.Message().find("refused at line 1, column " + std::to_string(wide.size() - 2) +
                                    ": an array with more than " + std::to_string(kMembers) + " elements"),
              std::string::npos)
        << loaded;
}

// A number beyond a double's range is refused at its place (its last
// character) like any other text that is not JSON, in the document's words
// rather than the library's.
TEST(BatchSaveDocumentLimits, ANumberTooLargeIsRefusedWhereItStands) {
    static const struct {
        const char* text;
        const char* messagePart;
    } cases[] = {
        {R"({"a":7E50103})", "dup.json: not valid JSON at line 1, column 12: number overflow parsing '7E50103'"},
        {"{\"Setting\": {\n  \"Buzzer\": [1, -1e999]}}", "not valid JSON at line 2, column 22: number overflow"},
        {R"({"s":"1e999","n":1e999})", "line 1, column 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BatchSaveDocument document;
        Prepare(document);
        HostResult loaded = document.LoadText(c.text, "dup.json");
        EXPECT_EQ(loaded.Error(), E::kMalformed);
        EXPECT_NE(loaded.Message().find(c.messagePart), std::string::npos) << loaded;
        EXPECT_EQ(loaded.Message().find("json.exception"), std::string::npos) << loaded;
        ExpectKept(document);
    }
}

// A file that is there is replaced only when it is a document a load would
// take: the check before a save agrees with the load at every limit, and a
// refusal gives the load's reason and leaves the file as it was.
TEST(BatchSaveDocumentLimits, ASaveReplacesOnlyWhatALoadTakes) {
    constexpr size_t kMembers = BatchSaveDocument::kMaxMembers;
    constexpr size_t kDepth = BatchSaveDocument::kMaxDepth;
    auto object = [](size_t members) {
        std::string text = "{";
        for (size_t i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
        return text + "}";
    };
    auto array = [](size_t elements, const std::string& element) {
        std::string text = "{\"a\": [";
        for (size_t i = 0; i < elements; ++i) text += (i ? "," : "") + element;
        return text + "]}";
    };
    // Arrays of kMembers elements holding `values` values in all.
    auto values = [](size_t count) {
        std::string text = "{\"a\": [";
        size_t made = 2;
        for (bool first = true; made < count; first = false) {
            text += first ? "[" : ",[";
            ++made;
            for (size_t i = 0; i < kMembers && made < count; ++i, ++made) text += i ? ",0" : "0";
            text += "]";
        }
        return text + "]}";
    };
    const std::string texts[] = {
        "{}",
        " {\"Setting\": {\"Buzzer\": {\"Select\": \"Valid\"}}}\n",
        Nested(kDepth - 1, '['),
        Nested(kDepth, '['),
        Nested(kDepth - 1, '{'),
        Nested(kDepth, '{'),
        object(kMembers),
        object(kMembers + 1),
        array(kMembers, "1"),
        array(kMembers + 1, "1"),
        array(kMembers, "[]"),
        array(kMembers + 1, "{}"),
        values(BatchSaveDocument::kMaxValues),
        values(BatchSaveDocument::kMaxValues + 1),
        R"({"a":{"x":"1"},"b":{"x":"2"}})",
        R"({"a":{"x":"1","x":"2"}})",
        R"({"Select":"Valid","\u0053elect":"Invalid"})",
        R"({"n":1e308,"m":-1e-400})",
        R"({"n":1e999})",
        "[1, 2]",
        "\"text\"",
        "17",
        "null",
        "{} {}",
        "{\"a\": 1,}",
        "{\"a\": \"\xC3\"}",
        "",
        "   ",
    };
    testsupport::TempFolder folder{"batchsave-limits"};
    const std::string file = folder.File("target.json").string();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
        }
        BatchSaveDocument reader;
        const HostResult loaded = reader.LoadFile(file);
        BatchSaveDocument writer;
        ASSERT_TRUE(writer.Add("Setting/Buzzer/Select", "Invalid"));
        const HostResult saved = writer.SaveFile(file);
        if (loaded) {
            EXPECT_TRUE(saved) << saved;
            EXPECT_EQ(ReadFile(file), writer.ToText());
        } else {
            EXPECT_EQ(saved.Error(), E::kTargetRefused) << saved;
            EXPECT_EQ(saved.Message(), "not replaced: " + loaded.Message());
            EXPECT_EQ(ReadFile(file), text);
        }
    }
}

// The file a document was loaded from is replaced without being read again
// only while it is as it was: changed since (other bytes of the same size,
// even with the modification time put back), it is checked again.
TEST(BatchSaveDocumentLimits, ALoadedFileChangedSinceIsCheckedAgain) {
    testsupport::TempFolder folder{"batchsave-limits"};
    const std::string file = folder.File("bound.json").string();
    const std::string good = R"({"Setting": {"Buzzer": {"Select": "Valid"}}})";
    const std::string bad = R"({"Setting": {"Buzzer": {"Select": "Valid",}}})";
    ASSERT_EQ(good.size() + 1, bad.size());
    const std::string badSameSize = bad.substr(0, good.size() - 1) + "}";
    ASSERT_EQ(badSameSize.size(), good.size());
    for (bool keepTime : {false, true}) {
        SCOPED_TRACE(keepTime ? "modification time put back" : "modification time new");
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << good;
        }
        BatchSaveDocument document;
        ASSERT_TRUE(document.LoadFile(file));
        ASSERT_TRUE(document.Set("Setting/Buzzer/Select", "Invalid"));
        const auto written = fs::last_write_time(file);
        {
            std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
            out << badSameSize;
        }
        if (keepTime) fs::last_write_time(file, written);
        const HostResult saved = document.SaveFile(file);
        EXPECT_EQ(saved.Error(), E::kTargetRefused) << saved;
        EXPECT_EQ(ReadFile(file), badSameSize);
    }
    // Unchanged, it is replaced; and what was written is the new document.
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << good;
    }
    BatchSaveDocument document;
    ASSERT_TRUE(document.LoadFile(file));
    ASSERT_TRUE(document.Set("Setting/Buzzer/Select", "Invalid"));
    ASSERT_TRUE(document.SaveFile(file));
    EXPECT_EQ(ReadFile(file), document.ToText());
}
