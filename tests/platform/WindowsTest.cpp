// Windows and the built-in controls: tree, identifiers, class names, texts,
// visibility through ancestors, enabling, focus and activation, moving and
// WM_SIZE, destruction order, radio groups, combo boxes and their CB_ERR
// answers. Written against win32.h alone, so that they run on our layer and
// on the system's Win32 (under Wine) alike; the tests of what our layer adds
// (playing the user, colour requests, dialog templates as data) are at the
// end, for our layer only.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"
#include "tests/support/WineDiffers.h"
#if !defined(_WIN32)
#include "platform/platform.h"
#endif

using namespace platform_test;

namespace {

// Records every message a window gets (below WM_USER too).
struct Recorder {
    std::vector<UINT> messages;
    std::vector<std::pair<WPARAM, LPARAM>> params;
};

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* r = reinterpret_cast<Recorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (r) {
        r->messages.push_back(message);
        r->params.emplace_back(wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An enumeration callback: it needs the callback convention, which a
// lambda's conversion to a function pointer does not give on 32-bit x86.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
    return TRUE;
}

const char16_t* RecordingClass() {
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"PlatformTestRecorder";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"PlatformTestRecorder";
}

HWND Child(HWND parent, const char16_t* cls, DWORD style, int id, const char16_t* text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

std::u16string TextOf(HWND w) {
    char16_t buffer[128];
    int n = GetWindowTextW(w, buffer, 128);
    return std::u16string(buffer, static_cast<size_t>(n));
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window) {
    RECT rc{};
    GetWindowRect(window, &rc);
    POINT topLeft{rc.left, rc.top};
    POINT bottomRight{rc.right, rc.bottom};
    ScreenToClient(GetParent(window), &topLeft);
    ScreenToClient(GetParent(window), &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// The messages of a list that are among `wanted`, in order.
std::vector<UINT> Only(const std::vector<UINT>& messages, std::initializer_list<UINT> wanted) {
    std::vector<UINT> out;
    for (UINT m : messages)
        for (UINT w : wanted)
            if (m == w) out.push_back(m);
    return out;
}

// The page: a shown top-level popup (no frame, so its client area starts at
// its window's corner).
class WindowsTest : public testsupport::LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        parent = CreateWindowExW(0, RecordingClass(), u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&recorder));
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
        LeakCheckedTest::TearDown();
    }
    std::vector<std::pair<WORD, WORD>> Commands() const {
        std::vector<std::pair<WORD, WORD>> out;
        for (size_t i = 0; i < recorder.messages.size(); ++i)
            if (recorder.messages[i] == WM_COMMAND)
                out.emplace_back(LOWORD(recorder.params[i].first), HIWORD(recorder.params[i].first));
        return out;
    }
    HWND parent = nullptr;
    Recorder recorder;
};

// Children keep identifiers, class names (as registered), texts and styles.
TEST_F(WindowsTest, ChildrenHaveIdsClassesTextsAndOrder) {
    HWND a = Child(parent, u"button", BS_PUSHBUTTON | WS_VISIBLE, 1001, u"Set");
    HWND b = Child(parent, u"ComboBox", CBS_DROPDOWNLIST | WS_VISIBLE, 1002);
    HWND c = Child(parent, u"Static", SS_LEFT | WS_VISIBLE, 1003, u"Label");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(GetDlgItem(parent, 1002), b);
    EXPECT_EQ(GetDlgItem(parent, 4242), nullptr);
    EXPECT_EQ(GetDlgCtrlID(c), 1003);
    EXPECT_EQ(GetParent(a), parent);
    char16_t cls[32];
    EXPECT_EQ(GetClassNameW(a, cls, 32), 6);
    EXPECT_EQ(std::u16string(cls), u"Button");
    EXPECT_EQ(GetClassNameW(b, cls, 4), 3);  // truncated, terminated
    EXPECT_EQ(std::u16string(cls), u"Com");
    EXPECT_EQ(TextOf(a), u"Set");
    EXPECT_TRUE(SetWindowTextW(c, u"Buzzer"));
    EXPECT_EQ(TextOf(c), u"Buzzer");
    EXPECT_EQ(GetWindowTextLengthW(c), 6);
    char16_t small[4];
    EXPECT_EQ(GetWindowTextW(c, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Buz");
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(a, GWL_STYLE)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    EXPECT_EQ(GetWindowLongW(b, GWL_ID), 1002);
    EXPECT_EQ(GetWindowThreadProcessId(a, nullptr), GetCurrentThreadId());
    std::vector<HWND> seen;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr),
              nullptr);
    WINE_DIFFERS(
        "Wine reports ERROR_CLASS_DOES_NOT_EXIST (1411) for a class nobody registered; the system's "
        "error for a window class it cannot find is ERROR_CANNOT_FIND_WND_CLASS (1407)") {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    }
}

WNDPROC previousButtonProc = nullptr;
int subclassedClicks = 0;

LRESULT CALLBACK CountingButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_CLICK) ++subclassedClicks;
    return CallWindowProcW(previousButtonProc, hwnd, message, wParam, lParam);
}

