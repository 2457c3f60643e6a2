// The exports' own promises, which a host cannot provoke through the real
// controller: the result of each export when there is no controller, and that
// nothing thrown below an export reaches the host. The plug-in's sources are
// compiled into this test, so its application object is this program's
// current application and the exports are plain functions here.
#include <gtest/gtest.h>

#include <stdexcept>

#include "formview/CSingleFormView.h"
#include "platform/toolkit.h"
#include "plugin/CBUZZERSTGViewCtrl.h"
#include "plugin/CQUORLBUZZERSTGApp.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "tests/support/LeakCheckedTest.h"

extern "C" {
int32_t WINAPI FORMVIEWDLL_Initialize(HWND mainWindow, HWND containerWindow, HostContext* context);
int32_t WINAPI FORMVIEWDLL_InitializeEngine(HostContext* context);
int32_t WINAPI FORMVIEWDLL_Finalize();
void* WINAPI FORMVIEWDLL_GetActiveView();
int32_t WINAPI FORMVIEWDLL_ChangeMenuState(int32_t type);
int32_t WINAPI FORMVIEWDLL_GetPluginInfo(PluginInfo* info);
int32_t WINAPI FORMVIEWDLL_ReadPrinterSettings();
int32_t WINAPI FORMVIEWDLL_SetDefaltDataToPluginDataMgr(uint32_t dataType);
int32_t WINAPI FORMVIEWDLL_GetDependPluginData(int32_t value, int32_t* answer);
int32_t WINAPI FORMVIEWDLL_CallFunction(int32_t code, int32_t argument);
int32_t WINAPI FORMVIEWDLL_CheckMenuState();
}

namespace {

// A page whose hooks throw while armed (never at destruction).
class ThrowingPage : public CSingleFormView {
public:
    explicit ThrowingPage(const bool& armed) : armed_(armed) {}
    bool CanLeave() override { return Throw<bool>(true); }
    int32_t ReadPrinterSettings() override { return Throw<int32_t>(1); }
    bool SkipDestroyAtFinalize() override { return Throw<bool>(false); }
    int32_t GetMenuState() override { return Throw<int32_t>(0); }

private:
    template <typename T>
    T Throw(T value) {
        if (armed_) throw std::runtime_error("page hook failed");
        return value;
    }
    const bool& armed_;
};

class ThrowingCtrl : public CBUZZERSTGViewCtrl {
public:
    ThrowingCtrl() {
        // One page without a window, made active, so the page paths run.
        pages.push_back(new ThrowingPage(armed));
        activeIndex = 0;
        initialized = 1;
    }
    ~ThrowingCtrl() override { armed = false; }

    int32_t WriteDefaultPluginData(PluginDataType) override { throw std::bad_alloc(); }
    int32_t GetDependPluginData(int32_t, int32_t*) override { throw std::logic_error("depend"); }
    int32_t CallFunction(int32_t, int32_t) override { throw 42; }
    int32_t PreInitialize() override { throw std::runtime_error("pre"); }

    bool armed = true;
};

class ExportsWhiteBox : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        app = DYNAMIC_DOWNCAST(CQUORLBUZZERSTGApp, AfxGetApp());
        ASSERT_NE(app, nullptr);
        saved = app->viewCtrl;
        app->viewCtrl = nullptr;
    }
    void TearDown() override {
        if (app != nullptr) app->viewCtrl = saved;
        LeakCheckedTest::TearDown();
    }

    CQUORLBUZZERSTGApp* app = nullptr;
    CBUZZERSTGViewCtrl* saved = nullptr;
};

}  // namespace

// Without a controller every export answers at once with its own result.
TEST_F(ExportsWhiteBox, NoController) {
    HostContext context{};
    EXPECT_EQ(FindViewCtrl(), nullptr);
    EXPECT_EQ(FORMVIEWDLL_Initialize(nullptr, nullptr, &context), -1);
    EXPECT_EQ(FORMVIEWDLL_InitializeEngine(&context), -1);
    EXPECT_EQ(FORMVIEWDLL_Finalize(), 0);
    EXPECT_EQ(FORMVIEWDLL_GetActiveView(), nullptr);
    EXPECT_EQ(FORMVIEWDLL_ChangeMenuState(2), -1);
    EXPECT_EQ(FORMVIEWDLL_GetPluginInfo(nullptr), -6);
    PluginInfo info{7, 8, 9};
    EXPECT_EQ(FORMVIEWDLL_GetPluginInfo(&info), -1);
    EXPECT_EQ(info.dataType, 7u);
    EXPECT_EQ(FORMVIEWDLL_ReadPrinterSettings(), -1);
    EXPECT_EQ(FORMVIEWDLL_SetDefaltDataToPluginDataMgr(0x1000A), -1);
    int32_t answer = 5;
    EXPECT_EQ(FORMVIEWDLL_GetDependPluginData(0, &answer), -1);
    EXPECT_EQ(answer, 5);
    EXPECT_EQ(FORMVIEWDLL_CallFunction(6, 0), 0);
    EXPECT_EQ(FORMVIEWDLL_CheckMenuState(), 0);
}

// Whatever the controller or a page throws, the export answers its result for
// a missing controller and the host goes on.
TEST_F(ExportsWhiteBox, NothingThrownCrossesAnExport) {
    ThrowingCtrl ctrl;
    app->viewCtrl = &ctrl;
    HostContext context{};
    EXPECT_EQ(FORMVIEWDLL_Initialize(nullptr, nullptr, &context), -3);  // already initialised: no hook runs
    ctrl.initialized = 0;
    EXPECT_EQ(FORMVIEWDLL_Initialize(nullptr, nullptr, &context), -1);
    ctrl.initialized = 1;
    EXPECT_EQ(FORMVIEWDLL_ChangeMenuState(1), -1);
    EXPECT_EQ(FORMVIEWDLL_ReadPrinterSettings(), -1);
    EXPECT_EQ(FORMVIEWDLL_SetDefaltDataToPluginDataMgr(0x1000A), -1);
    EXPECT_EQ(FORMVIEWDLL_GetDependPluginData(0, nullptr), -1);
    EXPECT_EQ(FORMVIEWDLL_CallFunction(6, 0), 0);
    EXPECT_EQ(FORMVIEWDLL_CheckMenuState(), 0);
    EXPECT_EQ(FORMVIEWDLL_Finalize(), 0);
    // The plug-in info needs no hook and still works.
    PluginInfo info{};
    EXPECT_EQ(FORMVIEWDLL_GetPluginInfo(&info), 0);
    EXPECT_EQ(info.dataSize, 64u);
    ctrl.armed = false;
    app->viewCtrl = nullptr;
}
