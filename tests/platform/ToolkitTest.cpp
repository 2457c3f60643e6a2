// The toolkit classes: message maps (chained, with a second base class),
// form views from templates, DDX_Control and DDX_Radio, reflected colour
// requests, FromHandle, the view deleting itself with its window, brushes,
// the calendar time and each module's own application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"

using namespace platform_test;

namespace {

enum TemplateIds : UINT { kPageTemplate = 10 };
enum ControlIds : int { IDC_FIRST = 1001, IDC_SECOND = 1002, IDC_THIRD = 1003, IDC_COMBO = 1004, IDC_SET = 1005 };
constexpr UINT UWM_TEST = WM_USER + 5;

const platform::DialogControl kPageControls[] = {
    {IDC_FIRST, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, u"First", 7, 7, 50, 10},
    {IDC_SECOND, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, u"Second", 7, 20, 50, 10},
    {IDC_THIRD, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, u"Third", 7, 33, 50, 10},
    {IDC_COMBO, u"ComboBox", CBS_DROPDOWNLIST | WS_GROUP | WS_VISIBLE, nullptr, 70, 7, 60, 80},
    {IDC_SET, u"Button", BS_PUSHBUTTON | WS_VISIBLE, u"Set", 70, 30, 40, 14},
};
const platform::DialogTemplate kPageDialog = {
    kPageTemplate, 200, 100, u"MS Shell Dlg", 8, 0, kPageControls, sizeof(kPageControls) / sizeof(kPageControls[0])};

}  // namespace

PLATFORM_MODULE_RESOURCES(&kPageDialog)

