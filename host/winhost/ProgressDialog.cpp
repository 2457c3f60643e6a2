// Windows form only: the modal progress dialog of a Set, with a progress bar and its stage in words.
#include "host/winhost/ProgressDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "host/session/SetStage.h"
#include "host/winhost/GuiParts.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"

namespace winhost {

namespace {

constexpr const char16_t* kDialogClass = u"LarkspurProgressDialog";
constexpr const char16_t* kOwnerProperty = u"LarkspurProgressDialog.object";
// comctl32's progress bar (PROGRESS_CLASSW, spelt here as UTF-16 text).
constexpr const char16_t* kProgressBarClass = u"msctls_progress32";

// Client area and the two controls, in pixels.
// The stage text has room for two lines: some languages need them.
constexpr int kClientWidth = 380;
constexpr int kClientHeight = 104;
constexpr int kMargin = 14;
constexpr int kTextHeight = 36;
constexpr int kBarHeight = 20;

// The worker's handle is signalled once its thread has ended; a handle that
// cannot be waited on leaves nothing to wait for.
bool ThreadEnded(HANDLE thread) {
    const DWORD state = WaitForSingleObject(thread, 0);
    return state != WAIT_TIMEOUT;
}

}  // namespace

std::u16string ProgressDialog::StageText(int32_t percent) const {
    const larkspur::SetStage stage = larkspur::StageOfProgress(std::clamp<int32_t>(percent, 0, 100));
    return platform::Utf8ToUtf16(texts.Get(larkspur::StageText(stage)));
}

ProgressDialog::ProgressDialog(HWND ownerWindow, const larkspur::UtilityTexts& dialogTexts)
    : owner(ownerWindow), texts(dialogTexts) {}

ProgressDialog::~ProgressDialog() { Destroy(); }

MainWindow::ProgressHooks ProgressDialog::Hooks() {
    MainWindow::ProgressHooks hooks;
    hooks.create = [this] { return Create(); };
    hooks.run = [this](ProgressWaitBlock* block, LPARAM parameter) { return Run(block, parameter); };
    return hooks;
}

HWND ProgressDialog::Create() {
    // A dialog left from a run whose worker never started is replaced.
    Destroy();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ProgressDialog::DialogProc;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kDialogClass;
    RegisterClassW(&windowClass);  // a second registration keeps the first, which is the same
    const DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred over the main window, as a dialog is placed.
    RECT ownerRect{};
    if (owner) GetWindowRect(owner, &ownerRect);
    const int x = ownerRect.left + ((ownerRect.right - ownerRect.left) - width) / 2;
    const int y = ownerRect.top + ((ownerRect.bottom - ownerRect.top) - height) / 2;
    const std::u16string title = platform::Utf8ToUtf16(texts.Get(larkspur::UiText::kProgressTitle));
    dialog = CreateWindowExW(exStyle, kDialogClass, title.c_str(), style, x, y, width, height, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!dialog) return nullptr;
    SetPropW(dialog, kOwnerProperty, this);
    font = CreateMessageFont();
    stage = CreateWindowExW(0, u"Static", StageText(0).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin,
                            kMargin, kClientWidth - 2 * kMargin, kTextHeight, dialog, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    bar = CreateWindowExW(0, kProgressBarClass, u"", WS_CHILD | WS_VISIBLE, kMargin, kMargin + kTextHeight + 10,
                          kClientWidth - 2 * kMargin, kBarHeight, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (font) {
        SendMessageW(stage, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    return dialog;
}

LRESULT ProgressDialog::Run(ProgressWaitBlock* block, LPARAM) {
    HANDLE thread = (block && block->threadHandle) ? *block->threadHandle : nullptr;
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (dialog) {
        // The owner is disabled first, then the dialog shown and activated:
        // the order of a modal dialog, so the focus never rests on the page.
        if (ownerWasEnabled) EnableWindow(owner, FALSE);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        SetFocus(dialog);
    }
    if (thread) {
        auto ended = [thread] { return ThreadEnded(thread); };
        if (platform::RunModalLoop(ended, &thread, 1) == platform::kModalQuit) {
            // The program is quitting, but the worker still reads the page:
            // keep answering what it sends until it ends.
            while (!ended()) {
                const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
                if (woke == WAIT_OBJECT_0 + 1)
                    platform::PumpSentMessages();
                else if (woke != WAIT_OBJECT_0)
                    break;
            }
        }
    }
    // Enabled before the dialog goes, so the activation returns to it and not
    // to another program's window.
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    Destroy();
    return 0;
}

int ProgressDialog::Position() const {
    if (!bar) return -1;
    return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
}

void ProgressDialog::Report(int32_t percent) {
    const int32_t shown = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (listener) listener(percent);
    if (bar) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(shown), 0);
    if (stage) {
        const std::u16string words = wordsSource ? platform::Utf8ToUtf16(texts.Get(wordsSource())) : StageText(shown);
        SetWindowTextW(stage, words.c_str());
    }
}

void ProgressDialog::Destroy() {
    if (dialog && IsWindow(dialog)) {
        RemovePropW(dialog, kOwnerProperty);
        DestroyWindow(dialog);
    }
    dialog = stage = bar = nullptr;
    if (font) DeleteObject(font);
    font = nullptr;
}

LRESULT ProgressDialog::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UWM_SET_PROGRESS:
            Report(static_cast<int32_t>(static_cast<INT_PTR>(wParam)));
            return 0;
        case kProgressWordsChanged:
            if (stage && wordsSource) SetWindowTextW(stage, platform::Utf8ToUtf16(texts.Get(wordsSource())).c_str());
            if (wordsChanged) wordsChanged();
            return 0;
        case WM_CLOSE:
            return 0;  // the worker ends the dialog, not the user
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK ProgressDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<ProgressDialog*>(GetPropW(window, kOwnerProperty));
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    return object->OnMessage(window, message, wParam, lParam);
}

}  // namespace winhost
