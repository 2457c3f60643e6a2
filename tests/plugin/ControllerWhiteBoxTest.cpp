// The view controller's flows that the buzzer page cannot reach on its own:
// a page that refuses to be left (the leave question), several pages with
// null entries, a pre-initialisation hook that fails, a page whose window
// cannot be made, and the header helpers. The plug-in's own sources are
// compiled into this test; the windows, context, data manager, printer port
// and engine are the reference host's real ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "buzzer/EngineApi.h"
#include "formview/CSingleFormView.h"
#include "host/hostkit/Host.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/toolkit.h"
#include "plugin/CBUZZERSTGViewCtrl.h"
#include "plugin/CFormViewCtrl.h"
#include "plugin/HostContext.h"
#include "plugin/PluginData.h"
#include "tests/support/HostTest.h"
#include "tests/support/TempFolder.h"

namespace {

// What a test page did, kept outside the page because its window deletes it.
struct PageLog {
    int initialUpdates = 0;
    int saves = 0;
    int changedQuestions = 0;
    int loads = 0;
    bool deleted = false;
};

class TestPage : public CSingleFormView {
public:
    TestPage(PageLog& log, bool canLeave, int32_t changed, int32_t menuState = 0, int32_t printerResult = 1,
             bool failCreate = false, bool skipDestroy = false)
        : log_(log),
          canLeave_(canLeave),
          changed_(changed),
          menuState_(menuState),
          printerResult_(printerResult),
          failCreate_(failCreate),
          skipDestroy_(skipDestroy) {}
    ~TestPage() override { log_.deleted = true; }

    BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context) override {
        if (failCreate_) return FALSE;
        return CSingleFormView::Create(className, title, style, rect, parent, id, context);
    }
    void OnInitialUpdate() override {
        ++log_.initialUpdates;
        CSingleFormView::OnInitialUpdate();
    }
    bool CanLeave() override { return canLeave_; }
    int32_t IsSettingChanged() override {
        ++log_.changedQuestions;
        return changed_;
    }
    int32_t SaveSettings() override {
        ++log_.saves;
        return 1;
    }
    void LoadSettings() override { ++log_.loads; }
    int32_t GetMenuState() override { return menuState_; }
    int32_t ReadPrinterSettings() override { return printerResult_; }
    bool SkipDestroyAtFinalize() override { return skipDestroy_; }

private:
    PageLog& log_;
    bool canLeave_;
    int32_t changed_;
    int32_t menuState_;
    int32_t printerResult_;
    bool failCreate_;
    bool skipDestroy_;
};

struct PageSetup {
    bool canLeave = true;
    int32_t changed = 0;
    int32_t menuState = 0;
    int32_t printerResult = 1;
    bool failCreate = false;
    bool skipDestroy = false;
    bool nullEntry = false;  // a null element in the list instead of a page
};

class TestController : public CFormViewCtrl {
public:
    TestController(std::vector<PageSetup> setups, std::vector<PageLog>& logs)
        : setups_(std::move(setups)), logs_(logs) {
        logs_.resize(setups_.size());
        pluginDataSize = 64;
    }
    // A plug-in's controller opens its own engine; this one uses the real one.
    ~TestController() override { CloseEngine(&engineHandle); }
    EngineHandle OpenEngine(PrinterPort* port) override { return EngineApi::OpenEngine(port); }
    void CloseEngine(EngineHandle* handle) override { EngineApi::CloseEngine(handle); }

    int32_t PreInitialize() override { return preInitializeResults_.empty() ? 0 : Next(); }
    void CreatePages() override {
        for (size_t i = 0; i < setups_.size(); ++i) {
            const PageSetup& s = setups_[i];
            pages.push_back(s.nullEntry ? nullptr
                                        : new TestPage(logs_[i], s.canLeave, s.changed, s.menuState, s.printerResult,
                                                       s.failCreate, s.skipDestroy));
        }
    }
    void OnPageShown() override { ++pageShown; }

    std::vector<int32_t> preInitializeResults_;
    int pageShown = 0;

private:
    int32_t Next() {
        const int32_t r = preInitializeResults_.front();
        preInitializeResults_.erase(preInitializeResults_.begin());
        return r;
    }
    std::vector<PageSetup> setups_;
    std::vector<PageLog>& logs_;
};

class ControllerWhiteBox : public testsupport::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        HostOptions options;
        options.loadPlugin = false;
        BuildHost(options);
    }
    void TearDown() override {
        controller.reset();
        // What the module's detach does once the controller is gone; here
        // the test program plays the module.
        EngineApi::Unload();
        HostTest::TearDown();
    }

    TestController& Make(std::vector<PageSetup> setups) {
        controller = std::make_unique<TestController>(std::move(setups), logs);
        return *controller;
    }
    int32_t Initialize() {
        return controller->Initialize(&host->Context(), CWnd::FromHandle(host->Main().Handle()),
                                      CWnd::FromHandle(host->Container().Handle()));
    }

    std::vector<PageLog> logs;
    std::unique_ptr<TestController> controller;
};

}  // namespace

