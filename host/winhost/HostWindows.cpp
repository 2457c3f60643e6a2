// Windows form only: the frame and the progress dialog put on a started session's host, in both ways of running.
#include "host/winhost/HostWindows.h"

#include "host/session/UtilityCommands.h"

#include <commctrl.h>

#include "host/hostkit/Host.h"
#include "platform/TextConversion.h"
#include "resources/BuzzerPageTemplate.h"

namespace winhost {

namespace {

// The page's own size in pixels: its template's dialog units in the page's
// font. A page that is not there yet gets the size of the classic dialog
// font.
SIZE PageSize(HWND page) {
    RECT units{0, 0, kBuzzerPageTemplate.cx, kBuzzerPageTemplate.cy};
    if (!page || !MapDialogRect(page, &units)) {
        units.right = kBuzzerPageTemplate.cx * 6 / 4;
        units.bottom = kBuzzerPageTemplate.cy * 13 / 8;
    }
    return SIZE{units.right, units.bottom};
}

void InitialiseCommonControls() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&classes);
}

// A dialog's filter: the kind of file the dialog is for, then every file.
std::u16string FilterOf(const larkspur::UtilityTexts& texts, larkspur::UiText kind, const std::u16string& pattern) {
    std::u16string filter;
    for (const std::u16string& part :
         {platform::Utf8ToUtf16(texts.Get(kind)), pattern,
          platform::Utf8ToUtf16(texts.Get(larkspur::UiText::kWinFilterAll)), std::u16string(u"*.*")}) {
        filter += part;
        filter += u'\0';
    }
    return filter;
}

}  // namespace

larkspur::UtilityTexts WindowTexts(const larkspur::LarkspurOptions& options) { return larkspur::TextsOf(options); }

std::u16string PrinterInWords(const larkspur::LarkspurOptions& options, const larkspur::UtilityTexts& texts) {
    if (options.printer == larkspur::PrinterKind::Tcp)
        return platform::Utf8ToUtf16(texts.Format(
            larkspur::UiText::kPrinterTcp, {"tcp://" + options.tcpHost + ":" + std::to_string(options.tcpPort)}));
    return platform::Utf8ToUtf16(texts.Get(larkspur::UiText::kPrinterBuiltIn));
}

FileDialogWords FileDialogTexts(const larkspur::UtilityTexts& texts, bool forSaving) {
    using larkspur::UiText;
    return {platform::Utf8ToUtf16(texts.Get(forSaving ? UiText::kWinExportTitle : UiText::kWinImportTitle)),
            FilterOf(texts, UiText::kWinFilterJson, u"*.json")};
}

FileDialogWords DataFileDialogTexts(const larkspur::UtilityTexts& texts) {
    using larkspur::UiText;
    return {platform::Utf8ToUtf16(texts.Get(UiText::kWinDataFileTitle)),
            FilterOf(texts, UiText::kWinFilterData, u"*.dat")};
}

HostWindows::HostWindows(larkspur::LarkspurSession& hostSession, const larkspur::UtilityTexts& texts,
                         WinFrame::CommandHandler handler)
    : session(hostSession) {
    InitialiseCommonControls();
    HWND main = session.MainWindowHandle();
    progress = std::make_unique<ProgressDialog>(main, texts);
    progress->SetListener([this](int32_t percent) { session.ReportProgress(percent); });
    progress->SetWords([this] { return session.ProgressWords(); }, [this] { session.TellWords(); });
    session.UseProgressHooks(progress->Hooks());
    const SIZE page = PageSize(session.PageWindow());
    frame = std::make_unique<WinFrame>(main, session.ContainerHandle(), page.cx, page.cy, texts, std::move(handler));
    frame->SetPrinterText(PrinterInWords(session.Options(), texts));
    frame->SetPageShown(session.PageShown());
}

HostWindows::~HostWindows() {
    if (HWND main = session.MainWindowHandle()) ShowWindow(main, SW_HIDE);
    frame.reset();
    session.UseProgressHooks({});
    progress.reset();
}

}  // namespace winhost
