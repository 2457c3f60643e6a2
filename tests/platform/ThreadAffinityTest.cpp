// Thread affinity: the calls that need a window's owner thread abort when
// another thread makes them, naming the call and both threads; what Win32
// allows from any thread (sending, posting, reading, the calls that work
// through sends, and the refusals Win32 defines) goes through unchecked, as
// the worker of "Set" relies on when it reads the page's controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <string>

#include "platform/platform.h"
#include "platform/toolkit.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"

using namespace platform_test;

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr int kButtonId = 1001;
constexpr int kComboId = 1002;

// Runs fn on a new thread while this thread handles what that thread sends
// to its windows, as the user-interface thread does while a worker runs.
void OnOtherThread(const std::function<void()>& fn) {
    HANDLE t = StartThread([&]() -> DWORD {
        fn();
        return 0;
    });
    ASSERT_NE(t, nullptr);
    PumpUntilEnded(t);
    CloseHandle(t);
}

const platform::DialogControl kOneLabel[] = {{1, u"Static", SS_LEFT, u"Label", 4, 4, 40, 8}};
const platform::DialogTemplate kLabelTemplate = {7, 60, 30, u"MS Shell Dlg", 8, 0, kOneLabel, 1};

// A page with a button and a combo box, made on the test's thread, with
// toolkit objects bound to them there.
class AffinityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        page = MakeWindow(
            [](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT { return m == kPing ? static_cast<LRESULT>(wp + 1) : 0; });
        ASSERT_NE(page, nullptr);
        HWND b = CreateWindowExW(0, u"Button", u"Internal", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 0, 80, 20,
                                 page, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
        HWND c = CreateWindowExW(0, u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 30, 80, 90, page,
                                 reinterpret_cast<HMENU>(kComboId), nullptr, nullptr);
        ASSERT_TRUE(button.SubclassWindow(b));
        ASSERT_TRUE(combo.SubclassWindow(c));
        ASSERT_EQ(combo.AddString(u"Once"), 0);
        ASSERT_EQ(combo.AddString(u"Twice"), 1);
        ASSERT_NE(combo.SetItemData(1, 2), CB_ERR);
        ASSERT_EQ(combo.SetCurSel(1), 1);
        button.SetCheck(BST_CHECKED);
    }
    void TearDown() override {
        if (IsWindow(page)) DestroyWindow(page);
    }

    HWND page = nullptr;
    CButton button;
    CComboBox combo;
};

// ---------------------------------------------------------------------------
// Calls that need the owner thread
// ---------------------------------------------------------------------------

class ThreadAffinityDeathTest : public AffinityFixture {
protected:
    void SetUp() override {
        if (!platform::ThreadAffinityChecked()) GTEST_SKIP() << "this build has no owner-thread check";
        // The test runs threads: the dying child starts afresh.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        AffinityFixture::SetUp();
    }
};

class IllegalCalls;

struct IllegalCall {
    const char* name;  // as the message names it
    std::function<void(IllegalCalls&)> call;
};

void PrintTo(const IllegalCall& c, std::ostream* os) { *os << c.name; }

class IllegalCalls : public ThreadAffinityDeathTest, public ::testing::WithParamInterface<IllegalCall> {
public:
    HWND Page() const { return page; }
    CButton& Button() { return button; }
};

std::string ThreadId(DWORD id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(id));
    return text;
}

// The dying worker writes "[owner X caller Y]" before the call; the check's
// message must name the call and the very same two threads.
class NamesCallAndBothThreads : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit NamesCallAndBothThreads(std::string call) : call_(std::move(call)) {}

    bool MatchAndExplain(const std::string& output, ::testing::MatchResultListener* listener) const override {
        std::smatch ids;
        if (!std::regex_search(output, ids, std::regex(R"(\[owner (0x[0-9a-f]+) caller (0x[0-9a-f]+)\])"))) {
            *listener << "the worker's ids are missing";
            return false;
        }
        const size_t at = output.find(call_ + " must run on the thread that owns window 0x");
        if (at == std::string::npos) return false;
        const std::string threads = " (thread " + ids[1].str() + ") but was called from thread " + ids[2].str() + "\n";
        return output.find(threads, at) != std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "names " << call_ << ", the owner thread and the calling thread";
    }