// A page that refuses to be left makes the controller ask; No keeps the page
// shown and enabled, Yes hides it without saving. The question joins the
// common texts' page messages, each followed by a line feed.
TEST_F(ControllerWhiteBox, LeaveQuestionWhenAPageRefuses) {
    TestController& ctrl = Make({PageSetup{.canLeave = false, .changed = 1}});
    ASSERT_EQ(Initialize(), 0);
    CCommonFormView* page = ctrl.GetActivePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ctrl.ShowPage(page), 1);
    EXPECT_EQ(ctrl.pageShown, 1);

    host->MessageBoxes().SetAnswer(IDNO);
    EXPECT_EQ(ctrl.LeavePage(page), -5);
    EXPECT_TRUE(IsWindowVisible(page->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(page->GetSafeHwnd()));
    const auto boxes = host->MessageBoxes().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Larkspur Utility");
    EXPECT_EQ(boxes[0].text, u"The settings have been changed.\nDo you want to leave this page without saving them?\n");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].owner, page->GetSafeHwnd());

    host->MessageBoxes().SetAnswer(IDYES);
    EXPECT_EQ(ctrl.LeavePage(page), 0);
    EXPECT_FALSE(IsWindowVisible(page->GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(page->GetSafeHwnd()));
    EXPECT_EQ(logs[0].saves, 0);
    EXPECT_EQ(logs[0].changedQuestions, 0);
    EXPECT_EQ(ctrl.Finalize(), 0);
    EXPECT_TRUE(logs[0].deleted);
}

// The common texts, and with them the leave question, come from the file of
// the host's language, not from the English one.
TEST_F(ControllerWhiteBox, LeaveQuestionInTheHostsLanguage) {
    static const struct {
        uint32_t languageId;
        const char16_t* question;
    } cases[] = {
        {0x0409, u"The settings have been changed.\nDo you want to leave this page without saving them?\n"},
        {0x0407,
         u"Die Einstellungen wurden geändert.\nMöchten Sie diese Seite verlassen, ohne die Änderungen zu "
         u"speichern?\n"},
        {0x0411, u"設定が変更されています。\n変更を保存せずにこのページから移動しますか？\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language 0x" << std::hex << c.languageId);
        controller.reset();
        HostOptions options;
        options.loadPlugin = false;
        options.languageId = c.languageId;
        ASSERT_NO_FATAL_FAILURE(BuildHost(options));
        TestController& ctrl = Make({PageSetup{.canLeave = false}});
        ASSERT_EQ(Initialize(), 0);
        CCommonFormView* page = ctrl.GetActivePage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(ctrl.ShowPage(page), 1);
        host->MessageBoxes().SetAnswer(IDNO);
        EXPECT_EQ(ctrl.LeavePage(page), -5);
        const auto boxes = host->MessageBoxes().Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(ctrl.Finalize(), 0);
    }
}

// With only the English file, each page shows the fallback notice once: the
// flag is the page's own. The first page's notice switches the context to
// English, so the second page finds its file; when the host asks for the
// other language again, loading the texts anew brings the notice to the
// second page only.
TEST_F(ControllerWhiteBox, EnglishNoticeOncePerPage) {
    testsupport::TempFolder languages("controller-lang");
    std::filesystem::copy_file(
        std::filesystem::path(platform::Utf16ToUtf8(Host::DefaultLanguageDirectory())) / "0409.DAT",
        languages.File("0409.DAT"));
    HostOptions options;
    options.loadPlugin = false;
    options.languageId = 0x0411;
    options.languageDir = languages.Path16();
    ASSERT_NO_FATAL_FAILURE(BuildHost(options));
    TestController& ctrl = Make({PageSetup{}, PageSetup{}});
    ASSERT_EQ(Initialize(), 0);
    ASSERT_EQ(ctrl.pages.size(), 2u);
    EXPECT_EQ(host->MessageBoxes().Count(), 1u);
    EXPECT_EQ(host->Context().languageId, 0x0409u);

    host->Context().languageId = 0x0411;
    EXPECT_EQ(ctrl.pages[0]->LoadPageTexts(), 1);
    EXPECT_EQ(host->MessageBoxes().Count(), 1u) << "the first page showed its notice already";
    host->Context().languageId = 0x0411;
    EXPECT_EQ(ctrl.pages[1]->LoadPageTexts(), 1);
    const auto boxes = host->MessageBoxes().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
        EXPECT_EQ(box.text, u"Could not find the required files.\nDisplaying the screen in English.");
    EXPECT_EQ(ctrl.Finalize(), 0);
}

