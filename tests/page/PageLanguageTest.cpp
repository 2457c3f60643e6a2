// Loading the page's texts: the user's language, the English fallback with its
// notice, and closing the host when there is no language file at all.
#include "tests/page/PageFixture.h"

#include "plugin/HostContext.h"

namespace {

std::u16string LanguageCode(const HostContext& context) {
    std::u16string code;
    for (size_t i = 0; i < kLanguageCodeChars && context.languageCode[i]; ++i) code += context.languageCode[i];
    return code;
}

std::u16string TextOf(HWND window) {
    char16_t buffer[256] = {};
    const int length = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, length > 0 ? length : 0);
}

class PageLanguageTest : public PageTest {};

// The user's own file: no notice, the context keeps its language.
TEST_F(PageLanguageTest, UserLanguageLoadsWithoutNotice) {
    HostOptions options;
    options.languageId = 0x0407;
    Start(options);
    EXPECT_EQ(host->MessageBoxes().Count(), 0u);
    EXPECT_EQ(host->Context().languageId, 0x0407u);
    EXPECT_EQ(LanguageCode(host->Context()), u"0407");
    EXPECT_EQ(ItemCount(1014), 3);
    EXPECT_NE(TextOf(Control(1002)), u"Optional Buzzer") << "the German caption, not the English one";
}

// Only the English file: one notice per page, shown after the context has
// been switched to English; the English texts are used.
TEST_F(PageLanguageTest, EnglishFallbackNotifiesOnceAndSwitchesTheContext) {
    TempLanguageDir dir;
    dir.CopyShipped("0409.DAT");
    HostOptions options;
    options.languageId = 0x0411;
    options.languageDir = dir.Path();
    host = std::make_unique<Host>(options);
    ASSERT_NE(host->Plugin(), nullptr) << host->LoadResult();
    uint32_t languageAtNotice = 0;
    std::u16string codeAtNotice;
    host->MessageBoxes().SetResponder([&](const MessageBoxRecorder::Box&) {
        languageAtNotice = host->Context().languageId;
        codeAtNotice = LanguageCode(host->Context());
        return IDOK;
    });
    ASSERT_EQ(host->Initialize(), 0);

    const std::vector<MessageBoxRecorder::Box> boxes = host->MessageBoxes().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Larkspur Utility");
    EXPECT_EQ(boxes[0].text, u"Could not find the required files.\nDisplaying the screen in English.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(languageAtNotice, 0x0409u);
    EXPECT_EQ(codeAtNotice, u"0409");
    EXPECT_EQ(host->Context().languageId, 0x0409u);
    EXPECT_EQ(LanguageCode(host->Context()), u"0409");
    EXPECT_EQ(TextOf(Control(1002)), u"Optional Buzzer");
    EXPECT_EQ(ItemCount(1014), 3);

    // Using the page does not bring the notice back.
    StoreRecord(MakeRecord(1, 1, 1, 1, 1, 1, 1, 1));
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(host->MessageBoxes().Count(), 1u);
    EXPECT_EQ(host->Main().CloseRequests(), 0);
}

// No file at all: the closing warning, WM_CLOSE posted to the host's main
// window, and no texts on the page.
TEST_F(PageLanguageTest, NoLanguageFileClosesTheHost) {
    TempLanguageDir dir;
    HostOptions options;
    options.languageId = 0x0407;
    options.languageDir = dir.Path();
    Start(options);
    const std::vector<MessageBoxRecorder::Box> boxes = host->MessageBoxes().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Larkspur Utility");
    EXPECT_EQ(boxes[0].text, u"Could not find the required files.\nClosing application.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(boxes[0].owner, nullptr);

    // The close is posted, not sent: the host sees it when it next pumps.
    EXPECT_EQ(host->Main().CloseRequests(), 0);
    MainWindow::PumpPending();
    EXPECT_EQ(host->Main().CloseRequests(), 1);

    EXPECT_EQ(ItemCount(1014), 0);
    EXPECT_EQ(TextOf(Control(1002)), u"Option Buzzer") << "the template's caption stays";
    EXPECT_EQ(host->Context().languageId, 0x0407u);
}

}  // namespace