private:
    std::string call_;
};

TEST_P(IllegalCalls, AbortNamingTheCallAndBothThreads) {
    const IllegalCall& c = GetParam();
    SCOPED_TRACE(c.name);
    const std::string owner = ThreadId(GetCurrentThreadId());
    EXPECT_DEATH(OnOtherThread([&] {
                     std::fprintf(stderr, "[owner %s caller %s]\n", owner.c_str(),
                                  ThreadId(GetCurrentThreadId()).c_str());
                     c.call(*this);
                 }),
                 ::testing::Matcher<const std::string&>(new NamesCallAndBothThreads(c.name)));
}

IllegalCall Call(const char* name, std::function<void(IllegalCalls&)> call) { return {name, std::move(call)}; }

HWND ButtonOf(HWND page) { return GetDlgItem(page, kButtonId); }

INSTANTIATE_TEST_SUITE_P(
    OwnerThreadOnly, IllegalCalls,
    ::testing::Values(Call("CWnd::ShowWindow", [](IllegalCalls& t) { t.Button().ShowWindow(SW_HIDE); }),
                      Call("CWnd::EnableWindow", [](IllegalCalls& t) { t.Button().EnableWindow(FALSE); }),
                      Call("CWnd::MoveWindow",
                           [](IllegalCalls& t) {
                               t.Button().MoveWindow(RECT{1, 2, 30, 40});
                           }),
                      Call("CWnd::SetFocus", [](IllegalCalls& t) { t.Button().SetFocus(); }),
                      Call("CWnd::SetActiveWindow", [](IllegalCalls& t) { t.Button().SetActiveWindow(); }),
                      Call("CWnd::DestroyWindow", [](IllegalCalls& t) { t.Button().DestroyWindow(); }),
                      Call("CWnd::UpdateData", [](IllegalCalls& t) { t.Button().UpdateData(FALSE); }),
                      Call("CWnd::WindowProc", [](IllegalCalls& t) { t.Button().WindowProc(BM_GETCHECK, 0, 0); }),
                      Call("CWnd::Detach", [](IllegalCalls& t) { t.Button().Detach(); }),
                      Call("CWnd::Attach",
                           [](IllegalCalls& t) {
                               CWnd other;
                               other.Attach(t.Page());
                           }),
                      Call("CWnd::SubclassWindow",
                           [](IllegalCalls& t) {
                               CWnd other;
                               other.SubclassWindow(t.Page());
                           }),
                      Call("SetParent", [](IllegalCalls& t) { SetParent(ButtonOf(t.Page()), nullptr); }),
                      Call("CallWindowProcW",
                           [](IllegalCalls& t) { CallWindowProcW(DefWindowProcW, ButtonOf(t.Page()), WM_NULL, 0, 0); }),
                      Call("CreateDialogControls",
                           [](IllegalCalls& t) { platform::CreateDialogControls(t.Page(), kLabelTemplate); })));

// ---------------------------------------------------------------------------
// Calls any thread may make
// ---------------------------------------------------------------------------

class ThreadAffinityTest : public AffinityFixture {};

