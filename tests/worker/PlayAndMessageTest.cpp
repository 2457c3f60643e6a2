// "Play" end to end, and the texts of the page's two messages: from the
// language file of the host's language, or built in when the file lacks them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "tests/worker/WorkerFixture.h"

namespace worker_test {
namespace {

class PlayTest : public WorkerHostTest {};

// Adds an item with the given data to the test box, as a language file with
// such an item would.
void AddTestItem(HWND combo, const char16_t* text, DWORD_PTR data) {
    LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0);
    ASSERT_NE(SendMessageW(combo, CB_SETITEMDATA, index, static_cast<LPARAM>(data)), CB_ERR);
}

struct PlayCase {
    const char* name;
    std::string fault;  // simulator setting, or empty
    int selectData;     // item data to choose; -1: clear the selection
    bool addZeroItem;   // add an item with data 0 first
    std::vector<uint8_t> sounded;
    std::vector<std::u16string> boxes;
};

// Failure messages name the case.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class PlayCaseTest : public WorkerHostTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayCaseTest, SoundsTheChosenPatternOrNothing) {
    const PlayCase& c = GetParam();
    Start();
    if (!c.fault.empty()) Configure(c.fault);
    HWND combo = Control(kTestPattern);
    if (c.addZeroItem) AddTestItem(combo, u"(none)", 0);
    if (c.selectData < 0)
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    else
        SelectByData(kTestPattern, static_cast<DWORD_PTR>(c.selectData));
    const std::vector<uint8_t> storedBefore = Stored();

    ClickPlay();

    EXPECT_EQ(Printer().SoundedPatterns(), c.sounded);
    EXPECT_EQ(BoxTexts(), c.boxes);
    for (const auto& box : Boxes().Boxes()) {
        EXPECT_EQ(box.owner, page);
        EXPECT_EQ(box.caption, kCaption);
    }
    // A test changes neither the record nor the data manager, and shows no
    // progress.
    EXPECT_EQ(Stored(), storedBefore);
    EXPECT_EQ(LeavePage(), 0);
    EXPECT_EQ(Progress().CreateCount(), 0);
    EXPECT_EQ(Printer().AcceptedWrites(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Play, PlayCaseTest,
                         ::testing::Values(PlayCase{"PatternC", "", 3, false, {3}, {}},
                                           PlayCase{"PatternE", "", 5, false, {5}, {}},
                                           PlayCase{"ItemDataZeroDoesNothing", "", 0, true, {}, {}},
                                           PlayCase{"NoSelectionDoesNothing", "", -1, false, {}, {}},
                                           PlayCase{"RefusedByThePrinter", "test=refuse", 3, false, {}, {kNoPrinter}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayTest, TestBlockReachesThePrinterAsPatternThenOne) {
    // The simulator refuses any block but (1..5, 1); pattern C arrives as
    // 03 01 and is recorded.
    Start();
    SelectByData(kTestPattern, 3);
    ClickPlay();
    ClickPlay();
    EXPECT_EQ(Printer().SoundedPatterns(), (std::vector<uint8_t>{3, 3}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PlayTest, LoadingThePageChoosesPatternA) {
    Start();
    ClickPlay();
    EXPECT_EQ(Printer().SoundedPatterns(), std::vector<uint8_t>{1});
}

// --- message texts ------------------------------------------------------------

// Reads a UTF-16LE language file (with its byte-order mark) as lines.
std::vector<std::u16string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            std::u16string line = text.substr(start, i - start);
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            lines.push_back(line);
            start = i + 1;
        }
    }
    return lines;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::u16string>& lines) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(0xFF));
    out.put(static_cast<char>(0xFE));
    for (const auto& line : lines) {
        for (char16_t ch : line + u"\r\n") {
            out.put(static_cast<char>(ch & 0xFF));
            out.put(static_cast<char>(ch >> 8));
        }
    }
}

std::filesystem::path ShippedLanguageDir() {
    return std::filesystem::path(platform::Utf16ToUtf8(Host::DefaultLanguageDirectory()));
}

class MessageTextTest : public WorkerHostTest {
protected:
    // A language folder holding only the English file without the page's
    // messages.
    std::u16string EnglishWithoutPageMessages() {
        std::vector<std::u16string> kept;
        bool inPageMessages = false;
        for (const auto& line : ReadLines(ShippedLanguageDir() / "0409.DAT")) {
            if (!line.empty() && line.front() == u'[') inPageMessages = line == u"[QUORLBUZZERSTG_DLL_MSG]";
            if (!inPageMessages) kept.push_back(line);
        }
        WriteLines(langFolder.File("0409.DAT"), kept);
        return langFolder.Path16();
    }

    testsupport::TempFolder langFolder{"worker-lang"};
};

TEST_F(MessageTextTest, BuiltInTextsWhenTheLanguageFileLacksThem) {
    HostOptions options;
    options.languageDir = EnglishWithoutPageMessages();
    Start(options);
    EditSettings();
    Configure("write=refuse");
    Configure("test=refuse");
    ClickSet();
    ClickPlay();
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kSetFailed, kNoPrinter}));
}

TEST_F(MessageTextTest, TextsOfTheHostLanguage) {
    HostOptions options;
    options.languageId = 0x0407;
    Start(options);
    EditSettings();
    Configure("write=refuse");
    Configure("test=refuse");
    ClickSet();
    ClickPlay();
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Die Einstellungen konnten nicht geändert werden.",
                                                       u"Keine Verbindung zum Drucker möglich."}));
}

}  // namespace
}  // namespace worker_test
