// The reference host's batch-save document, accessor, store and manager, on
// their own: key paths over nested JSON objects, the GetValue size protocol,
// SetValue/AddValue, the modes, and atomic, refusing file saves.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/hostkit/BatchSaveDocument.h"
#include "host/hostkit/BatchSaveJsonData.h"
#include "host/hostkit/BatchSaveJsonMgr.h"
#include "host/hostkit/BatchSaveJsonStore.h"
#include "host/hostkit/BatchSaveResult.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
namespace R = BatchSaveResult;
using E = HostError;

namespace {

// Binary mode keeps the bytes as they are on disk, so the result can be compared with ToText() or
// with the text given to WriteFile. A file that cannot be opened gives an empty string, which
// fails those comparisons because none of the expected texts is empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a loop may write shorter text over longer text at the same path. The
// stream closes when it goes out of scope, so the bytes are in the file before the caller loads
// it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Holds one member of each JSON kind that Get tells apart. "Empty" is text of length zero and must
// read successfully, unlike the null in "Nothing". Two tests depend on these exact names and
// kinds.
const char* kSample = R"({
  "Setting": {
    "Buzzer": {
      "Select": "Valid",
      "ErrorCount": 7,
      "Flag": true,
      "Nothing": null,
      "List": ["a"],
      "Empty": ""
    },
    "Leaf": "text"
  }
})";

// Reads a key through an accessor with the plug-in's two-step protocol.
int32_t ReadThrough(BatchSaveData& data, const std::string& key, std::string& value) {
    uint32_t required = 0;
    // A null buffer of capacity 0 turns the call into a size query; for a key that holds text the
    // expected answer is "buffer too small" together with the size.
    int32_t result = data.GetValue(key.data(), static_cast<uint32_t>(key.size()), nullptr, 0, &required);
    // Any other answer ends the read here, so a missing key returns its own code and the caller's
    // value keeps its former contents.
    if (result != kBatchSaveBufferTooSmall) return result;
    // The filler is not zero, so a read that forgot its closing zero byte would leave 0x7f
    // characters in the value instead of passing unnoticed.
    std::string buffer(required, '\x7f');
    result = data.GetValue(key.data(), static_cast<uint32_t>(key.size()), buffer.data(), required, &required);
    // The required size counts the closing zero byte, so the text is taken up to the first zero.
    // For "Valid" the buffer has 6 bytes and the value gets 5 characters.
    if (result == kBatchSaveOk) value.assign(buffer.c_str());
    return result;
}

}  // namespace

// Reading key paths: only text values are answered; everything else has its own code.
TEST(BatchSaveDocument, GetFollowsKeyPathsAndReportsNonText) {
    BatchSaveDocument document;
    HostResult loaded = document.LoadText(kSample);
    ASSERT_TRUE(loaded) << loaded;
    // A missing member of an object is kNotFound, but a step below a text value is kPathBlocked.
    // Names are case-sensitive. An empty segment at the start, middle or end of the path is a bad
    // argument, and so is a byte that cannot occur in UTF-8.
    static const struct {
        const char* key;
        HostError result;
        const char* value;
        const char* messagePart;
    } cases[] = {
        {"Setting/Buzzer/Select", E::kNone, "Valid", nullptr},
        {"Setting/Buzzer/Empty", E::kNone, "", nullptr},
        {"Setting/Leaf", E::kNone, "text", nullptr},
        {"Setting/Buzzer/ErrorCount", E::kNotText, "", "holds number"},
        {"Setting/Buzzer/Flag", E::kNotText, "", "holds boolean"},
        {"Setting/Buzzer/Nothing", E::kNotText, "", "holds null"},
        {"Setting/Buzzer/List", E::kNotText, "", "holds array"},
        {"Setting/Buzzer", E::kNotText, "", "holds object"},
        {"Setting/Buzzer/Missing", E::kNotFound, "", "no such key"},
        {"Setting/Leaf/Deeper", E::kPathBlocked, "", "not an object"},
        {"Other/Buzzer/Select", E::kNotFound, "", "no such key"},
        {"setting/buzzer/select", E::kNotFound, "", "no such key"},
        {"", E::kBadArgument, "", "not a valid key path"},
        {"/Setting/Leaf", E::kBadArgument, "", "not a valid key path"},
        {"Setting/Leaf/", E::kBadArgument, "", "not a valid key path"},
        {"Setting//Leaf", E::kBadArgument, "", "not a valid key path"},
        {"Setting/\xff", E::kBadArgument, "", "not a valid key path"},
    };
    for (const auto& c : cases) {
        // Starting from text that no row expects shows that Get also writes the value when it
        // fails: each failing row expects it to be empty, not "stale".
        std::string value = "stale";
        HostResult got = document.Get(c.key, value);
        EXPECT_EQ(got.Error(), c.result) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
        if (c.messagePart != nullptr) {
            EXPECT_NE(got.Message().find(c.messagePart), std::string::npos) << c.key << ": " << got;
        }
    }
}