// Classes register once; subclassing chains to the previous procedure;
// re-parenting moves a window between parents; the tree queries follow.
TEST_F(WindowsTest, ClassesSubclassingAndTreeQueries) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PlatformTestRecorder";  // taken already, ignoring case too
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    wc.lpszClassName = u"platformtestRECORDER";
    EXPECT_EQ(RegisterClassW(&wc), 0);

    HWND a = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    HWND b = Child(parent, RecordingClass(), WS_VISIBLE, 2);
    HWND c = Child(parent, u"Static", WS_VISIBLE, 3);
    previousButtonProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingButtonProc)));
    ASSERT_NE(previousButtonProc, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(a, GWLP_WNDPROC)), &CountingButtonProc);
    subclassedClicks = 0;
    SendMessageW(a, BM_CLICK, 0, 0);
    EXPECT_EQ(subclassedClicks, 1);
    EXPECT_EQ(Commands().size(), 1u);  // the original procedure still notified

    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_TRUE(IsChild(parent, c));
    EXPECT_EQ(SetParent(c, b), parent);
    EXPECT_TRUE(IsChild(b, c));
    EXPECT_TRUE(IsChild(parent, c));  // a grandchild now
    EXPECT_EQ(GetDlgItem(parent, 3), nullptr);
    EXPECT_EQ(GetDlgItem(b, 3), c);
    EXPECT_EQ(SetParent(b, c), nullptr);  // no cycles
    EXPECT_EQ(GetParent(b), parent);
    SetWindowLongPtrW(b, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(b, GWLP_USERDATA), 1234);
    SetWindowLongPtrW(b, GWLP_USERDATA, 0);
    EXPECT_EQ(SetWindowLongW(c, GWL_ID, 30), 3);
    EXPECT_EQ(GetDlgItem(b, 30), c);
}

