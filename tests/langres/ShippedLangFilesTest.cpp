// The language files that ship: each loads as the plug-in loads it and gives
// the page every caption, combo item, item data and message it asks for,
// applied to a real form built from the page's control table.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "langres/CLangResInfoMgr.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "langres/langcheck/RequiredTexts.h"
#include "platform/win32.h"
#include "plugin/HostContext.h"
#include "tests/langres/LangTestSupport.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

// The item data each shown combo box of the page must carry, as the page reads
// it: the record's codes. Errors: does not sound, once, continuously; the
// other counts: does not sound, once; patterns and the test pattern: A to E.
// The boxes hidden in the template get no items.
const std::map<int, std::vector<LRESULT>> kComboItemData = {
    {1014, {0, 1, 0xFFFF}},  {1008, {0, 1}},          {1009, {0, 1}},          {1010, {0, 1}},
    {1018, {1, 2, 3, 4, 5}}, {1019, {1, 2, 3, 4, 5}}, {1020, {1, 2, 3, 4, 5}}, {1028, {1, 2, 3, 4, 5}},
};

const std::u16string kShippedDir = U16(LANG_SOURCE_DIR);

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

std::u16string WindowText(HWND window) {
    char16_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    // A zero length, from an empty caption or a failed call, gives an empty string. Text beyond
    // 511 characters is cut, since the buffer also holds the terminating NUL.
    return std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

struct Shipped {
    int32_t langId;
    const char* name;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the language name as the
// parameter, not its raw bytes.
void PrintTo(const Shipped& shipped, std::ostream* out) { *out << shipped.name; }

// Each test gets three freshly loaded holders, one per page name, for the language given as
// parameter. A failed assertion in SetUp keeps the test body from running, so the bodies can rely
// on loaded holders.
class ShippedLangFileTest : public testsupport::LeakCheckedTest, public ::testing::WithParamInterface<Shipped> {
protected:
    // Runs once before the suite's first test, because a window class stays registered across
    // tests and every form shares it.
    static void SetUpTestSuite() {
        WNDCLASSW form = {};
        form.lpfnWndProc = FormProc;
        form.lpszClassName = u"ShippedLangTestForm";
        RegisterClassW(&form);
    }

    void SetUp() override {
        LeakCheckedTest::SetUp();
        // Expecting kLangSelectedUser rather than kLangSelectedFallback makes a missing language
        // file fail here, instead of letting the English texts pass in its place.
        for (CLangResInfoMgr* holder : {&common, &app, &page})
            ASSERT_EQ(holder->SelectLangFile(kShippedDir, GetParam().langId, kLanguageIdEnglish), kLangSelectedUser);
        ASSERT_EQ(common.LoadLangRes(kPageNameCommon), kLangOk);
        ASSERT_EQ(app.LoadLangRes(kPageNameApp), kLangOk);
        ASSERT_EQ(page.LoadLangRes(kPageNameBuzzer), kLangOk);
    }

    CLangResInfoMgr common;
    CLangResInfoMgr app;
    CLangResInfoMgr page;
};

TEST_P(ShippedLangFileTest, HoldsEveryMessageThePluginShows) {
    for (const RequiredMessage& message : kRequiredMessages) {
        // Any page name other than the common and app ones lands on the buzzer page's holder, so a
        // required message for a further page needs its own holder and branch here.
        const CLangResInfoMgr& holder = message.pageName == kPageNameCommon ? common
                                        : message.pageName == kPageNameApp  ? app
                                                                            : page;
        const CStringResInfo* record = holder.pageMessages.At(message.id);
        // A missing record must end the test because the next line dereferences it. An empty text
        // only records a failure, so the remaining messages are still checked.
        ASSERT_NE(record, nullptr) << U8(message.pageName) << " " << message.id;
        EXPECT_FALSE(record->text.empty()) << U8(message.pageName) << " " << message.id;
    }
    // The question has two lines: what happened, and what Yes does.
    std::u16string question;
    common.JoinMessages(question);
    // This counts line feeds, not lines: two lines with a single separator between them would give
    // 1 and fail.
    EXPECT_EQ(std::count(question.begin(), question.end(), u'\n'), 2) << U8(question);
}

TEST_P(ShippedLangFileTest, CaptionsAndComboItemsFillTheWholePage) {
    HWND form =
        CreateWindowExW(0, u"ShippedLangTestForm", u"", WS_VISIBLE, 0, 0, 760, 526, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(form, nullptr);
    for (const PageControlInfo& control : kBuzzerPageControls) {
        const std::u16string className(control.className);
        const std::u16string caption(control.templateCaption);
        ASSERT_NE(CreateWindowExW(0, className.c_str(), caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, form,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(control.id)), nullptr, nullptr),
                  nullptr);
    }
    page.ApplyCaptions(form);
    page.ApplyComboItems(form);

    for (const PageControlInfo& control : kBuzzerPageControls) {
        HWND window = GetDlgItem(form, control.id);
        if (BuzzerControlNeedsCaption(control)) {
            EXPECT_FALSE(WindowText(window).empty()) << control.id;
            // Every caption record comes from the file, none is left to the template.
            EXPECT_TRUE(std::any_of(page.captions.begin(), page.captions.end(), [&](const auto& record) {
                return record->id == control.id;
            })) << control.id;
        }
        if (control.className != u"ComboBox") continue;
        std::multiset<LRESULT> data;
        const LRESULT count = SendMessageW(window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            data.insert(SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            EXPECT_GT(SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0), 0) << control.id;
        }
        const auto rule = kComboItemData.find(control.id);
        if (rule == kComboItemData.end()) {
            EXPECT_EQ(count, 0) << "box " << control.id << " is never shown";
            continue;
        }
        const std::multiset<LRESULT> expected(rule->second.begin(), rule->second.end());
        EXPECT_EQ(data, expected) << "box " << control.id;
    }
    DestroyWindow(form);
}

// Each language runs every TEST_P above once. The name becomes the end of the test's name, as in
// HoldsEveryMessageThePluginShows/German, so it must be unique and hold no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLangFileTest,
                         ::testing::Values(Shipped{0x0409, "English"}, Shipped{0x0407, "German"},
                                           Shipped{0x0411, "Japanese"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other languages are translations, not copies of the English file.
TEST(ShippedLangFiles, OtherLanguagesAreTranslated) {
    CLangResInfoMgr english;
    ASSERT_EQ(english.SelectLangFile(kShippedDir, kLanguageIdEnglish, kLanguageIdEnglish), kLangSelectedUser);
    ASSERT_EQ(english.LoadLangRes(kPageNameBuzzer), kLangOk);
    for (int32_t langId : {0x0407, 0x0411}) {
        CLangResInfoMgr page;
        ASSERT_EQ(page.SelectLangFile(kShippedDir, langId, kLanguageIdEnglish), kLangSelectedUser);
        ASSERT_EQ(page.LoadLangRes(kPageNameBuzzer), kLangOk);
        // Equal sizes are required before one index can be used on both lists. The records are
        // paired by position, so both files must yield their captions in the same order, which the
        // id comparison confirms.
        ASSERT_EQ(english.captions.size(), page.captions.size());
        for (size_t i = 0; i < page.captions.size(); ++i) {
            EXPECT_EQ(page.captions[i]->id, english.captions[i]->id);
            // A caption spelled the same in English and the other language fails as well, even if
            // that is the right translation.
            EXPECT_NE(page.captions[i]->text, english.captions[i]->text) << langId << " " << page.captions[i]->id;
        }
        ASSERT_EQ(english.comboItems.size(), page.comboItems.size());
        for (size_t i = 0; i < page.comboItems.size(); ++i) {
            // Item data must agree across languages because it is the value behind the item; only
            // the text may differ.
            EXPECT_EQ(page.comboItems[i]->itemData, english.comboItems[i]->itemData);
            EXPECT_NE(page.comboItems[i]->text, english.comboItems[i]->text) << langId << " " << i;
        }
    }
}

TEST(ShippedLangFiles, JapaneseIsWrittenInJapaneseScript) {
    CLangResInfoMgr page;
    ASSERT_EQ(page.SelectLangFile(kShippedDir, 0x0411, kLanguageIdEnglish), kLangSelectedUser);
    ASSERT_EQ(page.LoadLangRes(kPageNameBuzzer), kLangOk);
    const std::u16string& text = page.pageMessages.At(kMsgIdSetFailed)->text;
    // The test is made on each UTF-16 unit, so one ASCII letter, digit or space fails it. The
    // Japanese full stop, U+3002, passes, while the ASCII one, 0x2E, does not.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x3000; })) << U8(text);
}

// A language without a file of its own falls back to the English file.
TEST(ShippedLangFiles, UnknownLanguageFallsBackToEnglish) {
    CLangResInfoMgr page;
    // The id must be one without a shipped file; if a file for 0x0C0A is added, this test needs
    // another id.
    ASSERT_EQ(page.SelectLangFile(kShippedDir, 0x0C0A, kLanguageIdEnglish), kLangSelectedFallback);
    ASSERT_EQ(page.LoadLangRes(kPageNameBuzzer), kLangOk);
    EXPECT_EQ(LookupMessage(page, kMsgIdSetFailed, kMsgTextSetFailed), u"Failed to change settings.");
    // A message the file lacks still shows its built-in text.
    EXPECT_EQ(LookupMessage(page, 77, u"built-in"), u"built-in");
}

}  // namespace