// Set changes only existing text; Add creates keys and the objects above them.
TEST(BatchSaveDocument, SetRefusesWhatIsNotThereAndAddCreatesIt) {
    BatchSaveDocument document;
    std::string value;
    EXPECT_EQ(document.Set("Setting/Buzzer/Select", "Valid").Error(), E::kNotFound);
    EXPECT_FALSE(document.Contains("Setting")) << "a refused Set must not create objects";
    HostResult added = document.Add("Setting/Buzzer/Select", "Valid");
    EXPECT_TRUE(added) << added;
    EXPECT_TRUE(document.Get("Setting/Buzzer/Select", value));
    EXPECT_EQ(value, "Valid");
    // Add only creates. Once the key exists it is refused even though the old value is text, and a
    // change has to go through Set, as in the next step.
    EXPECT_EQ(document.Add("Setting/Buzzer/Select", "Invalid").Error(), E::kKeyExists);
    EXPECT_TRUE(document.Set("Setting/Buzzer/Select", "InternalBuzzer"));
    EXPECT_TRUE(document.Get("Setting/Buzzer/Select", value));
    EXPECT_EQ(value, "InternalBuzzer");
    EXPECT_TRUE(document.Add("Setting/Buzzer/Count", ""));
    EXPECT_TRUE(document.Get("Setting/Buzzer/Count", value));
    // The variable still held "InternalBuzzer" from the read before, so an empty result proves
    // that Get delivered the empty text and did not just leave the variable alone.
    EXPECT_EQ(value, "");
}

// Writes never replace a value that is not text, nor build through one.
TEST(BatchSaveDocument, WritesLeaveNonTextAlone) {
    BatchSaveDocument document;
    ASSERT_TRUE(document.LoadText(kSample));
    // The whole text is kept so that the comparison after the loop catches side effects as well as
    // changed values, such as an object created on the way to a path that is then refused.
    const std::string before = document.ToText();
    // The same number gives different codes: Set finds the member and objects to its kind
    // (kNotText), while Add only sees that the name is taken (kKeyExists). The last three rows
    // have valid paths and fail because the value is not valid UTF-8.
    static const struct {
        bool add;
        const char* key;
        const char* value;
        HostError result;
    } cases[] = {
        {false, "Setting/Buzzer/ErrorCount", "OnlyOnce", E::kNotText},
        {false, "Setting/Buzzer", "x", E::kNotText},
        {true, "Setting/Buzzer/ErrorCount", "OnlyOnce", E::kKeyExists},
        {true, "Setting/Leaf/Deeper", "x", E::kPathBlocked},
        {true, "Setting/Buzzer/List/x", "x", E::kPathBlocked},
        {true, "Setting//x", "x", E::kBadArgument},
        {true, "Setting/New", "\xc0\xaf", E::kBadArgument},        // overlong '/'
        {false, "Setting/Leaf", "\xed\xa0\x80", E::kBadArgument},  // a surrogate
        {true, "Setting/New", "\xe2\x82", E::kBadArgument},        // cut short
    };
    for (const auto& c : cases) {
        const HostResult result = c.add ? document.Add(c.key, c.value) : document.Set(c.key, c.value);
        EXPECT_EQ(result.Error(), c.result) << c.key;
        EXPECT_FALSE(result.Message().empty());
    }
    EXPECT_EQ(document.ToText(), before);
}

