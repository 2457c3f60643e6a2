// The plug-in driven as a host drives it: the built module loaded by path,
// its eleven exports resolved by name, the reference host's real windows, data
// manager and printer port, the real engine module and the printer simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostContextBuilder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/SimPrinterPort.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"
#include "plugin/PluginExports.h"
#include "tests/support/HostTest.h"

namespace {

constexpr int kPageId = 10;

// The 64 bytes the default buzzer record must hold in the data manager.
const std::vector<uint8_t> kDefaultRecord = {
    0x50, 0x4E, 0x44, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

HostOptions Options() {
    HostOptions options;
    options.pluginPath = platform::Utf8ToUtf16(PLUGIN_MODULE_PATH);
    return options;
}

class PluginExports : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildHost(Options()));
        // With the English file present no box is expected; answer any box
        // that would still come so nothing waits.
        host->MessageBoxes().SetAnswer(IDOK);
    }

    const PluginExportTable& X() const { return host->Plugin()->Exports(); }
    HWND Container() const { return host->Container().Handle(); }
    int PageWindowCount() const {
        int count = 0;
        for (HWND child = GetWindow(Container(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == kPageId) ++count;
        return count;
    }
    MemoryPluginDataStream* BuzzerStream() { return host->DataManager().Stream(0); }
};

}  // namespace

// The plug-in info needs nothing but the loaded module; a null record is
// refused before anything else.
TEST_F(PluginExports, PluginInfo) {
    EXPECT_EQ(X().GetPluginInfo(nullptr), -6);
    PluginInfo info{1, 2, 3};
    EXPECT_EQ(X().GetPluginInfo(&info), 0);
    EXPECT_EQ(info.dataType, 0x1000Au);
    EXPECT_EQ(info.version, 0x00010000u);
    EXPECT_EQ(info.dataSize, 64u);
}

// The host's calling order, engine opened before initialise: one hidden page
// after initialise, shown, focused and left through the menu states, the
// default record on request, then finalise and unload.
TEST_F(PluginExports, HostCallingOrderEngineFirst) {
    PluginInfo info{};
    EXPECT_EQ(X().GetPluginInfo(&info), 0);
    EXPECT_EQ(X().InitializeEngine(&host->Context()), 0);
    EXPECT_EQ(X().InitializeEngine(&host->Context()), 0);  // already open
    EXPECT_EQ(X().GetActiveView(), nullptr);

    ASSERT_EQ(host->Initialize(), 0);
    EXPECT_EQ(PageWindowCount(), 1);
    HWND page = host->PageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(IsWindowVisible(page));
    void* view = X().GetActiveView();
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(X().GetActiveView(), view);

    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    EXPECT_EQ(host->DataManager().Data(0x1000A), kDefaultRecord);

    EXPECT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(IsWindowEnabled(page));
    RECT pageRect{}, containerRect{};
    GetClientRect(Container(), &containerRect);
    GetWindowRect(page, &pageRect);
    EXPECT_EQ(pageRect.right - pageRect.left, containerRect.right - containerRect.left);
    EXPECT_EQ(pageRect.bottom - pageRect.top, containerRect.bottom - containerRect.top);
    EXPECT_EQ(host->ChangeMenuState(3), 1);
    EXPECT_EQ(GetFocus(), page);
    EXPECT_EQ(X().CheckMenuState(), 0);
    EXPECT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_FALSE(IsWindowEnabled(page));

    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(PageWindowCount(), 0);
    host->UnloadPlugin();
    EXPECT_EQ(host->Plugin(), nullptr);
}

// The engine may also be opened after initialise: it is open already, and
// the answer is 0; the page goes on talking to the printer through it.
TEST_F(PluginExports, EngineAfterInitialize) {
    ASSERT_EQ(host->Initialize(), 0);
    EXPECT_EQ(X().InitializeEngine(&host->Context()), 0);
    EXPECT_EQ(X().InitializeEngine(&host->Context()), 0);
    // "Play" sounds the chosen pattern through the engine opened at
    // initialise (the first item of the test-pattern box, pattern A).
    HWND play = host->PageControl(1029);
    HWND pattern = host->PageControl(1028);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    ASSERT_TRUE(platform::SelectComboItemAsUser(pattern, 0));
    const size_t before = host->Printer().SoundedPatterns().size();
    ASSERT_TRUE(platform::ClickButton(play));
    EXPECT_EQ(host->Printer().SoundedPatterns().size(), before + 1);
    EXPECT_EQ(host->Finalize(), 0);
}