namespace {

// The program's own application object: a module must never find it.
CWinApp theProgramApp(u"platform_toolkit_test");

struct IExtra {
    virtual ~IExtra() = default;
    virtual int Extra() = 0;
};

// A radio button that answers reflected colour requests with no brush (the
// parent colours it), counting them.
class CCountingRadio : public CButton {
public:
    int requests = 0;
    UINT lastKind = 0;
    CBrush brush;  // never created

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
        ++requests;
        lastKind = ctlColor;
        return nullptr;  // the parent colours it
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingRadio, CButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A button that colours itself.
class CColouredButton : public CButton {
public:
    CColouredButton() { brush.CreateSolidBrush(RGB(255, 0, 0)); }
    CBrush brush;

protected:
    HBRUSH CtlColor(CDC* dc, UINT) {
        dc->SetTextColor(RGB(0, 0, 255));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredButton, CButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

struct Log {
    std::vector<std::string> events;
    int destroyed = 0;
};

class CBasePage : public CFormView {
public:
    explicit CBasePage(Log& log) : CFormView(kPageTemplate), log_(log) {}
    ~CBasePage() override { ++log_.destroyed; }

protected:
    void OnSize(UINT type, int cx, int cy) {
        CFormView::OnSize(type, cx, cy);
        log_.events.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    Log& log_;

private:
    void OnFirst() { log_.events.push_back("base first"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBasePage, CFormView)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_FIRST, &CBasePage::OnFirst)
END_MESSAGE_MAP()

// The page: its window base first, an interface second.
class CTestPage : public CBasePage, public IExtra {
public:
    explicit CTestPage(Log& log) : CBasePage(log) {}
    int Extra() override { return 5; }
    void DoDataExchange(CDataExchange* pDX) override {
        CBasePage::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_FIRST, first);
        DDX_Control(pDX, IDC_COMBO, combo);
        DDX_Control(pDX, IDC_SET, setButton);
        DDX_Radio(pDX, IDC_FIRST, choice);
    }
    CCountingRadio first;
    CComboBox combo;
    CColouredButton setButton;
    int choice = 1;

private:
    void OnSecond() { log_.events.push_back("second " + std::to_string(Extra())); }
    void OnCombo() { log_.events.push_back("combo " + std::to_string(combo.GetCurSel())); }
    LRESULT OnTest(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l + Extra()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPage, CBasePage)
ON_BN_CLICKED(IDC_SECOND, &CTestPage::OnSecond)
ON_CBN_SELCHANGE(IDC_COMBO, &CTestPage::OnCombo)
ON_MESSAGE(UWM_TEST, &CTestPage::OnTest)
END_MESSAGE_MAP()

// The interface first and the window base second: the handlers still get the
// right object.
class CInterfaceFirstPage : public IExtra, public CFormView {
public:
    explicit CInterfaceFirstPage(Log& log) : CFormView(kPageTemplate), log_(log) {}
    int Extra() override { return marker; }
    int marker = 31;

private:
    void OnSet() { log_.events.push_back("set " + std::to_string(Extra())); }
    Log& log_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInterfaceFirstPage, CFormView)
ON_BN_CLICKED(IDC_SET, &CInterfaceFirstPage::OnSet)
END_MESSAGE_MAP()

class ToolkitTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        host = CreateWindowExW(0, HandlerClass(), u"Container", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
    }
    void TearDown() override {
        if (IsWindow(host)) DestroyWindow(host);
        LeakCheckedTest::TearDown();
    }
    template <typename Page>
    Page* MakePage(Log& log, DWORD style = WS_CHILD | WS_VISIBLE) {
        auto* page = new Page(log);
        RECT r{0, 0, 400, 300};
        EXPECT_TRUE(page->Create(nullptr, nullptr, style, r, CWnd::FromHandle(host), kPageTemplate));
        page->OnInitialUpdate();
        return page;
    }
    HWND host = nullptr;
};

// The page's window holds the template's controls; the maps of the class and
// of its base both reach their handlers; custom messages return results.
TEST_F(ToolkitTest, MessageMapsChainAndWorkWithSecondBase) {
    Log log;
    CTestPage* page = MakePage<CTestPage>(log);
    HWND hwnd = page->m_hWnd;
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetParent(hwnd), host);
    EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(kPageTemplate));
    ASSERT_NE(page->GetDlgItem(IDC_COMBO), nullptr);
    EXPECT_EQ(page->GetDlgItem(IDC_COMBO), &page->combo);

    page->combo.AddString(u"Once");
    page->combo.AddString(u"Twice");
    EXPECT_TRUE(platform::ClickButton(GetDlgItem(hwnd, IDC_SECOND)));
    EXPECT_TRUE(platform::ClickButton(GetDlgItem(hwnd, IDC_FIRST)));
    EXPECT_TRUE(platform::SelectComboItemAsUser(GetDlgItem(hwnd, IDC_COMBO), 1));
    EXPECT_EQ(page->SendMessage(UWM_TEST, 3, 4), 12);
    page->MoveWindow(0, 0, 500, 320, FALSE);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"size 400x300", "second 5", "base first", "combo 1", "size 500x320"}));
    page->DestroyWindow();
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(ToolkitTest, MessageMapWithInterfaceAsFirstBase) {
    Log log;
    auto* page = MakePage<CInterfaceFirstPage>(log);
    page->marker = 44;
    EXPECT_TRUE(platform::ClickButton(GetDlgItem(page->m_hWnd, IDC_SET)));
    EXPECT_EQ(log.events, (std::vector<std::string>{"set 44"}));
    page->DestroyWindow();
}

// DDX_Radio loads the index into the group and saves the checked index back,
// -1 when none is checked; DDX_Control binds once.
TEST_F(ToolkitTest, DataExchangeWithRadioGroup) {
    Log log;
    CTestPage* page = MakePage<CTestPage>(log);
    HWND hwnd = page->m_hWnd;
    EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, IDC_SECOND), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, IDC_FIRST), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(hwnd, IDC_FIRST)), &page->first);

    platform::ClickButton(GetDlgItem(hwnd, IDC_THIRD));
    page->UpdateData(TRUE);
    EXPECT_EQ(page->choice, 2);
    page->choice = 0;
    page->UpdateData(FALSE);
    EXPECT_EQ(page->first.GetCheck(), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, IDC_THIRD), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    page->first.SetCheck(BST_UNCHECKED);
    page->UpdateData(TRUE);
    EXPECT_EQ(page->choice, -1);
    // The combo box is outside the group (WS_GROUP): loading 3 checks nothing.
    page->choice = 3;
    page->UpdateData(FALSE);
    page->UpdateData(TRUE);
    EXPECT_EQ(page->choice, -1);
    page->DestroyWindow();
}

