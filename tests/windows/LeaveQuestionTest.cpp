// The leave question on the system's windows, with a real MessageBoxW: the
// buzzer page always lets the host leave, so a test page that refuses makes
// the controller ask, and the recorder's hook answers the box as the user
// would. The plug-in's own objects are linked into this program, whose
// dialog resource 10 is the page's template; the windows, context, data
// manager, printer port and engine are the reference host's real ones.
#include <gtest/gtest.h>

#include <memory>

#include "buzzer/EngineApi.h"
#include "formview/CSingleFormView.h"
#include "host/hostkit/Host.h"
#include "platform/toolkit.h"
#include "plugin/CFormViewCtrl.h"
#include "plugin/HostContext.h"
#include "tests/support/HostTest.h"

namespace {

class RefusingPage : public CSingleFormView {
public:
    explicit RefusingPage(int* saves) : saves_(saves) {}
    bool CanLeave() override { return false; }
    int32_t IsSettingChanged() override { return 1; }
    int32_t SaveSettings() override {
        ++*saves_;
        return 1;
    }

private:
    int* saves_;
};

class RefusingController : public CFormViewCtrl {
public:
    RefusingController() { pluginDataSize = 64; }
    ~RefusingController() override { CloseEngine(&engineHandle); }
    EngineHandle OpenEngine(PrinterPort* port) override { return EngineApi::OpenEngine(port); }
    void CloseEngine(EngineHandle* handle) override { EngineApi::CloseEngine(handle); }
    void CreatePages() override { pages.push_back(new RefusingPage(&saves)); }

    int saves = 0;
};

class LeaveQuestionOnUser32 : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        HostOptions options;
        options.loadPlugin = false;
        ASSERT_NO_FATAL_FAILURE(BuildHost(options));
        controller = std::make_unique<RefusingController>();
        ASSERT_EQ(controller->Initialize(&host->Context(), CWnd::FromHandle(host->Main().Handle()),
                                         CWnd::FromHandle(host->Container().Handle())),
                  0);
    }
    void TearDown() override {
        controller.reset();
        // What the module's detach does once the controller is gone; here
        // the program plays the module.
        EngineApi::Unload();
        HostTest::TearDown();
    }

    std::unique_ptr<RefusingController> controller;
};

// No keeps the page shown and enabled; Yes hides and disables it without
// saving. The question is the common texts' page messages, each followed by a
// line feed, in a real box with the question icon and Yes and No.
TEST_F(LeaveQuestionOnUser32, NoStaysYesLeavesWithoutSaving) {
    CCommonFormView* page = controller->GetActivePage();
    ASSERT_NE(page, nullptr);
    HWND window = page->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(window));
    ASSERT_EQ(controller->ShowPage(page), 1);

    host->MessageBoxes().SetAnswer(IDNO);
    EXPECT_EQ(controller->LeavePage(page), -5);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindowEnabled(window));
    const auto boxes = host->MessageBoxes().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Larkspur Utility");
    EXPECT_EQ(boxes[0].text, u"The settings have been changed.\nDo you want to leave this page without saving them?\n");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    // The system gives a box the top-level window of the owner it was asked
    // for (the page) as its owner.
    EXPECT_EQ(boxes[0].owner, GetAncestor(window, GA_ROOT));
    EXPECT_EQ(boxes[0].owner, host->Main().Handle());

    host->MessageBoxes().SetAnswer(IDYES);
    EXPECT_EQ(controller->LeavePage(page), 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_EQ(host->MessageBoxes().Count(), 2u);
    EXPECT_EQ(controller->saves, 0);

    EXPECT_EQ(controller->Finalize(), 0);
    EXPECT_FALSE(IsWindow(window)) << "finalising destroys the page window";
}

// The page window is made from this program's dialog resource 10: the form
// view looks its template up in the module whose code constructed it.
TEST_F(LeaveQuestionOnUser32, PageWindowComesFromTheProgramsDialogResource) {
    CCommonFormView* page = controller->GetActivePage();
    ASSERT_NE(page, nullptr);
    HWND window = page->GetSafeHwnd();
    EXPECT_EQ(GetDlgCtrlID(window), 10);
    EXPECT_EQ(GetParent(window), host->Container().Handle());
    int children = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 26);
    EXPECT_NE(GetDlgItem(window, 1015), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), page) << "the page object is the window's from its creation";
}

}  // namespace
