// Where the message-box recorder's boxes come from, on Windows (the Linux
// form is ../MessageBoxSource.cpp; the recording itself, the same on both,
// is ../MessageBoxRecorder.cpp): the boxes are the system's real ones, and
// the recorder answers them as they appear. A CBT hook on
// every thread of the process (the recording thread from the start, every
// thread started later from its first moment, through the program's
// thread-attach callback) sees each message box as it is activated, records
// its owner, caption, text, buttons and icon, and answers it by pressing the
// chosen button.
#include <algorithm>
#include <atomic>
#include <vector>

#include "host/hostkit/MessageBoxRecorder.h"

namespace {

// The recorder that answers boxes; one at a time, as on Linux.
std::atomic<MessageBoxRecorder*> activeRecorder{nullptr};

// The hook of the calling thread, when it has one.
thread_local HHOOK threadHook = nullptr;

// The boxes of the calling thread already recorded and answered, until they
// go. A box is activated again whenever the activation comes back to it (the
// window manager's focus arriving late for the window the box disabled,
// another window of the program closing): each box is still one box, shown
// once, and answered once.
thread_local std::vector<HWND> recordedBoxes;

// True the first time `box` is seen.
bool FirstActivation(HWND box) {
    if (std::find(recordedBoxes.begin(), recordedBoxes.end(), box) != recordedBoxes.end()) return false;
    recordedBoxes.push_back(box);
    return true;
}

bool OwnWindow(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// The static control that holds a message box's text, on every version of
// the system's box.
constexpr int kBoxTextId = 0xFFFF;

bool IsMessageBox(HWND window) {
    char16_t className[16] = {};
    if (GetClassNameW(window, className, 16) <= 0 || lstrcmpW(className, u"#32770") != 0) return false;
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return false;  // a dialog page, not a box
    return GetDlgItem(window, kBoxTextId) != nullptr;
}

std::u16string TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// A button the box shows: the box itself is not on the screen yet when it is
// activated, so the button's own style says whether it is one of the box's.
bool HasButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
}

// The MB_ button set the box shows.
UINT ButtonsOf(HWND box) {
    const bool ok = HasButton(box, IDOK), cancel = HasButton(box, IDCANCEL);
    const bool yes = HasButton(box, IDYES), no = HasButton(box, IDNO);
    if (HasButton(box, IDABORT)) return MB_ABORTRETRYIGNORE;
    if (yes && no) return cancel ? MB_YESNOCANCEL : MB_YESNO;
    if (HasButton(box, IDRETRY)) return MB_RETRYCANCEL;
    if (ok && cancel) return MB_OKCANCEL;
    return MB_OK;
}

// The MB_ICON flag of the icon the box shows (0 for none): the box draws one
// of the system's shared icons, so its handle tells which.
UINT IconOf(HWND box) {
    struct Known {
        LPCWSTR resource;
        UINT flag;
    };
    static const Known kKnown[] = {
        {reinterpret_cast<LPCWSTR>(IDI_HAND), MB_ICONHAND},
        {reinterpret_cast<LPCWSTR>(IDI_QUESTION), MB_ICONQUESTION},
        {reinterpret_cast<LPCWSTR>(IDI_EXCLAMATION), MB_ICONEXCLAMATION},
        {reinterpret_cast<LPCWSTR>(IDI_ASTERISK), MB_ICONASTERISK},
    };
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        HICON shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (!shown) continue;
        for (const Known& k : kKnown)
            if (LoadIconW(nullptr, k.resource) == shown) return k.flag;
    }
    return 0;
}

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    MessageBoxRecorder* recorder = activeRecorder.load();
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_DESTROYWND) std::erase(recordedBoxes, window);
    // Only this thread's own boxes: a hook of one thread is told, under Wine,
    // of windows of other processes being activated too, and another
    // program's box is neither recorded nor answered here.
    if (code == HCBT_ACTIVATE && recorder && OwnWindow(window) && IsMessageBox(window) && FirstActivation(window)) {
        const std::u16string text = TextOf(GetDlgItem(window, kBoxTextId));
        const std::u16string caption = TextOf(window);
        const int answer = recorder->Present(GetWindow(window, GW_OWNER), text.c_str(), caption.c_str(),
                                             ButtonsOf(window) | IconOf(window));
        // The box's own loop takes the press as a user's. An answer of 0
        // presses nothing: the box waits for the person at the screen.
        if (answer != 0)
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void HookThisThread() {
    if (!threadHook) threadHook = SetWindowsHookExW(WH_CBT, &BoxHook, nullptr, GetCurrentThreadId());
}

void UnhookThisThread() {
    if (threadHook) UnhookWindowsHookEx(threadHook);
    threadHook = nullptr;
    recordedBoxes.clear();
}

// Runs on every thread of the program as it starts and ends.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && activeRecorder.load()) HookThisThread();
    if (reason == DLL_THREAD_DETACH) UnhookThisThread();
}

}  // namespace

// The program's thread-attach callbacks are the entries of this section.
extern "C" __attribute__((section(".CRT$XLR"), used)) const PIMAGE_TLS_CALLBACK messageBoxRecorderThreadCallback =
    &OnThreadEvent;

MessageBoxRecorder::MessageBoxRecorder() {
    activeRecorder.store(this);
    HookThisThread();
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // Hooks of other threads stay until those threads end; without a
    // recorder they let every box through.
    activeRecorder.store(nullptr);
    UnhookThisThread();
}