// A window is visible only when it and every ancestor are shown; ShowWindow
// and EnableWindow answer the previous state.
TEST_F(WindowsTest, VisibilityFollowsAncestorsAndCallsAnswerPreviousState) {
    HWND inner = Child(parent, RecordingClass(), WS_VISIBLE, 10);
    HWND button = Child(inner, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_NE(ShowWindow(parent, SW_HIDE), FALSE);  // was visible
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_FALSE(IsWindowVisible(inner));
    EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(ShowWindow(parent, SW_HIDE), FALSE);  // already hidden
    EXPECT_EQ(ShowWindow(parent, SW_SHOW), FALSE);
    EXPECT_TRUE(IsWindowVisible(button));
    ShowWindow(inner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_TRUE(IsWindowVisible(parent));

    EXPECT_EQ(EnableWindow(button, FALSE), FALSE);  // was enabled
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_NE(EnableWindow(button, FALSE), FALSE);  // was disabled
    EXPECT_NE(EnableWindow(button, TRUE), FALSE);
    EXPECT_TRUE(IsWindowEnabled(button));
}

// MoveWindow sends WM_SIZE only when the size changes; rectangles are kept
// relative to the parent; screen rectangles add up the ancestors.
TEST_F(WindowsTest, MoveWindowSendsSizeOnlyOnChange) {
    HWND inner = Child(parent, RecordingClass(), WS_VISIBLE, 10);
    Recorder r;
    SetWindowLongPtrW(inner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&r));
    MoveWindow(parent, 100, 50, 300, 200, FALSE);
    MoveWindow(inner, 10, 20, 80, 40, FALSE);
    MoveWindow(inner, 15, 25, 80, 40, FALSE);
    int sizes = 0;
    for (size_t i = 0; i < r.messages.size(); ++i)
        if (r.messages[i] == WM_SIZE) {
            ++sizes;
            EXPECT_EQ(LOWORD(r.params[i].second), 80);
            EXPECT_EQ(HIWORD(r.params[i].second), 40);
        }
    EXPECT_EQ(sizes, 1);
    RECT rc;
    GetClientRect(inner, &rc);
    EXPECT_EQ(rc.right, 80);
    EXPECT_EQ(rc.bottom, 40);
    GetWindowRect(inner, &rc);
    EXPECT_EQ(rc.left, 115);
    EXPECT_EQ(rc.top, 75);
    rc = RectInParent(inner);
    EXPECT_EQ(rc.left, 15);
    EXPECT_EQ(rc.right, 95);
    POINT p{115, 75};
    ScreenToClient(inner, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    DestroyWindow(inner);  // before its recorder goes
}

// Focus and the active window belong to the thread; a disabled window loses
// the focus.
TEST_F(WindowsTest, FocusAndActiveWindow) {
    HWND a = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    HWND b = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 2);
    SetFocus(nullptr);
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    SetActiveWindow(nullptr);
    EXPECT_EQ(SetActiveWindow(parent), nullptr);
    EXPECT_EQ(GetActiveWindow(), parent);
    DestroyWindow(parent);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// Activating another top-level window moves the focus to it (the default
// handling of WM_ACTIVATE sets the focus to the window activated), so the
// next SetFocus answers that window; activating the window the focus is
// already inside leaves the focus where it is.
TEST_F(WindowsTest, ActivatingAnotherTopLevelWindowMovesTheFocusToIt) {
    HWND a = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    HWND second =
        CreateWindowExW(0, RecordingClass(), u"Second", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(second, SW_SHOWNA);
    SetFocus(a);
    ASSERT_EQ(GetActiveWindow(), parent);
    ASSERT_EQ(GetFocus(), a);

    EXPECT_EQ(SetActiveWindow(second), parent);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(SetActiveWindow(parent), second);
    EXPECT_EQ(GetActiveWindow(), parent);
    EXPECT_EQ(GetFocus(), parent);
    EXPECT_EQ(SetFocus(a), parent);

    EXPECT_EQ(SetActiveWindow(parent), parent);
    EXPECT_EQ(GetFocus(), a);
    DestroyWindow(second);
}

// Hiding the window that has the focus moves the focus to its parent.
TEST_F(WindowsTest, HidingTheFocusedWindowMovesTheFocusToItsParent) {
    HWND a = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    HWND box = Child(parent, RecordingClass(), WS_VISIBLE, 2);
    HWND inner = Child(box, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 3);
    HWND other = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 4);
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), parent);
    // Hiding a window the focus lies inside leaves the focus where it is.
    SetFocus(inner);
    ShowWindow(box, SW_HIDE);
    EXPECT_EQ(GetFocus(), inner);
    // So does hiding another window.
    SetFocus(other);
    ShowWindow(box, SW_SHOW);
    ShowWindow(inner, SW_HIDE);
    EXPECT_EQ(GetFocus(), other);
}

// Showing a top-level window activates it and gives it the focus, as SW_SHOW
// says and as creating it visible does; SW_SHOWNA shows it and leaves the
// active window and the focus alone.
TEST_F(WindowsTest, ShowingATopLevelWindowActivatesIt) {
    EXPECT_EQ(GetActiveWindow(), parent);  // created visible
    EXPECT_EQ(GetFocus(), parent);
    HWND second =
        CreateWindowExW(0, RecordingClass(), u"Second", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND third =
        CreateWindowExW(0, RecordingClass(), u"Third", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), parent);  // hidden ones are not activated
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    ShowWindow(third, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(third));
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    HWND fourth = CreateWindowExW(0, RecordingClass(), u"Fourth", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), fourth);
    EXPECT_EQ(GetFocus(), fourth);
    // A child shown is not activated.
    HWND child = Child(parent, RecordingClass(), 0, 5);
    ShowWindow(child, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), fourth);
    DestroyWindow(fourth);
    DestroyWindow(third);
    DestroyWindow(second);
}