// Members keep the order they were added in, so an exported file reads in key order.
TEST(BatchSaveDocument, KeepsInsertionOrder) {
    BatchSaveDocument document;
    // The keys are deliberately not in alphabetical order: a sorted container would put
    // AutoCutPattern first and fail the comparisons below.
    for (const char* key : {"Setting/Buzzer/Select", "Setting/Buzzer/ErrorCount", "Setting/Buzzer/AutoCutPattern"})
        ASSERT_TRUE(document.Add(key, "v"));
    const std::string text = document.ToText();
    const size_t select = text.find("Select");
    const size_t error = text.find("ErrorCount");
    const size_t pattern = text.find("AutoCutPattern");
    // Checking only the last position is enough. npos is the largest size_t, so once pattern is a
    // real position and select < error < pattern holds, the other two were found as well.
    ASSERT_NE(pattern, std::string::npos);
    EXPECT_LT(select, error);
    EXPECT_LT(error, pattern);
}

// The text is refused, with its place, unless it is one JSON object; the document stays.
TEST(BatchSaveDocument, MalformedTextIsRefusedWithItsPlace) {
    // The place is where parsing stopped. In the first row the third line is two spaces, "c" in
    // quotes, a colon, a space and then the brace, which is column 8. The array and the lone
    // string are valid JSON and are refused only because the top level must be an object.
    static const struct {
        const char* text;
        const char* messagePart;
    } cases[] = {
        {"{\n  \"a\": \"b\",\n  \"c\": }\n", "line 3, column 8"},
        {"{\"a\": \"b\"", "line 1"},
        {"[\"a\"]", "top level is array"},
        {"\"text\"", "top level is string"},
        {"", "line 1, column 1"},
        {"{\"a\": \"\xff\"}", "line 1"},
        {"{\"a\": \"b\"} trailing", "expected end of input"},
    };
    for (const auto& c : cases) {
        BatchSaveDocument document;
        ASSERT_TRUE(document.Add("Keep/Me", "yes"));
        // The second argument is only a label for the message; the text comes from memory and no
        // file of that name is needed.
        HostResult loaded = document.LoadText(c.text, "sample.json");
        EXPECT_EQ(loaded.Error(), E::kMalformed) << c.text;
        EXPECT_NE(loaded.Message().find("sample.json"), std::string::npos) << loaded;
        EXPECT_NE(loaded.Message().find(c.messagePart), std::string::npos) << loaded;
        std::string value;
        EXPECT_TRUE(document.Get("Keep/Me", value)) << "a refused load must not change the document";
    }
}