// A second initialise is refused, creates no second page, and keeps the
// first host context: the default record still goes to the first context's
// data manager.
TEST_F(PluginExports, SecondInitializeKeepsTheFirstContext) {
    ASSERT_EQ(host->Initialize(), 0);
    PluginDataManager otherManager;
    otherManager.AddEntry(0x1000A);
    HostContextOptions otherOptions;
    otherOptions.printerPort = host->Port();
    otherOptions.pluginDataMgr = otherManager.Mgr();
    std::unique_ptr<HostContext> other;
    ASSERT_TRUE(HostContextBuilder::Build(otherOptions, other));
    ASSERT_NE(other, nullptr);

    EXPECT_EQ(X().Initialize(host->Main().Handle(), Container(), other.get()), -3);
    EXPECT_EQ(PageWindowCount(), 1);
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    EXPECT_EQ(host->DataManager().Data(0x1000A), kDefaultRecord);
    EXPECT_TRUE(otherManager.Data(0x1000A).empty());
    EXPECT_EQ(otherManager.Stream(0)->WriteCount(), 0u);
    EXPECT_EQ(host->Finalize(), 0);
}

// The engine is opened once: a later FORMVIEWDLL_InitializeEngine, or the
// initialise that follows one, opens no other. Each case hands one call a
// context whose port leads to a second printer; "Play" then sounds on the
// printer of the first engine opened, and only there.
TEST_F(PluginExports, TheFirstEngineOpenedIsTheOneThePageUses) {
    enum class Call { EngineHost, EngineOther, Initialize };
    enum class Heard { HostPrinter, OtherPrinter };
    static const struct {
        const char* name;
        std::vector<Call> calls;
        Heard heard;
    } cases[] = {
        {"engine, engine again on another port, initialise",
         {Call::EngineHost, Call::EngineOther, Call::Initialize},
         Heard::HostPrinter},
        {"engine on another port, then initialise", {Call::EngineOther, Call::Initialize}, Heard::OtherPrinter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(BuildHost(Options()));
        host->MessageBoxes().SetAnswer(IDOK);
        PrinterSimulator otherPrinter;
        SimPrinterPort otherPort(otherPrinter);
        HostContext otherContext = host->Context();
        otherContext.printerPort = &otherPort;
        for (Call call : c.calls) {
            if (call == Call::Initialize) {
                ASSERT_EQ(host->Initialize(), 0);
            } else {
                ASSERT_EQ(X().InitializeEngine(call == Call::EngineHost ? &host->Context() : &otherContext), 0);
            }
        }
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        ASSERT_TRUE(platform::ClickButton(host->PageControl(1029)));
        const std::vector<uint8_t> patternA = {1};
        EXPECT_EQ(host->Printer().SoundedPatterns(), c.heard == Heard::HostPrinter ? patternA : std::vector<uint8_t>{});
        EXPECT_EQ(otherPrinter.SoundedPatterns(), c.heard == Heard::OtherPrinter ? patternA : std::vector<uint8_t>{});
        EXPECT_EQ(host->Finalize(), 0);
        host.reset();
    }
}

// FORMVIEWDLL_InitializeEngine opens the engine and nothing more: the host
// context is still the one initialise will hand over, so before initialise
// there is no data manager to put the default record into.
TEST_F(PluginExports, InitializeEngineDoesNotTakeTheContext) {
    ASSERT_EQ(X().InitializeEngine(&host->Context()), 0);
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), -1);
    EXPECT_EQ(BuzzerStream()->WriteCount(), 0u);
    EXPECT_TRUE(host->DataManager().Data(0x1000A).empty());
}