// State changes tell the window: WM_SHOWWINDOW and WM_ENABLE only on a
// change, WM_KILLFOCUS to the old focus and WM_SETFOCUS to the new one.
// (Win32 sends more around them, window-position and painting messages
// among them; these are the ones a window relies on.)
TEST_F(WindowsTest, StateChangesNotifyTheWindow) {
    HWND a = Child(parent, RecordingClass(), WS_VISIBLE, 1);
    HWND b = Child(parent, RecordingClass(), WS_VISIBLE, 2);
    Recorder ra, rb;
    SetWindowLongPtrW(a, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ra));
    SetWindowLongPtrW(b, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&rb));
    ShowWindow(a, SW_SHOW);  // no change
    ShowWindow(a, SW_HIDE);
    ShowWindow(a, SW_SHOW);
    EnableWindow(a, TRUE);  // no change
    EnableWindow(a, FALSE);
    EnableWindow(a, TRUE);
    SetFocus(a);
    SetFocus(b);
    const std::initializer_list<UINT> kinds = {WM_SHOWWINDOW, WM_ENABLE, WM_SETFOCUS, WM_KILLFOCUS};
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (size_t i = 0; i < ra.messages.size(); ++i)
        for (UINT k : kinds)
            if (ra.messages[i] == k) seen.emplace_back(k, ra.params[i].first);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SHOWWINDOW, FALSE},
        {WM_SHOWWINDOW, TRUE},
        {WM_ENABLE, FALSE},
        {WM_ENABLE, TRUE},
        {WM_SETFOCUS, reinterpret_cast<WPARAM>(parent)},  // the page had it, being active
        {WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Only(rb.messages, kinds), (std::vector<UINT>{WM_SETFOCUS}));
    for (size_t i = 0; i < rb.messages.size(); ++i)
        if (rb.messages[i] == WM_SETFOCUS) {
            EXPECT_EQ(reinterpret_cast<HWND>(rb.params[i].first), a);
        }
    SetWindowLongPtrW(a, GWLP_USERDATA, 0);
    SetWindowLongPtrW(b, GWLP_USERDATA, 0);
}

