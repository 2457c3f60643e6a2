// The reference host's main window as the plug-in sees it: the printer state
// from the port, the progress hooks, the settings-saved count and a posted
// close.
#include <gtest/gtest.h>

#include "engine/PrinterSimulator.h"
#include "formview/HostMessages.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/SimPrinterPort.h"
#include "platform/platform.h"
#include "tests/support/HostTest.h"

namespace {

class HostWindowsTest : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        HostOptions options;
        options.loadPlugin = false;
        BuildHost(options);
    }

    int32_t AskPrinterState() {
        int32_t state = 12345;
        SendMessageW(host->Main().Handle(), UWM_GET_PRINTER_STATE, reinterpret_cast<WPARAM>(&state), 0);
        return state;
    }
};

TEST_F(HostWindowsTest, MainWindowAndContainerAreShown) {
    EXPECT_TRUE(IsWindowVisible(host->Main().Handle()));
    EXPECT_TRUE(IsWindowVisible(host->Container().Handle()));
    EXPECT_EQ(GetParent(host->Container().Handle()), host->Main().Handle());
}

TEST_F(HostWindowsTest, PrinterStateComesFromThePort) {
    static const struct {
        const char* setting;
        int32_t state;
    } cases[] = {{"status=16", 16}, {"status=100", 100}, {"status=0", 0}, {"status=fail", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string error;
        ASSERT_TRUE(host->Printer().Configure(c.setting, &error)) << error;
        EXPECT_EQ(AskPrinterState(), c.state);
    }
    EXPECT_EQ(host->Main().PrinterStateQueries(), static_cast<int>(std::size(cases)));
}

// A port the plug-in left closed is opened again before the state is asked.
TEST_F(HostWindowsTest, ClosedPortIsReopenedForTheStateQuery) {
    host->Port()->Close();
    ASSERT_EQ(host->SimPort().IsOpen(), 0);
    EXPECT_EQ(AskPrinterState(), 0);
    EXPECT_NE(host->SimPort().IsOpen(), 0);

    // A port that cannot be opened answers as a failed query.
    host->Port()->Close();
    std::string error;
    ASSERT_TRUE(host->Printer().Configure("open-fail=1", &error)) << error;
    EXPECT_EQ(AskPrinterState(), -1);
    EXPECT_EQ(AskPrinterState(), 0) << "the next query opens it";
}

TEST_F(HostWindowsTest, NoPortAnswersMinusOne) {
    host->UsePrinterPort(nullptr);
    EXPECT_EQ(AskPrinterState(), -1);
}

TEST_F(HostWindowsTest, SettingsSavedIsCounted) {
    int observed = 0;
    host->Main().SetSettingsSavedObserver([&] { ++observed; });
    for (int i = 0; i < 3; ++i) SendMessageW(host->Main().Handle(), UWM_SETTINGS_SAVED, 0, 0);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 3);
    EXPECT_EQ(observed, 3);
}

TEST_F(HostWindowsTest, PostedCloseIsRecordedWhenPumped) {
    bool told = false;
    host->Main().SetCloseObserver([&] { told = true; });
    ASSERT_TRUE(PostMessageW(host->Main().Handle(), WM_CLOSE, 0, 0));
    EXPECT_FALSE(host->Main().IsClosed());
    EXPECT_GE(MainWindow::PumpPending(), 1);
    EXPECT_TRUE(host->Main().IsClosed());
    EXPECT_TRUE(told);
    EXPECT_TRUE(IsWindow(host->Main().Handle())) << "the owner destroys the window after finalising";
}

// Without progress hooks a host offers no progress window.
TEST(MainWindowTest, WithoutProgressHooksThereIsNoProgressWindow) {
    MainWindow main;
    EXPECT_EQ(SendMessageW(main.Handle(), UWM_CREATE_PROGRESS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(main.Handle(), UWM_RUN_PROGRESS, 0, 0), 0);
}

}  // namespace