// The page window is made with the container's own style bits besides the
// child bit and 0x400, and fills the container's client area before it is
// ever shown. A page made visible (in a shown container) also fills it by
// its own sizing; in a hidden container only the rectangle it is made with
// decides.
TEST_F(PluginExports, PageWindowTakesTheContainersStyleAndArea) {
    enum class ContainerAtInitialize { Shown, Hidden };
    for (ContainerAtInitialize state : {ContainerAtInitialize::Shown, ContainerAtInitialize::Hidden}) {
        SCOPED_TRACE(state == ContainerAtInitialize::Shown ? "shown container" : "hidden container");
        ASSERT_NO_FATAL_FAILURE(BuildHost(Options()));
        const DWORD extra = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
        const LONG containerStyle = GetWindowLongW(Container(), GWL_STYLE);
        SetWindowLongW(Container(), GWL_STYLE, containerStyle | static_cast<LONG>(extra));
        if (state == ContainerAtInitialize::Hidden) ShowWindow(Container(), SW_HIDE);
        ASSERT_EQ(host->Initialize(), 0);
        HWND page = host->PageWindow();
        ASSERT_NE(page, nullptr);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
        EXPECT_EQ(style & extra, extra);
        EXPECT_EQ(style & (WS_CHILD | 0x400u), WS_CHILD | 0x400u);
        EXPECT_FALSE(style & WS_VISIBLE);
        RECT pageRect{}, client{};
        ASSERT_TRUE(platform::GetWindowRectInParent(page, &pageRect));
        ASSERT_TRUE(GetClientRect(Container(), &client));
        EXPECT_EQ(pageRect.left, client.left);
        EXPECT_EQ(pageRect.top, client.top);
        EXPECT_EQ(pageRect.right, client.right);
        EXPECT_EQ(pageRect.bottom, client.bottom);
        EXPECT_EQ(client.right, 760);
        EXPECT_EQ(client.bottom, 570);
        EXPECT_EQ(host->Finalize(), 0);
    }
}

// Every show enables the page that the leave before it disabled, and makes
// it the active window.
TEST_F(PluginExports, EveryShowEnablesAndActivatesThePage) {
    ASSERT_EQ(host->Initialize(), 0);
    HWND page = host->PageWindow();
    ASSERT_NE(page, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetActiveWindow(host->Main().Handle());
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        EXPECT_TRUE(IsWindowVisible(page));
        EXPECT_TRUE(IsWindowEnabled(page));
        EXPECT_EQ(GetActiveWindow(), page);
        ASSERT_EQ(host->ChangeMenuState(1), 0);
        EXPECT_FALSE(IsWindowVisible(page));
        EXPECT_FALSE(IsWindowEnabled(page));
    }
    EXPECT_EQ(host->Finalize(), 0);
}

// A null host context is refused (-3 for initialise, -4 for the engine) and
// not stored: a later initialise with the real context succeeds.
TEST_F(PluginExports, NullContextIsRefused) {
    EXPECT_EQ(X().InitializeEngine(nullptr), -4);
    EXPECT_EQ(X().Initialize(host->Main().Handle(), Container(), nullptr), -3);
    EXPECT_EQ(PageWindowCount(), 0);
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), -1);
    EXPECT_EQ(host->Initialize(), 0);
    EXPECT_EQ(PageWindowCount(), 1);
    EXPECT_EQ(host->Finalize(), 0);
}

// An engine that cannot be opened (no printer port): initialise answers -4
// before making a page, but keeps its context; once the engine opens, a
// repeated initialise goes through.
TEST_F(PluginExports, EngineThatCannotBeOpened) {
    PrinterPort* port = host->Context().printerPort;
    host->Context().printerPort = nullptr;
    EXPECT_EQ(host->Initialize(), -4);
    EXPECT_EQ(PageWindowCount(), 0);
    EXPECT_EQ(X().GetActiveView(), nullptr);
    EXPECT_EQ(host->ChangeMenuState(2), -1);
    EXPECT_EQ(X().InitializeEngine(&host->Context()), -4);
    // The context of the failed call is the controller's now.
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    EXPECT_EQ(host->DataManager().Data(0x1000A), kDefaultRecord);
    EXPECT_EQ(host->Finalize(), -2);

    host->Context().printerPort = port;
    EXPECT_EQ(X().InitializeEngine(&host->Context()), 0);
    EXPECT_EQ(host->Initialize(), 0);
    EXPECT_EQ(PageWindowCount(), 1);
    EXPECT_NE(X().GetActiveView(), nullptr);
    EXPECT_EQ(host->Finalize(), 0);
}

