// The recorder's hook on the system's real message boxes: a box whose
// activation comes back to it while it is open (another window of the
// program taking the activation and giving it back, as a window manager's
// late focus does on a loaded machine) is still one box, recorded and
// answered once.
#include <gtest/gtest.h>

#include <string>

#include "host/hostkit/MessageBoxRecorder.h"
#include "platform/win32.h"

namespace {

constexpr const char16_t* kCaption = u"Hook test";
constexpr const char16_t* kOtherClass = u"MessageBoxHookTestWindow";

// The box of this thread open now, found by its caption.
BOOL CALLBACK TakeBox(HWND window, LPARAM found) {
    char16_t text[32] = {};
    GetWindowTextW(window, text, 32);
    if (lstrcmpW(text, kCaption) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND OpenBox() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &TakeBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the timer saw while the box was open.
struct Moves {
    HWND box = nullptr;
    bool otherTookIt = false;
    bool boxTookItBack = false;
};
Moves moves;

// Runs inside the box's own loop: a second window of this thread takes the
// activation, the box takes it back, and then its OK is pressed.
void CALLBACK MoveActivation(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    moves.box = OpenBox();
    if (!moves.box) return;
    HWND other = CreateWindowExW(0, kOtherClass, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetActiveWindow(other);
    moves.otherTookIt = GetActiveWindow() == other;
    SetActiveWindow(moves.box);
    moves.boxTookItBack = GetActiveWindow() == moves.box;
    DestroyWindow(other);
    PostMessageW(moves.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(moves.box, IDOK)));
}

TEST(MessageBoxHookUnderWine, ABoxActivatedAgainIsRecordedAndAnsweredOnce) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kOtherClass;
    RegisterClassW(&windowClass);

    MessageBoxRecorder recorder;
    int asked = 0;
    // The first activation presses nothing, so that the box stays open for
    // the timer; any later one would press OK.
    recorder.SetResponder([&asked](const MessageBoxRecorder::Box&) { return asked++ == 0 ? 0 : IDOK; });
    moves = {};
    ASSERT_NE(SetTimer(nullptr, 0, 10, &MoveActivation), 0u);
    const int answer = MessageBoxW(nullptr, u"Failed to change settings.", kCaption, MB_OK | MB_ICONWARNING);

    ASSERT_NE(moves.box, nullptr) << "the timer ran inside the box's loop";
    ASSERT_TRUE(moves.otherTookIt);
    ASSERT_TRUE(moves.boxTookItBack) << "the box was activated a second time";
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(asked, 1) << "one box, asked about once";
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Boxes().front().text, u"Failed to change settings.");
    EXPECT_EQ(recorder.Boxes().front().caption, kCaption);
}

// A second box after the first one went is a box of its own, recorded too.
TEST(MessageBoxHookUnderWine, EachNewBoxIsRecorded) {
    MessageBoxRecorder recorder;
    recorder.SetAnswer(IDOK);
    for (const char16_t* text : {u"first", u"second"}) EXPECT_EQ(MessageBoxW(nullptr, text, kCaption, MB_OK), IDOK);
    std::string seen;
    for (const auto& box : recorder.Boxes()) {
        for (char16_t c : box.text) seen += static_cast<char>(c);
        seen += "|";
    }
    ASSERT_EQ(recorder.Count(), 2u) << seen;
    EXPECT_EQ(recorder.Boxes()[0].text, u"first");
    EXPECT_EQ(recorder.Boxes()[1].text, u"second");
}

}  // namespace
