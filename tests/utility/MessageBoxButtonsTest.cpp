// The buttons each kind of message box offers, the default among them, and
// their names, as both front ends present them.
#include "host/session/MessageBoxButtons.h"

#include <gtest/gtest.h>

namespace larkspur {
namespace {

// The third default button's flag, which the platform's subset leaves out.
constexpr UINT kDefaultButton3 = 0x00000200;

TEST(MessageBoxButtons, ButtonsAndDefaults) {
    static const struct {
        UINT type;
        std::vector<int> buttons;
        int defaultButton;
    } cases[] = {
        {MB_OK | MB_ICONWARNING, {IDOK}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_YESNOCANCEL | kDefaultButton3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {IDRETRY, IDCANCEL}, IDCANCEL},
        // A default beyond the buttons shown falls back to the first.
        {MB_OK | kDefaultButton3, {IDOK}, IDOK},
        // An unknown type shows OK.
        {0x0000000E, {IDOK}, IDOK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ButtonsOf(c.type), c.buttons) << std::hex << c.type;
        EXPECT_EQ(DefaultButtonOf(c.type), c.defaultButton) << std::hex << c.type;
        for (int id : c.buttons) EXPECT_TRUE(HasButton(c.type, id));
    }
    EXPECT_FALSE(HasButton(MB_OK, IDNO));
    EXPECT_FALSE(HasButton(MB_YESNO, IDOK));
}

TEST(MessageBoxButtons, Names) {
    EXPECT_EQ(ButtonName(IDOK), "OK");
    EXPECT_EQ(ButtonName(IDYES), "Yes");
    EXPECT_EQ(ButtonName(IDNO), "No");
    EXPECT_EQ(ButtonName(IDCANCEL), "Cancel");
    EXPECT_EQ(ButtonName(IDRETRY), "Retry");
    EXPECT_EQ(ButtonName(42), "42");
}

}  // namespace
}  // namespace larkspur