// Before initialise: finalise -2, no view, no menu state, the page codes do
// nothing, the default record is refused without touching the data manager,
// and the page loops answer their empty results.
TEST_F(PluginExports, BeforeInitialize) {
    EXPECT_EQ(host->Finalize(), -2);
    EXPECT_EQ(X().GetActiveView(), nullptr);
    for (int32_t type : {1, 2, 3, 4}) EXPECT_EQ(host->ChangeMenuState(type), -1) << type;
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), -1);
    for (int32_t code : {16, 32, 48, 49, 50}) EXPECT_EQ(X().CallFunction(code, 0), -9995) << code;
    EXPECT_EQ(X().ReadPrinterSettings(), 1);
    EXPECT_EQ(X().CheckMenuState(), 0);
    EXPECT_EQ(BuzzerStream()->SeekCount() + BuzzerStream()->ReadCount() + BuzzerStream()->WriteCount(), 0u);
    EXPECT_TRUE(host->DataManager().Data(0x1000A).empty());
}

// After finalise: no view, no menu state, initialise refused, the page codes
// do nothing, and no page window is left.
TEST_F(PluginExports, AfterFinalize) {
    ASSERT_EQ(host->Initialize(), 0);
    ASSERT_EQ(host->Finalize(), 0);
    EXPECT_EQ(PageWindowCount(), 0);
    EXPECT_EQ(X().GetActiveView(), nullptr);
    for (int32_t type : {1, 2, 3}) EXPECT_EQ(host->ChangeMenuState(type), -1) << type;
    EXPECT_EQ(host->Initialize(), -3);
    EXPECT_EQ(PageWindowCount(), 0);
    for (int32_t code : {16, 32, 48, 49, 50}) EXPECT_EQ(X().CallFunction(code, 0), -9995) << code;
    EXPECT_EQ(X().ReadPrinterSettings(), 1);
    EXPECT_EQ(X().CheckMenuState(), 0);
    // A second finalise is harmless.
    EXPECT_EQ(host->Finalize(), 0);
}

// Function codes that need no page, an unknown one, and the reload code,
// which reads the data manager again.
TEST_F(PluginExports, FunctionCodes) {
    static const struct {
        int32_t code;
        int32_t result;
    } cases[] = {{6, 1}, {35, 1}, {7, -9995}, {0, -9995}, {-1, -9995}, {51, -9995}, {1000, -9995}};
    for (const auto& c : cases)
        EXPECT_EQ(X().CallFunction(c.code, 0), c.result) << "before initialise, code " << c.code;
    ASSERT_EQ(host->Initialize(), 0);
    for (const auto& c : cases) EXPECT_EQ(X().CallFunction(c.code, 123), c.result) << "code " << c.code;

    ASSERT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    const uint32_t readsBefore = BuzzerStream()->ReadCount();
    EXPECT_EQ(X().CallFunction(49, 0), 1);
    EXPECT_GT(BuzzerStream()->ReadCount(), readsBefore);
    EXPECT_EQ(host->Finalize(), 0);
}

// The answer word is set to 0 when given; the result is 1 either way.
TEST_F(PluginExports, DependPluginData) {
    int32_t answer = 77;
    EXPECT_EQ(X().GetDependPluginData(0x1234, &answer), 1);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(X().GetDependPluginData(0, nullptr), 1);
    ASSERT_EQ(host->Initialize(), 0);
    answer = -5;
    EXPECT_EQ(X().GetDependPluginData(-1, &answer), 1);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(host->Finalize(), 0);
}

// Default records: only the plug-in's own type, and only into an entry the
// host registered.
TEST_F(PluginExports, DefaultRecordOnlyForOwnType) {
    ASSERT_EQ(host->Initialize(), 0);
    for (uint32_t type : {0x10001u, 0x10009u, 0x1000Bu, 0x1000Fu, 0u}) {
        EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(type), -1) << type;
        EXPECT_EQ(BuzzerStream()->WriteCount(), 0u);
    }
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    EXPECT_EQ(host->DataManager().Data(0x1000A), kDefaultRecord);
    EXPECT_EQ(host->Finalize(), 0);
}

