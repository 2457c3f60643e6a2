// The read-back and restart timings of the page base, by interface kind and
// name, read from the HostContext on demand.
#include "tests/page/PageFixture.h"

#include "formview/CommTiming.h"
#include "plugin/HostContext.h"

namespace {

// How a name is written into its field.
enum class NameEnd {
    Terminated,  // a NUL follows it within the room
    FillsRoom,   // it may take the whole room, without a NUL
};

// Writes the interface name terminated, or filling the whole room without a
// terminator.
void SetInterfaceName(HostContext& context, std::u16string_view name, NameEnd end = NameEnd::Terminated) {
    std::fill(std::begin(context.interfaceName), std::end(context.interfaceName), u'\0');
    const size_t room = kInterfaceNameChars - (end == NameEnd::Terminated ? 1 : 0);
    for (size_t i = 0; i < name.size() && i < room; ++i) context.interfaceName[i] = name[i];
}

class PageTimingTest : public PageTest {};

TEST_F(PageTimingTest, LongWaitOnlyForWirelessInterfaceKindFour) {
    Start();
    static const struct {
        int32_t kind;
        const char16_t* name;
        int32_t verifyWait;
        int32_t restartWait;
    } cases[] = {
        {4, u"Wi-Fi", 15000, 15000},     {4, u"Receipt NX-W (LAN)", 15000, 15000},
        {4, u"Wi-FiNX-W", 15000, 15000}, {4, u"wi-fi", 1000, 5000},
        {4, u"nx-w", 1000, 5000},        {4, u"WiFi", 1000, 5000},
        {4, u"USB", 1000, 5000},         {4, u"", 1000, 5000},
        {3, u"Wi-Fi", 1000, 5000},       {0, u"NX-W", 1000, 5000},
    };
    CCommonFormView* page = Page();
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " name " + platform::Utf16ToUtf8(c.name));
        host->Context().interfaceKind = c.kind;
        SetInterfaceName(host->Context(), c.name);
        CommTiming verify{-1, -1, -1};
        CommTiming restart{-1, -1, -1};
        EXPECT_EQ(page->GetVerifyTiming(&verify), 1);
        EXPECT_EQ(page->GetRestartTiming(&restart), 1);
        EXPECT_EQ(verify.initialWait, c.verifyWait);
        EXPECT_EQ(verify.attempts, 30);
        EXPECT_EQ(verify.interval, 1000);
        EXPECT_EQ(restart.initialWait, c.restartWait);
        EXPECT_EQ(restart.attempts, 10);
        EXPECT_EQ(restart.interval, 2000);
    }
    EXPECT_EQ(page->GetVerifyTiming(nullptr), 0);
    EXPECT_EQ(page->GetRestartTiming(nullptr), 0);
}

// The name is read only within its room: a host that leaves it unterminated,
// with "-W" in the bytes after it, does not make "NX" at its end read as
// "NX-W".
TEST_F(PageTimingTest, InterfaceNameIsReadOnlyWithinItsRoom) {
    Start();
    HostContext& context = host->Context();
    context.interfaceKind = 4;
    std::u16string name(kInterfaceNameChars - 2, u'x');
    name += u"NX";
    SetInterfaceName(context, name, NameEnd::FillsRoom);
    // The next field, read as two UTF-16 characters, is "-W".
    const char16_t follow[2] = {u'-', u'W'};
    std::memcpy(&context.portFlagB, follow, sizeof follow);

    CommTiming verify{};
    ASSERT_EQ(Page()->GetVerifyTiming(&verify), 1);
    EXPECT_EQ(verify.initialWait, 1000);

    // The same name ending in "NX-W" inside the room is a long-wait interface.
    name.replace(name.size() - 4, 4, u"NX-W");
    SetInterfaceName(context, name, NameEnd::FillsRoom);
    ASSERT_EQ(Page()->GetVerifyTiming(&verify), 1);
    EXPECT_EQ(verify.initialWait, 15000);
}

}  // namespace
