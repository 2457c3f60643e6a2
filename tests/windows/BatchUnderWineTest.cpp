// Batch export and import through the exports, with the host's JSON
// batch-save manager: the page's settings go out as the eight setting keys,
// come back from an edited document into the data manager (reading the
// printer settings) and into the shown controls (reload), and an import
// followed by a commit stores what the document says.
#include "tests/windows/WineHost.h"

#include "host/hostkit/BatchSaveJsonMgr.h"

namespace windows_test {
namespace {

constexpr int32_t kExport = 32;
constexpr int32_t kImport = 48;
constexpr int32_t kReload = 49;
constexpr int32_t kCommit = 50;

class BatchUnderWine : public WineHostTest {
protected:
    void StartWithBatch(bool show = true) {
        HostOptions options;
        options.withBatchSave = true;
        Start(options, show);
    }
    BatchSaveDocument& Document() { return host->JsonBatchSave()->Document(); }
    std::string Value(const char* key) {
        std::string value;
        HostResult found = Document().Get(key, value);
        EXPECT_TRUE(found) << key << ": " << found;
        return value;
    }
    DWORD_PTR SelectedData(int id) const {
        const LRESULT index = SendMessageW(Control(id), CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? static_cast<DWORD_PTR>(-1)
                               : static_cast<DWORD_PTR>(SendMessageW(Control(id), CB_GETITEMDATA, index, 0));
    }
};

TEST_F(BatchUnderWine, ExportWritesTheEightKeys) {
    StartWithBatch();
    EditSettings();
    ASSERT_EQ(LeavePage(), 1);
    ASSERT_EQ(Exports().CallFunction(kExport, 0), 1);
    static const struct {
        const char* key;
        const char* value;
    } kExpected[] = {
        {"Setting/Buzzer/Select", "Valid"},
        {"Setting/Buzzer/ErrorCount", "OnlyOnce"},
        {"Setting/Buzzer/AutoCutPattern", "PatternC"},
        {"Setting/Buzzer/AutoCutCount", "OnlyOnce"},
        {"Setting/Buzzer/PulseCommand1Pattern", "PatternA"},
        {"Setting/Buzzer/PulseCommand1Count", "OnlyOnce"},
        {"Setting/Buzzer/PulseCommand2Pattern", "PatternB"},
        {"Setting/Buzzer/PulseCommand2Count", "NotSound"},
    };
    for (const auto& k : kExpected) EXPECT_EQ(Value(k.key), k.value) << k.key;
}

TEST_F(BatchUnderWine, ImportedDocumentReachesTheDataManagerAndTheControls) {
    StartWithBatch();
    HostResult loaded = Document().LoadText(R"({"Setting": {"Buzzer": {
        "Select": "Valid", "ErrorCount": "NotSound", "AutoCutPattern": "PatternE", "AutoCutCount": "OnlyOnce",
        "PulseCommand1Pattern": "PatternD", "PulseCommand1Count": "NotSound",
        "PulseCommand2Pattern": "PatternC", "PulseCommand2Count": "OnlyOnce"}}})");
    ASSERT_TRUE(loaded) << loaded;

    ASSERT_EQ(Exports().ReadPrinterSettings(), 1);
    EXPECT_EQ(WordsOf(Stored()), (Words{1, 0, 5, 1, 4, 0, 3, 1}));

    ASSERT_EQ(Exports().CallFunction(kReload, 0), 1);
    EXPECT_EQ(SendMessageW(Control(kRadioOption), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowVisible(Control(kAutoCutPattern)));
    EXPECT_EQ(SelectedData(kErrorCount), 0u);
    EXPECT_EQ(SelectedData(kAutoCutPattern), 5u);
    EXPECT_EQ(SelectedData(kPulse1Pattern), 4u);
    EXPECT_FALSE(IsWindowEnabled(Control(kPulse1Pattern))) << "drawer 1 does not sound";
}

// On the page the host has not shown, the commit stores the imported keys;
// of the controls only the radio buttons count (their index replaces the
// select key), as the hidden rows are not gathered.
TEST_F(BatchUnderWine, ImportThenCommitStoresTheDocument) {
    StartWithBatch(/*show=*/false);
    HostResult loaded =
        Document().LoadText(R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce"}}})");
    ASSERT_TRUE(loaded) << loaded;
    ASSERT_EQ(Exports().CallFunction(kImport, 0), 1);
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords) << "an import alone stores nothing";
    const int savedBefore = host->Main().SettingsSavedCount();
    ASSERT_EQ(Exports().CallFunction(kCommit, 0), 1);
    const Words stored = WordsOf(Stored());
    EXPECT_EQ(stored[0], 0) << "the hidden page's radio index";
    EXPECT_EQ(stored[1], 1) << "ErrorCount OnlyOnce, from the document";
    EXPECT_EQ(host->Main().SettingsSavedCount(), savedBefore + 1);
}

// The round trip through a file, as the utility exports and imports: the
// document is saved by the host's atomic writer and read back by its reader
// (the Windows forms), then imported into a second host.
TEST_F(BatchUnderWine, ExportedFileImportsIntoAnotherHost) {
    StartWithBatch();
    EditSettings();
    ASSERT_EQ(LeavePage(), 1);
    ASSERT_EQ(Exports().CallFunction(kExport, 0), 1);
    TempFolder folder;
    const std::string file = platform::Utf16ToUtf8(folder.Path16()) + "/buzzer.json";
    HostResult saved = Document().SaveFile(file);
    ASSERT_TRUE(saved) << saved;
    // Saved again over itself: the one file is replaced, no temporary is left.
    saved = Document().SaveFile(file);
    ASSERT_TRUE(saved) << saved;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder.Path16() + u"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names;
    do {
        if (std::u16string(found.cFileName) != u"." && std::u16string(found.cFileName) != u"..")
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::u16string>{u"buzzer.json"});

    clock.reset();
    host.reset();
    StartWithBatch(/*show=*/false);
    HostResult loaded = Document().LoadFile(file);
    ASSERT_TRUE(loaded) << loaded;
    ASSERT_EQ(Exports().ReadPrinterSettings(), 1);
    EXPECT_EQ(WordsOf(Stored()), kEditedWords);

    // A folder in the file's place is refused and left alone.
    const std::string blocked = platform::Utf16ToUtf8(folder.Path16()) + "/blocked.json";
    ASSERT_TRUE(CreateDirectoryW(platform::Utf8ToUtf16(blocked).c_str(), nullptr));
    EXPECT_FALSE(Document().SaveFile(blocked));
    EXPECT_TRUE(GetFileAttributesW(platform::Utf8ToUtf16(blocked).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(platform::Utf8ToUtf16(blocked).c_str());
    // A missing file is unreadable to the document, which was asked for it.
    EXPECT_EQ(Document().LoadFile(platform::Utf16ToUtf8(folder.Path16()) + "/missing.json").Error(),
              HostError::kUnreadable);
}

}  // namespace
}  // namespace windows_test