// The parent reflects a control's colour request to the control's object
// first; a null answer leaves the default colours, a brush is used.
TEST_F(ToolkitTest, ColourRequestsAreReflectedToTheControl) {
    Log log;
    CTestPage* page = MakePage<CTestPage>(log);
    HBRUSH radioBrush = platform::RequestControlColor(page->first.m_hWnd);
    EXPECT_EQ(page->first.requests, 1);
    EXPECT_EQ(page->first.lastKind, static_cast<UINT>(CTLCOLOR_STATIC));
    EXPECT_EQ(radioBrush, GetSysColorBrush(15));
    EXPECT_EQ(page->first.brush.GetSafeHandle(), nullptr);
    HBRUSH setBrush = platform::RequestControlColor(page->setButton.m_hWnd);
    EXPECT_EQ(setBrush, static_cast<HBRUSH>(page->setButton.brush));
    page->DestroyWindow();
}

// FromHandle answers the bound object, or one wrapper per window owned by the
// layer; null for null.
TEST_F(ToolkitTest, FromHandleAnswersObjectOrWrapper) {
    Log log;
    CTestPage* page = MakePage<CTestPage>(log);
    EXPECT_EQ(CWnd::FromHandle(page->m_hWnd), page);
    HWND second = GetDlgItem(page->m_hWnd, IDC_SECOND);
    CWnd* wrapper = CWnd::FromHandle(second);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hWnd, second);
    EXPECT_EQ(CWnd::FromHandle(second), wrapper);
    EXPECT_EQ(CWnd::FromHandlePermanent(second), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    EXPECT_EQ(wrapper->GetDlgCtrlID(), IDC_SECOND);
    EXPECT_EQ(wrapper->GetParent(), page);
    page->DestroyWindow();
    EXPECT_EQ(CWnd::FromHandle(second), nullptr);
}

// Destroying the window deletes the view; the control objects it holds are
// unbound by then. Deleting an unbound CWnd touches nothing.
TEST_F(ToolkitTest, DestroyingTheWindowDeletesTheView) {
    Log log;
    CTestPage* page = MakePage<CTestPage>(log, WS_CHILD);
    HWND hwnd = page->m_hWnd;
    HWND combo = page->combo.m_hWnd;
    size_t handles = platform::LiveHandleCount();
    DestroyWindow(host);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(combo));
    // The set button's brush went with the view.
    EXPECT_EQ(platform::LiveHandleCount(), handles - 1);
}

// A control object deleted while its window lives takes the window with it,
// without calling back into the dying object.
TEST_F(ToolkitTest, DeletingAControlObjectDestroysItsWindow) {
    auto* button = new CButton;
    ASSERT_TRUE(button->Create(u"Go", BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 40, 20}, CWnd::FromHandle(host), 7));
    HWND hwnd = button->m_hWnd;
    EXPECT_EQ(::GetDlgItem(host, 7), hwnd);
    button->SetCheck(BST_CHECKED);
    EXPECT_EQ(button->GetCheck(), BST_UNCHECKED);  // a push button has no check
    delete button;
    EXPECT_FALSE(IsWindow(hwnd));
}

// The toolkit's combo-box methods answer as the messages do.
TEST_F(ToolkitTest, ComboBoxMethods) {
    CComboBox combo;
    EXPECT_EQ(combo.GetCount(), CB_ERR);  // no window yet
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{0, 0, 80, 100}, CWnd::FromHandle(host), 9));
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.AddString(u"Pattern A"), 0);
    EXPECT_EQ(combo.AddString(u"Pattern B"), 1);
    EXPECT_NE(combo.SetItemData(1, 0x55), CB_ERR);
    EXPECT_EQ(combo.GetItemData(1), 0x55u);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    std::u16string text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, u"Pattern B");
    combo.GetLBText(5, text);
    EXPECT_EQ(text, u"");
    EXPECT_EQ(combo.GetLBTextLen(0), 9);
    EXPECT_EQ(combo.FindStringExact(-1, u"pattern a"), 0);
    EXPECT_EQ(combo.DeleteString(0), 1);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    std::u16string windowText;
    combo.GetWindowText(windowText);
    EXPECT_EQ(windowText, u"");
}