// The GetValue protocol: a size query, then a read into a buffer of that size.
TEST(BatchSaveJsonData, GetValueAnswersTheSizeWithTheZeroByte) {
    BatchSaveJsonStore store;
    ASSERT_TRUE(store.Document().Add("Setting/Buzzer/Select", "Valid"));
    BatchSaveData* data = nullptr;
    ASSERT_EQ(store.OpenData(0, &data), R::kOk);
    ASSERT_NE(data, nullptr);
    const std::string key = "Setting/Buzzer/Select";
    const auto keyLength = static_cast<uint32_t>(key.size());

    uint32_t required = 0;
    EXPECT_EQ(data->GetValue(key.data(), keyLength, nullptr, 0, &required), R::kBufferTooSmall);
    // Five letters of "Valid" and the closing zero byte.
    EXPECT_EQ(required, 6u);

    // One byte less than needed: the letters would fit but the zero byte would not. The call must
    // refuse this and not cut the text short.
    char small[5];
    std::memset(small, 'x', sizeof small);
    // Reset so that the 6 checked below can only come from this call, not from the size query
    // before it.
    required = 0;
    EXPECT_EQ(data->GetValue(key.data(), keyLength, small, sizeof small, &required), R::kBufferTooSmall);
    EXPECT_EQ(required, 6u);
    // Built with an explicit length because the array has no closing zero byte.
    EXPECT_EQ(std::string(small, sizeof small), "xxxxx") << "a too small buffer stays untouched";

    char exact[6];
    EXPECT_EQ(data->GetValue(key.data(), keyLength, exact, sizeof exact, &required), R::kOk);
    EXPECT_STREQ(exact, "Valid");

    char large[32];
    // The size pointer may be null when the buffer is large enough.
    EXPECT_EQ(data->GetValue(key.data(), keyLength, large, sizeof large, nullptr), R::kOk);
    EXPECT_STREQ(large, "Valid");

    // The key is passed by length: the bytes after it do not count.
    const std::string longer = key + "Extra";
    // Only the first 21 bytes of the longer string are the key. Reading on to its end would look
    // for "SelectExtra" and answer kNoSuchKey.
    EXPECT_EQ(data->GetValue(longer.data(), keyLength, exact, sizeof exact, &required), R::kOk);

    // An arbitrary mark that no size answer here would give, so an unwanted write to it shows.
    required = 77;
    EXPECT_EQ(data->GetValue("Setting/Buzzer/Gone", 19, nullptr, 0, &required), R::kNoSuchKey);
    EXPECT_EQ(required, 77u) << "a failure leaves the size alone";
    // A null key is refused both with a length and without one; the second case is simply the
    // empty path, which is invalid in the document too.
    EXPECT_EQ(data->GetValue(nullptr, 4, nullptr, 0, &required), R::kBadArgument);
    EXPECT_EQ(data->GetValue(nullptr, 0, nullptr, 0, &required), R::kBadArgument) << "the empty key path";
}

// Only an accessor opened for writing writes; SetValue refuses a new key, AddValue creates it.
TEST(BatchSaveJsonData, WritesNeedModeOneAndAddCreates) {
    BatchSaveJsonStore store;
    BatchSaveData* reader = nullptr;
    BatchSaveData* writer = nullptr;
    ASSERT_EQ(store.OpenData(0, &reader), R::kOk);
    ASSERT_EQ(store.OpenData(1, &writer), R::kOk);
    // The mode belongs to the accessor, so the two must be separate objects; both still work on
    // the same document of the store.
    EXPECT_NE(reader, writer);
    const std::string key = "Setting/Buzzer/AutoCutCount";
    const auto keyLength = static_cast<uint32_t>(key.size());

    // Values are passed by length without a closing zero byte; "OnlyOnce" and "NotSound" both have
    // 8 letters.
    EXPECT_EQ(reader->AddValue(key.data(), keyLength, "OnlyOnce", 8), R::kReadOnly);
    EXPECT_EQ(reader->SetValue(key.data(), keyLength, "OnlyOnce", 8), R::kReadOnly);
    EXPECT_FALSE(store.Document().Contains(key));

    EXPECT_EQ(writer->SetValue(key.data(), keyLength, "OnlyOnce", 8), R::kNoSuchKey);
    EXPECT_EQ(writer->AddValue(key.data(), keyLength, "OnlyOnce", 8), R::kOk);
    EXPECT_EQ(writer->SetValue(key.data(), keyLength, "NotSound", 8), R::kOk);
    std::string value;
    // The reader was opened before the key existed, so this shows that accessors look at the live
    // document and not at a copy taken when they were opened.
    EXPECT_EQ(ReadThrough(*reader, key, value), R::kOk);
    EXPECT_EQ(value, "NotSound");

    // Empty text may come as a null pointer with length 0, but not with a length.
    EXPECT_EQ(writer->SetValue(key.data(), keyLength, nullptr, 0), R::kOk);
    // An accessor opened for writing can read as well.
    EXPECT_EQ(ReadThrough(*writer, key, value), R::kOk);
    EXPECT_EQ(value, "");
    EXPECT_EQ(writer->SetValue(key.data(), keyLength, nullptr, 3), R::kBadArgument);
}