// What the worker of "Set" and the host's reports do from their own threads:
// no check fires, and each call answers as Win32 does.
TEST_F(ThreadAffinityTest, CallsAnyThreadMayMakeGoThrough) {
    struct Seen {
        LRESULT ping = 0, check = -1, selection = -1, data = -1;
        BOOL posted = FALSE, isWindow = FALSE;
        HWND item = nullptr, parent = nullptr, wrapperParent = nullptr;
        int id = 0, textLength = -1, memberCount = -1;
        std::u16string className, text, memberText;
        DWORD style = 0;
        RECT client{};
    } seen;
    OnOtherThread([&] {
        seen.ping = SendMessageW(page, kPing, 41, 0);
        seen.posted = PostMessageW(page, kPing, 0, 0);
        seen.isWindow = IsWindow(page);
        seen.item = GetDlgItem(page, kButtonId);
        seen.id = GetDlgCtrlID(seen.item);
        seen.parent = GetParent(seen.item);
        char16_t buffer[32] = {};
        seen.className.assign(buffer, static_cast<size_t>(GetClassNameW(seen.item, buffer, 32)));
        EXPECT_TRUE(SetWindowTextW(seen.item, u"Changed"));
        seen.text.assign(buffer, static_cast<size_t>(GetWindowTextW(seen.item, buffer, 32)));
        seen.textLength = GetWindowTextLengthW(seen.item);
        // The toolkit's members that only send or read.
        seen.check = button.GetCheck();
        seen.selection = combo.GetCurSel();
        seen.data = static_cast<LRESULT>(combo.GetItemData(static_cast<int>(seen.selection)));
        seen.memberCount = combo.GetCount();
        button.GetWindowText(seen.memberText);
        seen.style = button.GetStyle();
        button.GetClientRect(&seen.client);
        seen.wrapperParent = button.GetParent()->GetSafeHwnd();
        button.SetWindowText(u"Again");
    });
    EXPECT_EQ(seen.ping, 42);
    EXPECT_TRUE(seen.posted);
    EXPECT_TRUE(seen.isWindow);
    EXPECT_EQ(seen.item, button.GetSafeHwnd());
    EXPECT_EQ(seen.id, kButtonId);
    EXPECT_EQ(seen.parent, page);
    EXPECT_EQ(seen.className, u"Button");
    EXPECT_EQ(seen.text, u"Changed");
    EXPECT_EQ(seen.textLength, 7);
    EXPECT_EQ(seen.check, BST_CHECKED);
    EXPECT_EQ(seen.selection, 1);
    EXPECT_EQ(seen.data, 2);
    EXPECT_EQ(seen.memberCount, 2);
    EXPECT_EQ(seen.memberText, u"Changed");
    EXPECT_EQ(seen.style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTORADIOBUTTON));
    EXPECT_EQ(seen.client.right, 80);
    EXPECT_EQ(seen.wrapperParent, page);
    std::u16string text;
    button.GetWindowText(text);
    EXPECT_EQ(text, u"Again");
}

// Win32 lets another thread show, enable and move a window (the change is
// sent to the owner) and refuses to let it destroy the window or take the
// focus; neither is a violation.
TEST_F(ThreadAffinityTest, CrossThreadCallsWithWin32sOwnAnswer) {
    HWND b = button.GetSafeHwnd();
    struct Seen {
        BOOL wasVisible = FALSE, wasDisabled = TRUE, moved = FALSE, destroyed = TRUE;
        DWORD destroyError = 0, focusError = 0;
        HWND focus = reinterpret_cast<HWND>(1);
    } seen;
    OnOtherThread([&] {
        seen.wasVisible = ShowWindow(b, SW_HIDE);
        seen.wasDisabled = EnableWindow(b, FALSE);
        seen.moved = MoveWindow(b, 5, 6, 70, 25, TRUE);
        SetLastError(0);
        seen.destroyed = DestroyWindow(b);
        seen.destroyError = GetLastError();
        SetLastError(0);
        seen.focus = SetFocus(b);
        seen.focusError = GetLastError();
    });
    EXPECT_TRUE(seen.wasVisible);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_FALSE(seen.wasDisabled);
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_TRUE(seen.moved);
    RECT r{};
    ASSERT_TRUE(platform::GetWindowRectInParent(b, &r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 31);
    EXPECT_FALSE(seen.destroyed);
    EXPECT_EQ(seen.destroyError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(b));
    EXPECT_EQ(seen.focus, nullptr);
    EXPECT_EQ(seen.focusError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