// Destroying a window sends WM_DESTROY, destroys its children, then sends
// WM_NCDESTROY; all the handles are invalid afterwards.
TEST_F(WindowsTest, DestroyOrderAndInvalidHandles) {
    HWND inner = Child(parent, RecordingClass(), WS_VISIBLE, 10);
    Recorder r;
    SetWindowLongPtrW(inner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&r));
    HWND button = Child(inner, u"Button", BS_PUSHBUTTON, 1);
    const size_t before = testsupport::PlatformCounts::Now().windows;
    ASSERT_TRUE(DestroyWindow(inner));
    EXPECT_EQ(Only(r.messages, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(r.messages.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(testsupport::PlatformCounts::Now().windows, before - 2);
    EXPECT_EQ(GetDlgItem(parent, 10), nullptr);
    // Every call on the gone windows fails quietly.
    RECT rc;
    EXPECT_FALSE(GetClientRect(inner, &rc));
    EXPECT_FALSE(ShowWindow(button, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_FALSE(MoveWindow(button, 0, 0, 1, 1, FALSE));
    EXPECT_FALSE(SetWindowTextW(button, u"x"));
    EXPECT_EQ(GetParent(button), nullptr);
    EXPECT_EQ(GetDlgCtrlID(button), 0);
    EXPECT_EQ(SetFocus(button), nullptr);
    char16_t cls[8];
    EXPECT_EQ(GetClassNameW(button, cls, 8), 0);
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), 0);
}

// What each window of a tree sees while it is destroyed.
struct DestroyEvent {
    HWND window;
    UINT message;
    bool styleVisible;  // WS_VISIBLE in its own style
    bool visible;       // IsWindowVisible
    bool hasChild;      // GetWindow(GW_CHILD) still finds one

    bool operator==(const DestroyEvent&) const = default;
};
std::vector<DestroyEvent>* destroyLog = nullptr;

LRESULT CALLBACK DestroyLoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (destroyLog && (message == WM_DESTROY || message == WM_NCDESTROY)) {
        destroyLog->push_back({hwnd, message, (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0,
                               IsWindowVisible(hwnd) != FALSE, GetWindow(hwnd, GW_CHILD) != nullptr});
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void PrintTo(const DestroyEvent& e, std::ostream* out) {
    *out << (e.message == WM_DESTROY ? "WM_DESTROY" : "WM_NCDESTROY") << " to " << e.window
         << (e.styleVisible ? " WS_VISIBLE" : "") << (e.visible ? " visible" : "") << (e.hasChild ? " with child" : "");
}

// DestroyWindow sends every WM_DESTROY, the window's first and then its
// descendants' (all of them still there), before any WM_NCDESTROY, which
// goes to the descendants first and to the window last. The window is
// hidden before its WM_DESTROY; its descendants keep their style and are
// not visible through it.
TEST_F(WindowsTest, EveryDestroyComesBeforeAnyFinalDestroy) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DestroyLoggingProc;
    wc.lpszClassName = u"PlatformTestDestroyLog";
    RegisterClassW(&wc);
    HWND p = Child(parent, u"PlatformTestDestroyLog", WS_VISIBLE, 1);
    HWND c = Child(p, u"PlatformTestDestroyLog", WS_VISIBLE, 2);
    HWND g = Child(c, u"PlatformTestDestroyLog", WS_VISIBLE, 3);
    std::vector<DestroyEvent> log;
    destroyLog = &log;
    ASSERT_TRUE(DestroyWindow(p));
    destroyLog = nullptr;
    const std::vector<DestroyEvent> expected = {
        {p, WM_DESTROY, false, false, true},   {c, WM_DESTROY, true, false, true},
        {g, WM_DESTROY, true, false, false},   {g, WM_NCDESTROY, true, false, false},
        {c, WM_NCDESTROY, true, false, false}, {p, WM_NCDESTROY, false, false, false},
    };
    EXPECT_EQ(log, expected);
}

// Auto radio buttons: a click checks the button, unchecks the rest of its
// group (from a WS_GROUP control to the next) and tells the parent;
// BM_SETCHECK changes only the one button and tells nobody.
TEST_F(WindowsTest, AutoRadioGroups) {
    HWND r1 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 1001);
    HWND r2 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 1002);
    HWND r3 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 1003);
    HWND combo = Child(parent, u"ComboBox", CBS_DROPDOWNLIST | WS_GROUP | WS_VISIBLE, 1004);
    HWND s1 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 1005);  // same group as combo
    HWND g2 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 1006);
    (void)combo;
    SendMessageW(s1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(g2, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(Commands().empty());

    SendMessageW(r2, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(r1, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(s1, BM_GETCHECK, 0, 0), BST_CHECKED);  // other group untouched
    EXPECT_EQ(SendMessageW(g2, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(r3, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), r3);  // a click takes the focus
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], std::make_pair(WORD{1002}, WORD{BN_CLICKED}));
    EXPECT_EQ(commands[1], std::make_pair(WORD{1001}, WORD{BN_CLICKED}));
    EXPECT_EQ(commands[2], std::make_pair(WORD{1003}, WORD{BN_CLICKED}));
    // The notification names the control in lParam.
    for (size_t i = 0; i < recorder.messages.size(); ++i)
        if (recorder.messages[i] == WM_COMMAND && LOWORD(recorder.params[i].first) == 1003) {
            EXPECT_EQ(reinterpret_cast<HWND>(recorder.params[i].second), r3);
        }
    // A disabled button ignores clicks, as it ignores the user's.
    EnableWindow(r1, FALSE);
    WINE_DIFFERS(
        "Wine's BM_CLICK to a disabled button never returns (the thread spins in it); BM_CLICK is "
        "documented as the user's click, which a disabled button does not take") {
        SendMessageW(r1, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(Commands().size(), 3u);
    }
}

// A click clears the checked buttons of its group that are enabled and
// shown, and leaves a disabled or hidden one checked.
//
// The style's documentation says the click clears "all other buttons in the
// same group"; the documented walk through a group (GetNextDlgGroupItem)
// passes over controls that are hidden or disabled, and the system's click
// follows that walk: the group a click clears is the group as that walk
// sees it. That is what both implementations do here, so it is the
// expectation, with no exception for Wine.
TEST_F(WindowsTest, AClickLeavesDisabledAndHiddenCheckedRadiosAlone) {
    HWND r0 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 1);
    HWND disabled = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_DISABLED, 2);
    HWND hidden = Child(parent, u"Button", BS_AUTORADIOBUTTON, 3);
    HWND shown = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 4);
    for (HWND r : {disabled, hidden, shown}) SendMessageW(r, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(r0, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(r0, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(disabled, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(hidden, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(shown, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// A radio button takes WS_TABSTOP when it is checked and loses it when it is
// unchecked, so that the tab key reaches a group at its checked button;
// BM_SETCHECK leaves the others as they are, a click unchecks them and takes
// their tab stops with their checks.
TEST_F(WindowsTest, CheckingARadioGivesItTheTabStop) {
    auto tabStop = [](HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) != 0; };
    HWND r1 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 1);
    HWND r2 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 2);
    HWND r3 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 3);
    HWND plain = Child(parent, u"Button", BS_RADIOBUTTON | WS_GROUP | WS_VISIBLE, 4);
    HWND push = Child(parent, u"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 5);
    SendMessageW(r2, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(tabStop(r1));  // untouched by another's BM_SETCHECK
    EXPECT_TRUE(tabStop(r2));
    EXPECT_FALSE(tabStop(r3));
    SendMessageW(r1, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(tabStop(r1));
    SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(tabStop(r1));
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);  // BM_SETCHECK unchecks nobody
    SendMessageW(r3, BM_CLICK, 0, 0);
    EXPECT_FALSE(tabStop(r1));
    EXPECT_FALSE(tabStop(r2));
    EXPECT_TRUE(tabStop(r3));
    SendMessageW(plain, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(tabStop(plain));
    SendMessageW(plain, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(tabStop(plain));
    SendMessageW(push, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_TRUE(tabStop(push));  // push buttons have no check and keep their style
}

// Push buttons notify on a click and have no check state. A group box has
// none either, and BM_CLICK notifies for it as for every button: the message
// is documented as sending the parent BN_CLICKED.
TEST_F(WindowsTest, PushButtonsAndGroupBoxes) {
    HWND push = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1020);
    HWND box = Child(parent, u"Button", BS_GROUPBOX | WS_VISIBLE, 1021);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(push, BM_CLICK, 0, 0);
    SendMessageW(box, BM_CLICK, 0, 0);
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], std::make_pair(WORD{1020}, WORD{BN_CLICKED}));
    EXPECT_EQ(commands[1], std::make_pair(WORD{1021}, WORD{BN_CLICKED}));
}

// Combo boxes: the answers of every CB_ message on empty boxes, good and bad
// indices, as Win32 gives them.
TEST_F(WindowsTest, ComboBoxAnswers) {
    HWND combo = Child(parent, u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, 1010);
    auto send = [&](UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(combo, m, w, l); };
    char16_t buffer[32];
    static const struct {
        UINT message;
        WPARAM wParam;
    } emptyCases[] = {
        {CB_GETCURSEL, 0},    {CB_GETLBTEXTLEN, 0}, {CB_GETITEMDATA, 0},
        {CB_DELETESTRING, 0}, {CB_SETCURSEL, 0},    {CB_SETCURSEL, static_cast<WPARAM>(-1)},
    };
    for (const auto& c : emptyCases) EXPECT_EQ(send(c.message, c.wParam), CB_ERR) << c.message;
    EXPECT_EQ(send(CB_GETCOUNT), 0);
    EXPECT_EQ(send(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    EXPECT_EQ(send(CB_SETITEMDATA, 0, 5), CB_ERR);

    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Once")), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Twice")), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Three times")), 2);
    EXPECT_EQ(send(CB_GETCOUNT), 3);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);  // no selection yet
    // Item data is pointer-sized.
    const LPARAM big = static_cast<LPARAM>(sizeof(LPARAM) == 8 ? 0x123456789ALL : 0x12345678L);
    EXPECT_NE(send(CB_SETITEMDATA, 2, big), CB_ERR);
    EXPECT_EQ(send(CB_GETITEMDATA, 2), big);
    EXPECT_EQ(send(CB_GETITEMDATA, 0), 0);
    EXPECT_EQ(send(CB_SETITEMDATA, 3, 1), CB_ERR);
    EXPECT_EQ(send(CB_GETITEMDATA, static_cast<WPARAM>(-1)), CB_ERR);
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 1), 5);
    EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::u16string(buffer), u"Twice");
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 3), CB_ERR);

    EXPECT_EQ(send(CB_SETCURSEL, 1), 1);
    EXPECT_EQ(send(CB_GETCURSEL), 1);
    EXPECT_EQ(TextOf(combo), u"Twice");
    // A bad index clears the selection and answers CB_ERR.
    EXPECT_EQ(send(CB_SETCURSEL, 7), CB_ERR);
    WINE_DIFFERS(
        "Wine keeps the selection when CB_SETCURSEL gets an index past the end; the documentation says "
        "the selection is cleared") {
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    }
    send(CB_SETCURSEL, static_cast<WPARAM>(-1));
    EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);

    // Deleting answers the remaining count; the selection follows its item.
    send(CB_SETCURSEL, 2);
    EXPECT_EQ(send(CB_DELETESTRING, 0), 2);
    EXPECT_EQ(send(CB_GETCURSEL), 1);
    EXPECT_EQ(send(CB_GETITEMDATA, 1), big);
    EXPECT_EQ(send(CB_DELETESTRING, 1), 1);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(CB_DELETESTRING, 5), CB_ERR);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"twice")), 0);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"none")), CB_ERR);
    // The message's page says it answers CB_OKAY (0); the remarks of its
    // later pages correct that as inaccurate: it always answers TRUE.
    EXPECT_EQ(send(CB_RESETCONTENT), TRUE);
    EXPECT_EQ(send(CB_RESETCONTENT), TRUE);  // on an empty list too
    EXPECT_EQ(send(CB_GETCOUNT), 0);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    EXPECT_TRUE(Commands().empty());  // none of this notifies
}