// A brush is empty until created; deleting an empty one does nothing.
TEST_F(ToolkitTest, BrushOwnsOnlyWhatItCreated) {
    size_t handles = platform::LiveHandleCount();
    {
        CBrush empty;
        EXPECT_EQ(empty.GetSafeHandle(), nullptr);
        EXPECT_FALSE(empty.DeleteObject());
    }
    EXPECT_EQ(platform::LiveHandleCount(), handles);
    {
        CBrush red;
        EXPECT_TRUE(red.CreateSolidBrush(RGB(255, 0, 0)));
        EXPECT_EQ(platform::LiveHandleCount(), handles + 1);
    }
    EXPECT_EQ(platform::LiveHandleCount(), handles);
}

// CTime reads the platform clock.
TEST_F(ToolkitTest, CalendarTimeFollowsTheClock) {
    platform::UseVirtualClock(0, 1800000000);
    CTime start = CTime::GetCurrentTime();
    EXPECT_EQ(start.GetTime(), 1800000000);
    Sleep(3000);
    EXPECT_EQ((CTime::GetCurrentTime() - start).GetTotalSeconds(), 3);
    platform::UseRealClock();
}

// Each binary has its own current application: the program's, and one per
// module; a module's form views come from its own templates.
TEST_F(ToolkitTest, EachModuleHasItsOwnApplication) {
    EXPECT_EQ(AfxGetApp(), &theProgramApp);
    HMODULE m1 = LoadLibraryW(u"platform_test_module1");
    HMODULE m2 = LoadLibraryW(u"platform_test_module2");
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    using AppFn = void*(WINAPI*)();
    using IntFn = int(WINAPI*)();
    using FormFn = HWND(WINAPI*)(HWND);
    auto app1 = reinterpret_cast<AppFn>(GetProcAddress(m1, "TestModule_App"));
    auto app2 = reinterpret_cast<AppFn>(GetProcAddress(m2, "TestModule_App"));
    ASSERT_TRUE(app1 && app2);
    EXPECT_NE(app1(), nullptr);
    EXPECT_NE(app1(), &theProgramApp);
    EXPECT_NE(app1(), app2());
    EXPECT_EQ(reinterpret_cast<IntFn>(GetProcAddress(m1, "TestModule_AppIsOwn"))(), 1);
    EXPECT_EQ(reinterpret_cast<IntFn>(GetProcAddress(m2, "TestModule_AppIsOwn"))(), 1);
    EXPECT_EQ(AfxGetApp(), &theProgramApp);

    auto count = [](HWND parent) {
        int n = 0;
        for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
        return n;
    };
    HWND form1 = reinterpret_cast<FormFn>(GetProcAddress(m1, "TestModule_CreateForm"))(host);
    HWND form2 = reinterpret_cast<FormFn>(GetProcAddress(m2, "TestModule_CreateForm"))(host);
    ASSERT_TRUE(form1 && form2);
    EXPECT_EQ(count(form1), 3);
    EXPECT_EQ(count(form2), 2);
    EXPECT_NE(GetDlgItem(form2, 2002), nullptr);
    // The program's own template 10 is yet another.
    Log log;
    CTestPage* page = MakePage<CTestPage>(log);
    EXPECT_EQ(count(page->m_hWnd), 5);
    // The module's views go with their windows, before the modules go.
    DestroyWindow(host);
    EXPECT_EQ(log.destroyed, 1);
    FreeLibrary(m1);
    FreeLibrary(m2);
}

}  // namespace