// A host that registered no entry for the record gets -1.
TEST(PluginExportsNoEntry, DefaultRecordWithoutEntry) {
    platform::UseVirtualClock();
    HostOptions options = Options();
    options.registerBuzzerEntry = false;
    {
        Host host(options);
        ASSERT_NE(host.Plugin(), nullptr) << host.LoadResult();
        ASSERT_EQ(host.Initialize(), 0);
        EXPECT_EQ(host.Plugin()->Exports().SetDefaltDataToPluginDataMgr(0x1000A), -1);
        EXPECT_EQ(host.Finalize(), 0);
    }
    platform::UseRealClock();
}

// Every show reloads the record from the data manager, and the page fills
// its parent again after the container was resized.
TEST_F(PluginExports, ShowingReloadsEveryTime) {
    ASSERT_EQ(host->Initialize(), 0);
    ASSERT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    for (int round = 0; round < 3; ++round) {
        const uint32_t reads = BuzzerStream()->ReadCount();
        host->Container().Resize(0, 0, 500 + 40 * round, 400 + 30 * round);
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        EXPECT_GT(BuzzerStream()->ReadCount(), reads) << "round " << round;
        RECT page{};
        GetWindowRect(host->PageWindow(), &page);
        EXPECT_EQ(page.right - page.left, 500 + 40 * round);
        EXPECT_EQ(page.bottom - page.top, 400 + 30 * round);
        ASSERT_EQ(host->ChangeMenuState(1), 0);
    }
    EXPECT_EQ(host->Finalize(), 0);
}

// A host that hands over no windows gets its page without a window: the
// plug-in does not crash, reports the page as having no parent, and
// finalises cleanly.
TEST_F(PluginExports, InitializeWithoutWindows) {
    EXPECT_EQ(X().Initialize(nullptr, nullptr, &host->Context()), 0);
    EXPECT_EQ(PageWindowCount(), 0);
    EXPECT_NE(X().GetActiveView(), nullptr);
    EXPECT_EQ(host->ChangeMenuState(2), 0);
    EXPECT_EQ(host->ChangeMenuState(3), 0);
    EXPECT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(X().SetDefaltDataToPluginDataMgr(0x1000A), 0);
    EXPECT_EQ(X().CallFunction(49, 0), 1);
    EXPECT_EQ(host->Finalize(), 0);
    EXPECT_EQ(X().GetActiveView(), nullptr);
}

// Unknown menu-state types change nothing.
TEST_F(PluginExports, UnknownMenuState) {
    ASSERT_EQ(host->Initialize(), 0);
    HWND page = host->PageWindow();
    for (int32_t type : {0, 4, -1, 100}) EXPECT_EQ(host->ChangeMenuState(type), -1) << type;
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_EQ(host->ChangeMenuState(4), -1);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(host->Finalize(), 0);
}

// A page window destroyed by the host before finalise takes itself out of the
// controller's list: every export then behaves as with no page, and finalise
// still succeeds.
TEST_F(PluginExports, PageDestroyedBeforeFinalize) {
    ASSERT_EQ(host->Initialize(), 0);
    HWND page = host->PageWindow();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(DestroyWindow(page));
    EXPECT_EQ(PageWindowCount(), 0);
    EXPECT_EQ(X().GetActiveView(), nullptr);
    for (int32_t type : {1, 2, 3}) EXPECT_EQ(host->ChangeMenuState(type), -1);
    EXPECT_EQ(X().CallFunction(49, 0), -9995);
    EXPECT_EQ(X().CheckMenuState(), 0);
    EXPECT_EQ(X().ReadPrinterSettings(), 1);
    EXPECT_EQ(host->Finalize(), 0);
}

// Unloading without finalise still removes the page (the controller's
// destruction finalises), and a new load starts from scratch.
TEST_F(PluginExports, UnloadWithoutFinalizeAndLoadAgain) {
    ASSERT_EQ(host->Initialize(), 0);
    EXPECT_EQ(PageWindowCount(), 1);
    host->UnloadPlugin();
    EXPECT_EQ(PageWindowCount(), 0);

    ASSERT_TRUE(host->LoadPlugin()) << host->LoadResult();
    EXPECT_EQ(X().GetActiveView(), nullptr);
    EXPECT_EQ(host->Finalize(), -2);
    EXPECT_EQ(host->Initialize(), 0);
    EXPECT_EQ(PageWindowCount(), 1);
    EXPECT_EQ(host->Finalize(), 0);
}
