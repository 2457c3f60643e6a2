// Dialog template 10 as the module registers it, and the resource script
// derived from it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/hostkit/Host.h"
#include "host/hostkit/PluginModule.h"
#include "platform/platform.h"
#include "resources/BuzzerPageIds.h"
#include "tests/page/ResourceScript.h"
#include "tests/support/ExpectedTemplate.h"
#include "tests/support/HostTest.h"

namespace {

// Each test gets a freshly built host and looks the template up in the loaded plugin module, so
// the checks run on what was registered, not on a copy of the source table.
class PageTemplateTest : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A fatal assertion inside BuildHost only returns from BuildHost; the wrapper ends SetUp
        // too, before host->Plugin() is used on a host that failed to build.
        ASSERT_NO_FATAL_FAILURE(BuildHost());
        dialog = platform::FindModuleDialogTemplate(host->Plugin()->Handle(), kBuzzerPageTemplateId);
        ASSERT_NE(dialog, nullptr);
    }

    const platform::DialogTemplate* dialog = nullptr;
};

// Null becomes an empty string, because constructing a std::u16string from null is undefined. A
// null caption therefore compares equal to an empty one.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The module's template 10 is the page's layout table, control by control.
TEST_F(PageTemplateTest, ModuleTemplateIsTheLayoutTable) {
    using namespace expected_template;
    EXPECT_EQ(dialog->id, 10u);
    EXPECT_EQ(dialog->cx, kWidth);
    EXPECT_EQ(dialog->cy, kHeight);
    EXPECT_EQ(Text(dialog->fontName), kFont);
    EXPECT_EQ(dialog->pointSize, kPointSize);
    EXPECT_TRUE(dialog->style & WS_CHILD);
    // Must be fatal: the loop runs to dialog->count and indexes kControls with it, so a longer
    // template would read past the table.
    ASSERT_EQ(dialog->count, std::size(kControls));
    for (size_t i = 0; i < dialog->count; ++i) {
        const platform::DialogControl& actual = dialog->controls[i];
        const Control& want = kControls[i];
        SCOPED_TRACE("control " + std::to_string(want.id) + " at position " + std::to_string(i));
        EXPECT_EQ(actual.id, want.id);
        EXPECT_EQ(Text(actual.className), want.className);
        // WS_VISIBLE is masked out here and compared on its own next, since the table holds
        // visibility in start: HiddenInTemplate requires the bit clear, any other state requires
        // it set.
        EXPECT_EQ(actual.style & ~DWORD{WS_VISIBLE}, want.style);
        EXPECT_EQ((actual.style & WS_VISIBLE) != 0, want.start != StartState::HiddenInTemplate);
        EXPECT_EQ(Text(actual.caption), want.caption);
        EXPECT_EQ(actual.x, want.x);
        EXPECT_EQ(actual.y, want.y);
        EXPECT_EQ(actual.cx, want.cx);
        EXPECT_EQ(actual.cy, want.cy);
        EXPECT_NE(BuzzerControlName(actual.id), nullptr);
    }
}

// The radio group is 1001, 1002, 1016 and ends at the group box.
TEST_F(PageTemplateTest, RadioGroupEndsAtTheGroupBox) {
    std::vector<int> group;
    bool inGroup = false;
    for (size_t i = 0; i < dialog->count; ++i) {
        const platform::DialogControl& control = dialog->controls[i];
        // WS_GROUP marks the first control of a group. 1001 carries it and turns collecting on,
        // 1002 and 1016 follow without it, and the next control that has it ends the loop before
        // being added.
        if (control.style & WS_GROUP) {
            if (inGroup) break;
            inGroup = control.id == IDC_RADIO_DISABLE_BUZZER;
        }
        if (inGroup) group.push_back(control.id);
    }
    EXPECT_EQ(group, (std::vector<int>{1001, 1002, 1016}));
}

// resources/QUORLBUZZERSTG.rc is exactly what the module's template renders to.
TEST_F(PageTemplateTest, ResourceScriptIsDerivedFromTheTemplate) {
    // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte.
    std::ifstream in(std::string(PAGE_SOURCE_DIR) + "/resources/QUORLBUZZERSTG.rc", std::ios::binary);
    ASSERT_TRUE(in) << "resources/QUORLBUZZERSTG.rc is missing";
    std::stringstream script;
    script << in.rdbuf();
    EXPECT_EQ(script.str(), RenderBuzzerResourceScript(*dialog))
        << "regenerate it with: bin/buzzer-page-rc > resources/QUORLBUZZERSTG.rc";
}

// Style bits are named as a resource script names them.
TEST(ResourceScriptTest, ControlStylesAreNamed) {
    // Visible is the default in a script, so a set WS_VISIBLE prints nothing and a clear one
    // prints NOT WS_VISIBLE. Types with value zero, such as SS_LEFT, are still named; bits without
    // a name come out in hex, as SS_RIGHT does with 0x2.
    static const struct {
        const char16_t* className;
        DWORD style;
        const char* rendered;
    } cases[] = {
        {u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
         "BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP"},
        {u"Button", BS_GROUPBOX | WS_GROUP | WS_VISIBLE, "BS_GROUPBOX | WS_GROUP"},
        {u"Button", BS_PUSHBUTTON | WS_TABSTOP, "BS_PUSHBUTTON | WS_TABSTOP | NOT WS_VISIBLE"},
        {u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
         "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | NOT WS_VISIBLE"},
        {u"Static", SS_LEFT | WS_VISIBLE | WS_DISABLED, "SS_LEFT | WS_DISABLED"},
        {u"Static", SS_RIGHT | WS_VISIBLE, "0x2"},
        {u"Button", BS_AUTORADIOBUTTON | 0x1000 | WS_VISIBLE, "BS_AUTORADIOBUTTON | 0x1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(RenderControlStyle(c.className, c.style), c.rendered);
}

}  // namespace