// OpenData lends the same two accessors every time and refuses other modes.
TEST(BatchSaveJsonStore, OpenDataModes) {
    BatchSaveJsonStore store;
    BatchSaveData* first = nullptr;
    BatchSaveData* again = nullptr;
    ASSERT_EQ(store.OpenData(1, &first), R::kOk);
    ASSERT_EQ(store.OpenData(1, &again), R::kOk);
    EXPECT_EQ(first, again);
    // Starts as a valid pointer so that the null check after the refused call proves that OpenData
    // clears its output on a bad mode.
    BatchSaveData* data = first;
    EXPECT_EQ(store.OpenData(2, &data), R::kBadMode);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(store.OpenData(-1, &data), R::kBadMode);
    EXPECT_EQ(store.OpenData(0, nullptr), R::kBadArgument);
    // Only successful opens count: the two with mode 1. The refused calls add nothing, not even
    // the one with the valid mode 0 and a null output, so ReadOpens stays 0.
    EXPECT_EQ(store.WriteOpens(), 2u);
    EXPECT_EQ(store.ReadOpens(), 0u);
}

// The manager lends its one store and counts the loans.
TEST(BatchSaveJsonMgr, LendsAndTakesBackTheStore) {
    BatchSaveJsonMgr manager;
    BatchSaveStore* store = nullptr;
    EXPECT_EQ(manager.ReleaseStore(1), R::kNotLent);
    ASSERT_EQ(manager.AcquireStore(1, &store), R::kOk);
    // Store() gives the concrete store while the manager lends the interface, so the address is
    // converted to the interface type before comparing.
    EXPECT_EQ(store, static_cast<BatchSaveStore*>(&manager.Store()));
    BatchSaveStore* second = nullptr;
    ASSERT_EQ(manager.AcquireStore(0, &second), R::kOk);
    EXPECT_EQ(second, store);
    EXPECT_EQ(manager.Outstanding(), 2u);
    EXPECT_EQ(manager.ReleaseStore(1), R::kOk);
    // Loans are tracked per mode. One loan is still out here, but it was taken with mode 0, so a
    // second release with mode 1 is refused.
    EXPECT_EQ(manager.ReleaseStore(1), R::kNotLent);
    EXPECT_EQ(manager.ReleaseStore(0), R::kOk);
    EXPECT_EQ(manager.Outstanding(), 0u);
    // The totals count successful calls only: of the four releases so far, the one before the
    // first loan and the repeated one with mode 1 were refused, which leaves 2.
    EXPECT_EQ(manager.Acquisitions(), 2u);
    EXPECT_EQ(manager.Releases(), 2u);
    BatchSaveStore* none = store;
    EXPECT_EQ(manager.AcquireStore(5, &none), R::kBadMode);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(manager.AcquireStore(1, nullptr), R::kBadArgument);
    EXPECT_EQ(manager.ReleaseStore(7), R::kBadMode);
}