// A drop-down list has no edit field: WM_SETTEXT answers CB_ERR and changes
// nothing, not even when the text names an item (SetWindowTextW passes the
// answer on, which is not FALSE), as the documentation of WM_SETTEXT says.
TEST_F(WindowsTest, SettingTheTextOfADropDownListChangesNothing) {
    HWND combo = Child(parent, u"ComboBox", CBS_DROPDOWNLIST | WS_VISIBLE, 1012);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Once"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Twice"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    for (const char16_t* text : {u"Twice", u"twice", u"Nothing", u""}) {
        EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(TextOf(combo), u"Once");
    }
    EXPECT_EQ(SetWindowTextW(combo, u"Twice"), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(TextOf(combo), u"Once");
    EXPECT_TRUE(Commands().empty());

    // A box with an edit field takes any text into the field and keeps its
    // selection; choosing an item puts the item's text there.
    HWND editable = Child(parent, u"ComboBox", CBS_DROPDOWN | WS_VISIBLE, 1013);
    SendMessageW(editable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Once"));
    SendMessageW(editable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Twice"));
    SendMessageW(editable, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(editable), u"Twice");
    EXPECT_EQ(SendMessageW(editable, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Free")), TRUE);
    EXPECT_EQ(TextOf(editable), u"Free");
    EXPECT_EQ(SendMessageW(editable, CB_GETCURSEL, 0, 0), 1);
    SendMessageW(editable, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(TextOf(editable), u"Once");
    SendMessageW(editable, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(TextOf(editable), u"");
}

// Painting a control asks its parent for colours with the Win32 message of
// its kind: push buttons WM_CTLCOLORBTN, radio buttons and statics
// WM_CTLCOLORSTATIC.
TEST_F(WindowsTest, ControlsAskParentForColours) {
    HWND push = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1, u"Set");
    HWND radio = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 2, u"One");
    HWND text = Child(parent, u"Static", WS_VISIBLE, 3, u"Label");
    UpdateWindow(parent);
    const struct {
        HWND control;
        UINT message;
    } cases[] = {{push, WM_CTLCOLORBTN}, {radio, WM_CTLCOLORSTATIC}, {text, WM_CTLCOLORSTATIC}};
    for (const auto& c : cases) {
        recorder.messages.clear();
        recorder.params.clear();
        InvalidateRect(c.control, nullptr, TRUE);
        UpdateWindow(c.control);
        std::vector<UINT> requests;
        for (size_t i = 0; i < recorder.messages.size(); ++i) {
            const UINT m = recorder.messages[i];
            if (m < WM_CTLCOLORMSGBOX || m > WM_CTLCOLORSTATIC) continue;
            requests.push_back(m);
            EXPECT_EQ(reinterpret_cast<HWND>(recorder.params[i].second), c.control);
        }
        ASSERT_FALSE(requests.empty()) << GetDlgCtrlID(c.control);
        EXPECT_EQ(requests[0], c.message) << GetDlgCtrlID(c.control);
    }
}

#if !defined(_WIN32)

// ---------------------------------------------------------------------------
// Our layer only: playing the user (front ends and tests), the colour
// request a front end makes, and dialog templates as data (on Windows a form
// view is made from the module's dialog resource; tests/windows covers it).
// ---------------------------------------------------------------------------

// Our layer has one class name space for the process: a built-in class's
// name cannot be registered again. (On Win32 a module may register a local
// class of that name, which then stands for the system's in that module.)
TEST_F(WindowsTest, BuiltInClassNamesCannotBeRegistered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    for (const char16_t* name : {u"BUTTON", u"combobox", u"Static"}) {
        wc.lpszClassName = name;
        EXPECT_EQ(RegisterClassW(&wc), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    }
}

// ClickButton is a click as the mouse makes it: refused by a disabled button.
TEST_F(WindowsTest, ClickButtonPlaysTheMouse) {
    HWND r1 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 1001);
    HWND r2 = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 1002);
    ASSERT_TRUE(platform::ClickButton(r2));
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), r2);
    EnableWindow(r1, FALSE);
    EXPECT_FALSE(platform::ClickButton(r1));
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], std::make_pair(WORD{1002}, WORD{BN_CLICKED}));
}