// Leaving stores once when any page changed, through the page being left, and
// asks the pages only until one answered "changed"; unchanged pages store
// nothing. Null entries are skipped everywhere.
TEST_F(ControllerWhiteBox, LeaveStoresOnceWhenAnyPageChanged) {
    TestController& ctrl =
        Make({PageSetup{}, PageSetup{.nullEntry = true}, PageSetup{.changed = 1}, PageSetup{.changed = 1}});
    ASSERT_EQ(Initialize(), 0);
    CCommonFormView* first = ctrl.GetActivePage();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ctrl.ShowPage(first), 1);
    EXPECT_EQ(ctrl.LeavePage(first), 0);
    EXPECT_EQ(logs[0].saves, 1);
    EXPECT_EQ(logs[2].saves, 0);
    EXPECT_EQ(logs[3].saves, 0);
    EXPECT_EQ(logs[0].changedQuestions, 1);
    EXPECT_EQ(logs[2].changedQuestions, 1);
    EXPECT_EQ(logs[3].changedQuestions, 0);
    EXPECT_EQ(host->MessageBoxes().Count(), 0u);
    EXPECT_EQ(ctrl.Finalize(), 0);
    for (size_t i : {0u, 2u, 3u}) EXPECT_TRUE(logs[i].deleted) << i;
}

TEST_F(ControllerWhiteBox, LeaveUnchangedStoresNothing) {
    TestController& ctrl = Make({PageSetup{}, PageSetup{}});
    ASSERT_EQ(Initialize(), 0);
    CCommonFormView* page = ctrl.GetActivePage();
    ASSERT_EQ(ctrl.ShowPage(page), 1);
    EXPECT_EQ(ctrl.LeavePage(page), 0);
    EXPECT_EQ(logs[0].saves + logs[1].saves, 0);
    EXPECT_EQ(logs[0].changedQuestions + logs[1].changedQuestions, 2);
    EXPECT_FALSE(IsWindowVisible(page->GetSafeHwnd()));
    EXPECT_EQ(ctrl.Finalize(), 0);
}

// The menu-state and printer-settings loops answer the last page's result and
// skip null entries.
TEST_F(ControllerWhiteBox, LoopsAnswerTheLastPage) {
    TestController& ctrl = Make({PageSetup{.menuState = 5, .printerResult = -7},
                                 PageSetup{.menuState = 9, .printerResult = 3}, PageSetup{.nullEntry = true}});
    EXPECT_EQ(ctrl.CheckMenuState(), 0);
    EXPECT_EQ(ctrl.ReadPrinterSettings(), 1);
    ASSERT_EQ(Initialize(), 0);
    EXPECT_EQ(ctrl.CheckMenuState(), 9);
    EXPECT_EQ(ctrl.ReadPrinterSettings(), 3);
    EXPECT_EQ(ctrl.Finalize(), 0);
}

// A failing pre-initialisation answers its result and creates nothing, but
// keeps the context; the next call may succeed.
TEST_F(ControllerWhiteBox, PreInitializeFailure) {
    TestController& ctrl = Make({PageSetup{}});
    ctrl.preInitializeResults_ = {-42, 0};
    EXPECT_EQ(Initialize(), -42);
    EXPECT_EQ(ctrl.hostContext, &host->Context());
    EXPECT_TRUE(ctrl.pages.empty());
    EXPECT_EQ(ctrl.engineHandle, 0u);
    EXPECT_EQ(ctrl.initialized, 0);
    EXPECT_EQ(Initialize(), 0);
    EXPECT_EQ(ctrl.pages.size(), 1u);
    EXPECT_EQ(ctrl.activeIndex, 0);
    EXPECT_NE(ctrl.engineHandle, 0u);
    EXPECT_EQ(ctrl.Finalize(), 0);
    EXPECT_EQ(ctrl.engineHandle, 0u);
    EXPECT_EQ(ctrl.initialized, 1);
    EXPECT_EQ(ctrl.activeIndex, 0);
}