// The test framework builds a new fixture for every test, so each starts with its own folder
// object and its own directory path.
class BatchSaveFiles : public ::testing::Test {
protected:
    // Every entry of the directory except the one named.
    std::vector<std::string> Others(const std::string& keep) const {
        std::vector<std::string> names;
        // Looks at the directory itself, not at its subfolders. A save works through a temporary
        // file beside or near the target, and any left in this directory would be listed here.
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Must stay declared before directory, which is initialised from it; members are built in
    // declaration order.
    testsupport::TempFolder folder{"batchsave"};
    const fs::path directory = folder.Path();
};

// Save then load gives the same document; nothing but the file is left behind.
TEST_F(BatchSaveFiles, RoundTripThroughAFile) {
    const fs::path path = directory / "settings.json";
    BatchSaveDocument written;
    ASSERT_TRUE(written.Add("Setting/Buzzer/Select", "InternalBuzzer"));
    ASSERT_TRUE(written.Add("Setting/Buzzer/ErrorCount", "ContinueSounds"));
    HostResult saved = written.SaveFile(path.string());
    ASSERT_TRUE(saved) << saved;
    EXPECT_TRUE(Others("settings.json").empty());

    BatchSaveDocument read;
    HostResult loaded = read.LoadFile(path.string());
    ASSERT_TRUE(loaded) << loaded;
    // Comparing the complete text checks the order of the members along with their values.
    EXPECT_EQ(read.ToText(), written.ToText());
    std::string value;
    EXPECT_TRUE(read.Get("Setting/Buzzer/ErrorCount", value));
    EXPECT_EQ(value, "ContinueSounds");

    // A valid document is replaced in place, and keeps its file mode.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(written.Set("Setting/Buzzer/Select", "Valid"));
    saved = written.SaveFile(path.string());
    ASSERT_TRUE(saved) << saved;
    EXPECT_EQ(ReadFile(path), written.ToText());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(Others("settings.json").empty());
}

// A file that is malformed or cannot be read is refused on load and never overwritten.
TEST_F(BatchSaveFiles, MalformedFileIsRefusedAndNeverOverwritten) {
    // A comma before a closing brace, plain words, an array at the top level and text that breaks
    // off. The array is valid JSON but still counts as malformed, because a document must be an
    // object.
    static const char* const contents[] = {
        "{\"Setting\": {\"Buzzer\": {\"Select\": \"Valid\",}}}",
        "not json at all",
        "[1, 2, 3]",
        "{\"Setting\": ",
    };
    for (const char* content : contents) {
        const fs::path path = directory / "broken.json";
        WriteFile(path, content);
        BatchSaveDocument document;
        ASSERT_TRUE(document.Add("Setting/Buzzer/Select", "Invalid"));
        HostResult loaded = document.LoadFile(path.string());
        EXPECT_EQ(loaded.Error(), E::kMalformed) << content;
        EXPECT_NE(loaded.Message().find(path.string()), std::string::npos) << loaded;
        std::string value;
        EXPECT_TRUE(document.Get("Setting/Buzzer/Select", value));
        EXPECT_EQ(value, "Invalid");

        // The document in memory is valid, so it is the target that causes the refusal, which is
        // why the code is kTargetRefused and not kUnwritable.
        HostResult saved = document.SaveFile(path.string());
        EXPECT_EQ(saved.Error(), E::kTargetRefused) << content;
        EXPECT_NE(saved.Message().find("not replaced"), std::string::npos) << saved;
        EXPECT_EQ(ReadFile(path), content);
        EXPECT_TRUE(Others("broken.json").empty()) << "no temporary file is left";
    }
}

// Files that cannot be read or written give their own results with the reason.
TEST_F(BatchSaveFiles, UnreadableAndUnwritablePlaces) {
    BatchSaveDocument document;
    ASSERT_TRUE(document.Add("A/B", "c"));

    const fs::path missing = directory / "missing.json";
    HostResult result = document.LoadFile(missing.string());
    EXPECT_EQ(result.Error(), E::kUnreadable);
    EXPECT_NE(result.Message().find("missing.json"), std::string::npos);
    EXPECT_NE(result.Message().find("No such file"), std::string::npos) << result;

    // A directory exists but cannot be loaded, so it shares the code of a missing file and only
    // the message tells the two apart.
    result = document.LoadFile(directory.string());
    EXPECT_EQ(result.Error(), E::kUnreadable);
    EXPECT_NE(result.Message().find("not a regular file"), std::string::npos) << result;

    // A directory in the target's place is not replaced.
    const fs::path folder = directory / "folder.json";
    fs::create_directory(folder);
    EXPECT_EQ(document.SaveFile(folder.string()).Error(), E::kTargetRefused);
    EXPECT_TRUE(fs::is_directory(folder));

    // Saving does not create missing parent folders; it fails at the first step, making the
    // temporary file.
    const fs::path nowhere = directory / "no-such-dir" / "out.json";
    result = document.SaveFile(nowhere.string());
    EXPECT_EQ(result.Error(), E::kUnwritable);
    EXPECT_NE(result.Message().find("temporary file"), std::string::npos) << result;

    std::string value;
    EXPECT_TRUE(document.Get("A/B", value));
    EXPECT_EQ(value, "c");
}

// The journal of the plug-in's calls: per key, in the order of first use, the
// first failure since the key's last success, and the text a read gave.
TEST(BatchSaveJsonStore, JournalKeepsEachKeysFirstFailureSinceItsLastSuccess) {
    BatchSaveJsonStore store;
    ASSERT_TRUE(store.Document().LoadText(R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": 3}}})"));
    BatchSaveData* writer = nullptr;
    ASSERT_EQ(store.OpenData(1, &writer), R::kOk);
    store.BeginJournal();
    // Tries Set first and falls back to Add on any failure, returning the code of the last call
    // made. For a number that is Add's kKeyExists, although Set failed with kNotText, so the
    // caller's code and the journal's failure can differ.
    auto set = [&](const std::string& key, const std::string& value) {
        int32_t result = writer->SetValue(key.data(), static_cast<uint32_t>(key.size()), value.data(),
                                          static_cast<uint32_t>(value.size()));
        if (result != R::kOk)
            result = writer->AddValue(key.data(), static_cast<uint32_t>(key.size()), value.data(),
                                      static_cast<uint32_t>(value.size()));
        return result;
    };
    EXPECT_EQ(set("Setting/Buzzer/Select", "Invalid"), R::kOk);              // set
    EXPECT_EQ(set("Setting/Buzzer/AutoCutCount", "OnlyOnce"), R::kOk);       // not there: Set fails, Add works
    EXPECT_EQ(set("Setting/Buzzer/ErrorCount", "OnlyOnce"), R::kKeyExists);  // a number: both fail
    std::string value;
    EXPECT_EQ(ReadThrough(*writer, "Setting/Buzzer/Select", value), R::kOk);
    EXPECT_EQ(ReadThrough(*writer, "Setting/Buzzer/Gone", value), R::kNoSuchKey);

    const auto& journal = store.Journal();
    // Five keys are used in sequence but "Select" comes twice, once written and once read, and
    // both uses share one entry.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].keyPath, "Setting/Buzzer/Select");
    // The failure field is a result that tests true when no failure is held. The size query inside
    // ReadThrough answers "too small", yet the entry ends without a failure because the read that
    // follows succeeds.
    EXPECT_TRUE(journal[0].failure);
    EXPECT_TRUE(journal[0].read);
    EXPECT_EQ(journal[0].readValue, "Invalid");
    EXPECT_EQ(journal[1].keyPath, "Setting/Buzzer/AutoCutCount");
    // Set failed first because the key was missing; the success of Add then cleared that failure.
    EXPECT_TRUE(journal[1].failure) << journal[1].failure;
    EXPECT_FALSE(journal[1].read);
    EXPECT_EQ(journal[2].keyPath, "Setting/Buzzer/ErrorCount");
    EXPECT_EQ(journal[2].failure.Error(), E::kNotText) << "the first failure, not AddValue's";
    EXPECT_EQ(journal[3].failure.Error(), E::kNotFound);

    // Starting a journal again discards the entries of the one before.
    store.BeginJournal();
    EXPECT_TRUE(store.Journal().empty());
}