// Only a user's choice notifies the parent with CBN_SELCHANGE.
TEST_F(WindowsTest, UserSelectionNotifiesParent) {
    HWND combo = Child(parent, u"ComboBox", CBS_DROPDOWNLIST | WS_VISIBLE, 1011);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"B"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(platform::SelectComboItemAsUser(combo, 1));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(platform::SelectComboItemAsUser(combo, 1));  // no change, no notice
    EXPECT_FALSE(platform::SelectComboItemAsUser(combo, 2));
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], std::make_pair(WORD{1011}, WORD{CBN_SELCHANGE}));
}

// The colour request a front end makes answers the brush the parent chose,
// a system brush by default.
TEST_F(WindowsTest, ColourRequestAnswersTheParentsBrush) {
    HWND push = Child(parent, u"Button", BS_PUSHBUTTON | WS_VISIBLE, 1);
    HWND radio = Child(parent, u"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 2);
    recorder.messages.clear();
    EXPECT_NE(platform::RequestControlColor(push), nullptr);
    EXPECT_NE(platform::RequestControlColor(radio), nullptr);
    EXPECT_EQ(Only(recorder.messages, {WM_CTLCOLORBTN, WM_CTLCOLORSTATIC}),
              (std::vector<UINT>{WM_CTLCOLORBTN, WM_CTLCOLORSTATIC}));
}

// Dialog templates become child windows; dialog units map by the template
// font's base units (6 x 13 at 8 points).
TEST_F(WindowsTest, DialogTemplateBecomesChildren) {
    static const platform::DialogControl controls[] = {
        {1001, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, u"None", 8, 16, 40, 10},
        {1003, u"ComboBox", CBS_DROPDOWNLIST | WS_VISIBLE, nullptr, 60, 16, 80, 60},
    };
    static const platform::DialogTemplate dialog = {10, 200, 100, u"MS Shell Dlg", 8, 0, controls, 2};
    platform::DialogBaseUnits units = platform::BaseUnitsFor(dialog);
    EXPECT_EQ(units.baseX, 6);
    EXPECT_EQ(units.baseY, 13);
    ASSERT_TRUE(platform::CreateDialogControls(parent, dialog));
    HWND radio = GetDlgItem(parent, 1001);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(TextOf(radio), u"None");
    RECT rc;
    ASSERT_TRUE(platform::GetWindowRectInParent(radio, &rc));
    EXPECT_EQ(rc.left, 12);    // 8 * 6 / 4
    EXPECT_EQ(rc.top, 26);     // 16 * 13 / 8
    EXPECT_EQ(rc.right, 72);   // 48 * 6 / 4
    EXPECT_EQ(rc.bottom, 42);  // 26 * 13 / 8 = 42.25
    RECT du{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(parent, &du));
    EXPECT_EQ(du.right, 6);
    EXPECT_EQ(du.bottom, 13);
    platform::DialogTemplate big = dialog;
    big.pointSize = 12;
    EXPECT_EQ(platform::BaseUnitsFor(big).baseX, 9);
    EXPECT_EQ(platform::BaseUnitsFor(big).baseY, 20);  // 19.5 rounds up
    static const platform::DialogControl bad[] = {{1, u"NoSuchClass", 0, nullptr, 0, 0, 1, 1}};
    platform::DialogTemplate broken = {11, 10, 10, u"MS Shell Dlg", 8, 0, bad, 1};
    EXPECT_FALSE(platform::CreateDialogControls(parent, broken));
}

#endif  // !_WIN32

}  // namespace
