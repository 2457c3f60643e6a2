// The host's calling order, export by export, against the module loaded by
// path on the system's loader and windows: information first, the engine,
// initialisation once, the page's menu states, the no-op and unknown function
// codes, finalisation, and what every export answers after it.
#include "tests/windows/WineHost.h"

namespace windows_test {
namespace {

class HostCallingOrder : public WineHostTest {};

TEST_F(HostCallingOrder, EveryExportAnswersAsTheHostExpects) {
    HostOptions options;
    options.pluginPath = PluginPath();
    host = std::make_unique<Host>(options);
    ASSERT_NE(host->Plugin(), nullptr) << host->LoadResult();
    const PluginExportTable& x = Exports();

    // Before anything else: the information, which needs nothing.
    EXPECT_EQ(x.GetPluginInfo(nullptr), -6);
    PluginInfo info{};
    ASSERT_EQ(x.GetPluginInfo(&info), 0);
    EXPECT_EQ(info.dataType, 0x1000Au);
    EXPECT_EQ(info.version, 0x00010000u);
    EXPECT_EQ(info.dataSize, 64u);
    EXPECT_EQ(x.Finalize(), -2);
    EXPECT_EQ(x.GetActiveView(), nullptr);
    EXPECT_EQ(x.ChangeMenuState(2), -1);

    // The engine, before initialisation and again.
    EXPECT_EQ(x.InitializeEngine(&host->Context()), 0);
    EXPECT_NE(GetModuleHandleW(u"BuzzerSettingEngine.dll"), nullptr) << "the plug-in loads the engine to open it";
    EXPECT_EQ(x.InitializeEngine(&host->Context()), 0);

    // Once: the page window exists, hidden, as child 10 of the container.
    ASSERT_EQ(host->Initialize(), 0);
    HWND pageWindow = host->PageWindow();
    ASSERT_NE(pageWindow, nullptr);
    EXPECT_EQ(GetParent(pageWindow), host->Container().Handle());
    EXPECT_FALSE(IsWindowVisible(pageWindow));
    EXPECT_NE(x.GetActiveView(), nullptr);
    EXPECT_EQ(host->Initialize(), -3);
    EXPECT_EQ(host->PageWindow(), pageWindow) << "no second page";

    EXPECT_EQ(x.SetDefaltDataToPluginDataMgr(kBuzzerType), 0);
    EXPECT_EQ(WordsOf(Stored()), kDefaultWords);
    EXPECT_EQ(x.SetDefaltDataToPluginDataMgr(0x12345), -1);
    int32_t answer = 7;
    EXPECT_EQ(x.GetDependPluginData(99, &answer), 1);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(x.GetDependPluginData(99, nullptr), 1);
    EXPECT_EQ(x.CheckMenuState(), 0);
    EXPECT_EQ(x.CallFunction(6, 0), 1);
    EXPECT_EQ(x.CallFunction(35, 0), 1);
    EXPECT_EQ(x.CallFunction(7, 0), -9995);

    // The menu states.
    EXPECT_EQ(x.ChangeMenuState(4), -1);
    EXPECT_FALSE(IsWindowVisible(pageWindow));
    EXPECT_EQ(x.ChangeMenuState(2), 1);
    EXPECT_TRUE(IsWindowVisible(pageWindow));
    EXPECT_EQ(x.ChangeMenuState(3), 1);
    EXPECT_EQ(x.ChangeMenuState(1), 0);
    EXPECT_FALSE(IsWindowVisible(pageWindow));
    EXPECT_FALSE(IsWindowEnabled(pageWindow));

    // Finalisation destroys the page; the controller stays initialised.
    EXPECT_EQ(x.Finalize(), 0);
    EXPECT_FALSE(IsWindow(pageWindow));
    EXPECT_EQ(host->PageWindow(), nullptr);
    EXPECT_EQ(x.GetActiveView(), nullptr);
    EXPECT_EQ(x.ChangeMenuState(2), -1);
    EXPECT_EQ(host->Initialize(), -3);
    EXPECT_EQ(x.ReadPrinterSettings(), 1) << "no page left to ask";
    EXPECT_EQ(x.CheckMenuState(), 0);

    // Unloading runs the module's clean-up; the module goes away.
    host->UnloadPlugin();
    EXPECT_EQ(GetModuleHandleW(u"QUORLBUZZERSTG.dll"), nullptr);
}

}  // namespace
}  // namespace windows_test