// A page whose window cannot be made stays listed, is hidden and initialised;
// finalise deletes it, as nothing else would.
TEST_F(ControllerWhiteBox, PageWithoutWindow) {
    TestController& ctrl = Make({PageSetup{.failCreate = true}});
    ASSERT_EQ(Initialize(), 0);
    ASSERT_EQ(ctrl.pages.size(), 1u);
    ASSERT_NE(ctrl.pages[0], nullptr);
    EXPECT_EQ(ctrl.pages[0]->GetSafeHwnd(), nullptr);
    EXPECT_EQ(logs[0].initialUpdates, 1);
    EXPECT_EQ(ctrl.pagesCreated, 1);
    EXPECT_EQ(ctrl.ShowPage(ctrl.pages[0]), 0);  // no parent window
    EXPECT_EQ(ctrl.FocusPage(ctrl.pages[0]), 0);
    EXPECT_EQ(ctrl.Finalize(), 0);
    EXPECT_TRUE(logs[0].deleted);
    EXPECT_TRUE(ctrl.pages.empty());
}

// A page that asks to be kept is taken off the list but not destroyed, and no
// longer points back at the controller, which may go before its window does.
TEST_F(ControllerWhiteBox, PageKeptAtFinalizeOutlivesTheController) {
    TestController& ctrl = Make({PageSetup{.skipDestroy = true}});
    ASSERT_EQ(Initialize(), 0);
    CCommonFormView* page = ctrl.GetActivePage();
    ASSERT_NE(page, nullptr);
    HWND window = page->GetSafeHwnd();
    EXPECT_EQ(ctrl.Finalize(), 0);
    EXPECT_TRUE(ctrl.pages.empty());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(logs[0].deleted);
    EXPECT_EQ(page->viewCtrl, nullptr);
    controller.reset();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(logs[0].deleted);
}

// The page windows take the container's style plus the child bit and 0x400,
// fill its client area, and get the page's id; the controller hands each page
// itself and the engine handle.
TEST_F(ControllerWhiteBox, PageWindowsInTheContainer) {
    TestController& ctrl = Make({PageSetup{}});
    ASSERT_EQ(Initialize(), 0);
    CCommonFormView* page = ctrl.GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->viewCtrl, &ctrl);
    EXPECT_EQ(page->commCtrl.engineHandle, ctrl.engineHandle);
    HWND window = page->GetSafeHwnd();
    EXPECT_EQ(GetParent(window), host->Container().Handle());
    EXPECT_EQ(GetDlgCtrlID(window), 10);
    const DWORD containerStyle = static_cast<DWORD>(GetWindowLongW(host->Container().Handle(), GWL_STYLE));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | 0x400u), WS_CHILD | 0x400u);
    EXPECT_EQ(style & containerStyle & ~DWORD(WS_VISIBLE), containerStyle & ~DWORD(WS_VISIBLE));
    EXPECT_FALSE(IsWindowVisible(window));
    // The page's initial update ran exactly once; showing does not repeat it.
    EXPECT_EQ(ctrl.ShowPage(page), 1);
    EXPECT_EQ(logs[0].initialUpdates, 1);
    EXPECT_EQ(ctrl.Finalize(), 0);
}

// The header helpers clear what they own and fill the signature and values.
TEST_F(ControllerWhiteBox, HeaderHelpers) {
    CBUZZERSTGViewCtrl ctrl;
    std::vector<uint8_t> record(40, 0xEE);
    EXPECT_EQ(ctrl.FillPluginDataHeader(record.data()), record.data());
    const uint8_t filled[32] = {0x50, 0x4E, 0x44, 0x00, 0x0A, 0x00, 0x01, 0x00,
                                0x00, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(record.data(), filled, 32));
    EXPECT_EQ(record[32], 0xEE);

    std::vector<uint8_t> other(40, 0xEE);
    EXPECT_EQ(ctrl.FillPluginDataHeaderWith(other.data(), 0x10003, 0x00020001, 0x30), other.data());
    const uint8_t with[32] = {0x50, 0x4E, 0x44, 0x00, 0x03, 0x00, 0x01, 0x00,
                              0x01, 0x00, 0x02, 0x00, 0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(other.data(), with, 32));
    EXPECT_EQ(ctrl.FillPluginDataHeader(nullptr), nullptr);
    EXPECT_EQ(ctrl.FillPluginDataHeaderWith(nullptr, 1, 2, 3), nullptr);

    // The base controller's own answers.
    CFormViewCtrl base;
    EXPECT_EQ(base.pluginDataSize, 0u);
    std::vector<uint8_t> baseRecord(32, 0xEE);
    base.FillPluginDataHeader(baseRecord.data());
    EXPECT_EQ(baseRecord[12], 0);
    EXPECT_EQ(base.WriteDefaultPluginData(0x1000A), 1);
    EXPECT_EQ(base.CallFunction(6, 0), 1);
    for (int32_t code : {16, 32, 35, 48, 49, 50, 7}) EXPECT_EQ(base.CallFunction(code, 0), -9995) << code;
    EXPECT_EQ(base.Finalize(), -2);
    EXPECT_EQ(base.GetActivePage(), nullptr);
}
