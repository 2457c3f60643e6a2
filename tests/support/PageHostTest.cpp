/*
 * Brings the host to the point where a test can work the buzzer page, then plays the user's and
 * the host's part on it. Start comes first: the other page helpers use the host it builds and the
 * window it finds. A fatal assertion returns from the helper alone, so a caller wraps the call in
 * ASSERT_NO_FATAL_FAILURE to stop as well. The functions of the page namespace turn records into
 * comparable words and build expected lists.
 */
#include "tests/support/PageHostTest.h"

#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace testsupport {

namespace page {

Words WordsOf(const std::vector<uint8_t>& record) {
    Words words{};
    if (record.size() >= 48) std::memcpy(words.data(), record.data() + 32, 16);
    return words;
}

Words WordsOf(const PrinterSimulator::Settings& settings) {
    Words words{};
    std::memcpy(words.data(), settings.data(), 16);
    return words;
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> v;
    for (int32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace page

void PageHostTest::TearDown() {
    // The window goes with the host, so its handle is dropped before the host is destroyed.
    page = nullptr;
    HostTest::TearDown();
}

void PageHostTest::Start(HostOptions options, bool show) {
    ASSERT_NO_FATAL_FAILURE(BuildHost(std::move(options)));
    ASSERT_NE(host->Plugin(), nullptr) << "the suites of the page need the plug-in loaded";
    ASSERT_NO_FATAL_FAILURE(HostBuilt());
    ASSERT_EQ(host->Initialize(), 0);
    ASSERT_NO_FATAL_FAILURE(PluginInitialized());
    ASSERT_EQ(Exports().SetDefaltDataToPluginDataMgr(page::kBuzzerType), 0);
    page = host->PageWindow();
    ASSERT_NE(page, nullptr);
    if (show) {
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        ASSERT_EQ(page::WordsOf(Stored()), page::kDefaultWords);
    }
}

void PageHostTest::Configure(const std::string& setting) {
    HostResult configured = Port().Configure(setting);
    ASSERT_TRUE(configured) << setting << ": " << configured;
}

void PageHostTest::SelectByData(int id, DWORD_PTR data) {
    HWND combo = Control(id);
    ASSERT_NE(combo, nullptr) << id;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<DWORD_PTR>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == data) {
            // An item that is already current is not chosen again, so asking for a value the page
            // shows passes without a selection change.
            if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != i) {
                ASSERT_TRUE(platform::SelectComboItemAsUser(combo, static_cast<int>(i)));
            }
            return;
        }
    }
    FAIL() << "no item with data " << data << " in " << id;
}

// Against kDefaultWords this changes four words: the first from 0 to 1, the second from 0xFFFF to
// 1, the third from 1 to 3 and the last from 1 to 0.
void PageHostTest::EditSettings() {
    ASSERT_TRUE(platform::ClickButton(Control(page::kRadioOption)));
    ASSERT_NO_FATAL_FAILURE(SelectByData(page::kErrorCount, 1));
    ASSERT_NO_FATAL_FAILURE(SelectByData(page::kAutoCutPattern, 3));
    ASSERT_NO_FATAL_FAILURE(SelectByData(page::kPulse2Count, 0));
}

void PageHostTest::ClickSet() {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(page::kSetButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(page::kSetButton)));
}

void PageHostTest::ClickPlay() { ASSERT_TRUE(platform::ClickButton(Control(page::kPlayButton))); }

int PageHostTest::LeavePage() {
    // The count runs for the host's whole life, so the difference is what this one switch caused.
    const int before = host->Main().SettingsSavedCount();
    EXPECT_EQ(host->ChangeMenuState(1), 0);
    return host->Main().SettingsSavedCount() - before;
}

std::vector<std::u16string> PageHostTest::BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : host->MessageBoxes().Boxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace testsupport
