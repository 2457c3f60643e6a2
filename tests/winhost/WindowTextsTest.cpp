// The Windows host's windows in every shipped language, on the real window
// tree under Wine: a real session (the plug-in module loaded by path, its
// page made from its dialog resource, the built-in printer simulator, the
// language files of the build) with the host's own windows put on it as the
// program puts them (HostWindows).
//
// - Every text the window shows is read back from the system's controls
//   (GetMenuStringW, the button's and the dialog's texts, the status bar's
//   parts and tooltip) and compared with the words written out below for
//   each language.
// - Japanese is drawn with real glyphs: for every window of the page and of
//   the utility, the font it is drawn with is selected into a device context
//   and GetGlyphIndicesW (GGI_MARK_NONEXISTING_GLYPHS) must find a glyph for
//   every character of its text. Without a Japanese font behind the dialog
//   font (scripts/wine-fonts) the Japanese texts come out as empty boxes, and
//   this test fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formview/HostMessages.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/LarkspurSession.h"
#include "host/winhost/HostWindows.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"
#include "tests/support/TempFolder.h"

#include <commctrl.h>

namespace {

using larkspur::LarkspurSession;

std::u16string TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::u16string ClassOf(HWND window) {
    char16_t buffer[64] = {};
    const int length = GetClassNameW(window, buffer, 64);
    return std::u16string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

std::vector<std::u16string> MenuLabels(HMENU menu) {
    std::vector<std::u16string> labels;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char16_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        labels.emplace_back(text);
    }
    return labels;
}

std::u16string StatusPart(HWND bar, int part) {
    const LRESULT lengthAndType = SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0);
    std::u16string text(static_cast<size_t>(LOWORD(lengthAndType)) + 1, u'\0');
    SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(lengthAndType));
    return text;
}

std::u16string TipText(HWND tip, HWND tool, UINT_PTR id) {
    char16_t buffer[1024] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = tool;
    info.uId = id;
    info.lpszText = reinterpret_cast<LPWSTR>(buffer);
    SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

// A started session in one language with the host's windows on it.
class Utility {
public:
    explicit Utility(const std::string& language) : folder("winhost-texts") {
        larkspur::OptionsResult parsed =
            larkspur::ParseOptions({"--lang", language, "--data", (folder.Path() / "buzzer.dat").string()});
        if (parsed.outcome != larkspur::OptionsResult::Outcome::Run) {
            error = "options refused: " + parsed.error;
            return;
        }
        texts = winhost::WindowTexts(parsed.options);
        session = std::make_unique<LarkspurSession>(parsed.options);
        session->SetMessageBoxHandler([](const MessageBoxRecorder::Box&) { return IDOK; });
        if (HostResult started = session->Start(); !started) {
            error = "the session did not start: " + started.Message();
            return;
        }
        windows = std::make_unique<winhost::HostWindows>(*session, texts, [](winhost::FrameCommand) {});
    }
    ~Utility() {
        windows.reset();
        if (session) (void)session->Shutdown();
    }

    testsupport::TempFolder folder;
    std::string error;
    larkspur::UtilityTexts texts;
    std::unique_ptr<LarkspurSession> session;
    std::unique_ptr<winhost::HostWindows> windows;
};

// --- the texts, language by language -----------------------------------------

struct Expected {
    const char* language;
    std::vector<std::u16string> bar;
    std::vector<std::u16string> file;
    std::vector<std::u16string> printer;
    std::vector<std::u16string> page;
    std::u16string setButton;
    std::u16string printerPart;
    std::u16string progressTitle;
    // The stage at 0, 45, 55, 70 and 100 %.
    std::vector<std::u16string> stages;
    std::u16string exportTitle;
    std::u16string importFilter;  // NULs shown as '|'
    std::u16string dataFileTitle;
    std::u16string dataFileFilter;  // NULs shown as '|'
    std::u16string pageOptional;    // the page's own "Optional Buzzer"
};

const Expected kExpected[] = {
    {"0409",
     {u"&File", u"&Printer", u"P&age"},
     {u"&Export settings...\tCtrl+E", u"&Import settings...\tCtrl+I", u"Save the settings in another &data file...",
      u"", u"E&xit\tAlt+F4"},
     {u"&Set (write to the printer)\tF5", u"&Read printer settings: take them from the imported file",
      u"Read &from the printer (shows what it holds, stores nothing)"},
     {u"&Leave the page (its edits are stored here)", u"&Show the page", u"",
      u"&Reload the page from the stored settings", u"Store the page's &edits here"},
     u"&Set",
     u"built-in printer simulator",
     u"Set",
     {u"Writing the settings to the printer...", u"The printer took the settings and restarts; waiting for it...",
      u"Asking the printer whether it is back...", u"Reading the settings back from the printer...", u"Finishing..."},
     u"Export the settings",
     u"JSON documents (*.json)|*.json|All files (*.*)|*.*|",
     u"Save the settings in another data file",
     u"Data files (*.dat)|*.dat|All files (*.*)|*.*|",
     u"Optional Buzzer"},
    {"0407",
     {u"&Datei", u"D&rucker", u"S&eite"},
     {u"Einstellungen &exportieren...\tStrg+E", u"Einstellungen &importieren...\tStrg+I",
      u"Einstellungen in einer anderen &Datendatei speichern...", u"", u"&Beenden\tAlt+F4"},
     {u"&Setzen (an den Drucker schreiben)\tF5",
      u"Druckereinstellungen &lesen: aus der importierten Datei \u00fcbernehmen",
      u"Vom &Drucker lesen (zeigt seine Einstellungen, speichert nichts)"},
     {u"Seite &verlassen (\u00c4nderungen werden hier gespeichert)", u"Seite &anzeigen", u"",
      u"Seite aus den gespeicherten Einstellungen &neu laden", u"\u00c4nderungen der Seite hier &speichern"},
     u"&Setzen",
     u"eingebauter Druckersimulator",
     u"Setzen",
     {u"Die Einstellungen werden an den Drucker geschrieben...",
      u"Der Drucker hat die Einstellungen und startet neu; bitte warten...",
      u"Es wird gefragt, ob der Drucker zur\u00fcck ist...",
      u"Die Einstellungen werden vom Drucker zur\u00fcckgelesen...", u"Abschluss..."},
     u"Einstellungen exportieren",
     u"JSON-Dokumente (*.json)|*.json|Alle Dateien (*.*)|*.*|",
     u"Einstellungen in einer anderen Datendatei speichern",
     u"Datendateien (*.dat)|*.dat|Alle Dateien (*.*)|*.*|",
     u"Optionaler Summer"},
    {"0411",
     {u"ファイル(&F)", u"プリンター(&P)", u"ページ(&A)"},
     {u"設定の書き出し(&E)...\tCtrl+E", u"設定の読み込み(&I)...\tCtrl+I", u"設定を別のデータファイルに保存(&D)...", u"",
      u"終了(&X)\tAlt+F4"},
     {u"設定(&S)（プリンターに書き込む）\tF5", u"プリンター設定の読み込み(&R)：読み込んだファイルから取り込む",
      u"プリンターから読み取る(&F)（表示のみ、保存しません）"},
     {u"ページを離れる(&L)（編集内容はここに保存）", u"ページを表示(&S)", u"",
      u"保存されている設定でページを読み込み直す(&R)", u"ページの編集内容をここに保存(&C)"},
     u"設定(&S)",
     u"内蔵プリンターシミュレーター",
     u"設定",
     {u"設定をプリンターに書き込んでいます...", u"プリンターが設定を受け付け、再起動しています。お待ちください...",
      u"プリンターが戻ったか確認しています...", u"プリンターから設定を読み戻しています...", u"終了処理中..."},
     u"設定の書き出し",
     u"JSON ドキュメント (*.json)|*.json|すべてのファイル (*.*)|*.*|",
     u"設定を別のデータファイルに保存",
     u"データファイル (*.dat)|*.dat|すべてのファイル (*.*)|*.*|",
     u"オプションブザー"},
};

class WindowTexts : public ::testing::TestWithParam<Expected> {};

TEST_P(WindowTexts, EveryTextOfTheWindowIsInTheLanguage) {
    const Expected& expected = GetParam();
    Utility utility(expected.language);
    ASSERT_TRUE(utility.error.empty()) << utility.error;
    winhost::WinFrame& frame = utility.windows->Frame();
    HMENU menu = GetMenu(utility.session->MainWindowHandle());
    ASSERT_EQ(menu, frame.Menu());
    EXPECT_EQ(MenuLabels(menu), expected.bar);
    EXPECT_EQ(MenuLabels(GetSubMenu(menu, 0)), expected.file);
    EXPECT_EQ(MenuLabels(GetSubMenu(menu, 1)), expected.printer);
    EXPECT_EQ(MenuLabels(GetSubMenu(menu, 2)), expected.page);
    EXPECT_EQ(TextOf(frame.SetButton()), expected.setButton);
    EXPECT_EQ(StatusPart(frame.StatusBar(), 1), expected.printerPart);

    // The page itself is in the language too, from the same folder.
    HWND page = utility.session->PageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(page, 1002)), expected.pageOptional);

    winhost::ProgressDialog& progress = utility.windows->Progress();
    HWND dialog = progress.Create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), expected.progressTitle);
    std::vector<std::u16string> stages;
    for (int percent : {0, 45, 55, 85, 100}) {
        SendMessageW(dialog, UWM_SET_PROGRESS, static_cast<WPARAM>(percent), 0);
        stages.push_back(TextOf(progress.StageWindow()));
    }
    EXPECT_EQ(stages, expected.stages);
    EXPECT_EQ(progress.Run(nullptr, 0), 0);

    const winhost::FileDialogWords words = winhost::FileDialogTexts(utility.texts, true);
    EXPECT_EQ(words.title, expected.exportTitle);
    auto shown = [](std::u16string filter) {
        for (char16_t& c : filter)
            if (c == u'\0') c = u'|';
        return filter;
    };
    EXPECT_EQ(shown(winhost::FileDialogTexts(utility.texts, false).filter), expected.importFilter);
    const winhost::FileDialogWords dataFile = winhost::DataFileDialogTexts(utility.texts);
    EXPECT_EQ(dataFile.title, expected.dataFileTitle);
    EXPECT_EQ(shown(dataFile.filter), expected.dataFileFilter);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTexts, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             return std::string("lang_") + info.param.language;
                         });

// A long sentence is cut in its part of the status bar; the tooltip over it
// holds it whole, and the next sentence replaces it there too.
TEST(WindowStatus, ALongSentenceIsWholeInTheTooltip) {
    Utility utility("0407");
    ASSERT_TRUE(utility.error.empty()) << utility.error;
    winhost::WinFrame& frame = utility.windows->Frame();
    std::u16string sentence =
        u"Setzen fehlgeschlagen: der Drucker hat die Einstellungen abgelehnt. Es wurde nichts gespeichert.";
    sentence += u" " + sentence + u" " + sentence;
    frame.SetStatus(sentence);
    EXPECT_EQ(frame.Status(), sentence);
    ASSERT_NE(frame.StatusTip(), nullptr);
    EXPECT_EQ(TipText(frame.StatusTip(), frame.StatusBar(), 1), sentence);
    frame.SetStatus(u"Abgebrochen.");
    EXPECT_EQ(TipText(frame.StatusTip(), frame.StatusBar(), 1), u"Abgebrochen.");
}

// The tooltip is there for the mouse: a pointer resting over the status
// bar's sentence brings it up, with the whole sentence, on the screen.
TEST(WindowStatus, TheTooltipShowsTheWholeSentenceWhenThePointerRestsOnTheStatusBar) {
    Utility utility("0409");
    ASSERT_TRUE(utility.error.empty()) << utility.error;
    winhost::WinFrame& frame = utility.windows->Frame();
    frame.Present(SW_SHOWNORMAL);
    std::u16string sentence = u"Set failed: the printer refused the settings. Nothing was stored.";
    sentence += u" " + sentence + u" " + sentence;
    frame.SetStatus(sentence);
    HWND tip = frame.StatusTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip)) << "no tooltip before the pointer comes";
    // The system's delay before a tooltip is the user's; the test does not
    // wait for it.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(1, 0));

    RECT part{};
    SendMessageW(frame.StatusBar(), SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    POINT over{(part.left + part.right) / 2, (part.top + part.bottom) / 2};
    POINT onScreen = over;
    ClientToScreen(frame.StatusBar(), &onScreen);
    ASSERT_TRUE(SetCursorPos(onScreen.x, onScreen.y));
    // The pointer's move, as the system sends it to the window under it.
    PostMessageW(frame.StatusBar(), WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
    const DWORD start = GetTickCount();
    while (!IsWindowVisible(tip) && GetTickCount() - start < 5000) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    ASSERT_TRUE(IsWindowVisible(tip)) << "the tooltip did not come up over the status bar";
    EXPECT_EQ(TipText(tip, frame.StatusBar(), 1), sentence);
    // Shown whole: on the screen, and wider than the part that cuts it, or
    // on more than one line.
    RECT shown{};
    GetWindowRect(tip, &shown);
    EXPECT_GE(shown.left, 0);
    EXPECT_LE(shown.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(shown.bottom, GetSystemMetrics(SM_CYSCREEN));
    const int lineHeight = GetSystemMetrics(SM_CYMENU);
    EXPECT_TRUE(shown.right - shown.left > part.right - part.left || shown.bottom - shown.top > 2 * lineHeight)
        << "the tooltip is " << shown.right - shown.left << " x " << shown.bottom - shown.top << ", the part "
        << part.right - part.left << " wide";
    ShowWindow(utility.session->MainWindowHandle(), SW_HIDE);
}

// --- the resizable window --------------------------------------------------------

// A window smaller than the page scrolls it: every control can be brought
// into view (the frame follows the focus), and a maximised window shows the
// whole page with nothing to scroll.
TEST(WindowSize, ThePageStaysReachableInASmallWindowAndWholeInAMaximisedOne) {
    Utility utility("0409");
    ASSERT_TRUE(utility.error.empty()) << utility.error;
    winhost::WinFrame& frame = utility.windows->Frame();
    HWND main = utility.session->MainWindowHandle();
    const LONG style = GetWindowLongW(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "the window can be sized";
    EXPECT_TRUE(style & WS_MAXIMIZEBOX) << "the window can be maximised";
    frame.Present(SW_SHOWNORMAL);

    SetWindowPos(main, nullptr, 0, 0, 300, 260, SWP_NOMOVE | SWP_NOZORDER);
    RECT view{};
    GetClientRect(frame.Viewport(), &view);
    HWND page = utility.session->PageWindow();
    ASSERT_NE(page, nullptr);
    // The error row's list sits errorList right and down on the page: out of view
    // until it has the focus.
    HWND errorList = GetDlgItem(page, 1014);
    ASSERT_NE(errorList, nullptr);
    SendMessageW(GetDlgItem(page, 1002), BM_CLICK, 0, 0);  // the event rows show with "Optional Buzzer"
    SetFocus(errorList);
    frame.FollowFocus();
    RECT rect{};
    GetWindowRect(errorList, &rect);
    MapWindowPoints(nullptr, frame.Viewport(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.bottom, view.bottom) << "the focused control was scrolled into view";
    EXPECT_GT(frame.ScrollOffset().x + frame.ScrollOffset().y, 0);

    // The button and the status bar stay in the window.
    RECT client{};
    GetClientRect(main, &client);
    RECT button{};
    GetWindowRect(frame.SetButton(), &button);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_LE(button.bottom, client.bottom);
    EXPECT_LE(button.right, client.right);

    ShowWindow(main, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(main));
    EXPECT_EQ(frame.ScrollOffset().x, 0);
    EXPECT_EQ(frame.ScrollOffset().y, 0);
    GetWindowRect(page, &rect);
    MapWindowPoints(nullptr, frame.Viewport(), reinterpret_cast<POINT*>(&rect), 2);
    GetClientRect(frame.Viewport(), &view);
    EXPECT_LE(rect.right, view.right) << "the maximised window shows the whole page";
    EXPECT_LE(rect.bottom, view.bottom);
    ShowWindow(main, SW_HIDE);
}

// --- Japanese glyphs -------------------------------------------------------------

struct Drawn {
    std::string what;  // the window, for the failure message
    HFONT font;        // null: the system font
    std::u16string text;
};

std::string FaceOf(HDC dc) {
    char16_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    return Utf8(face);
}

// The characters of `text` the font has no glyph for, as "U+XXXX" words.
std::string MissingGlyphs(HFONT font, const std::u16string& text, std::string* face) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    if (!previous) {
        ReleaseDC(nullptr, dc);
        return "(the font cannot be selected)";
    }
    *face = FaceOf(dc);
    std::vector<WORD> glyphs(text.size(), 0);
    std::string missing;
    const DWORD got = GetGlyphIndicesW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()),
                                       glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    if (got == GDI_ERROR) missing = "(GetGlyphIndicesW failed)";
    for (size_t i = 0; got != GDI_ERROR && i < text.size(); ++i) {
        // Line breaks, the tab before a shortcut and the mnemonic's marker
        // are not drawn.
        if (text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\t' || text[i] == u'&') continue;
        if (glyphs[i] != 0xFFFF) continue;
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(text[i]));
        missing += code;
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return missing;
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

// The fonts the system draws its own parts with.
struct SystemFonts {
    SystemFonts() {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        caption = CreateFontIndirectW(&metrics.lfCaptionFont);
        menu = CreateFontIndirectW(&metrics.lfMenuFont);
        status = CreateFontIndirectW(&metrics.lfStatusFont);
        message = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    ~SystemFonts() {
        for (HFONT font : {caption, menu, status, message}) DeleteObject(font);
    }
    HFONT caption;
    HFONT menu;
    HFONT status;
    HFONT message;
};

void AddMenu(HMENU menu, HFONT font, const std::string& where, std::vector<Drawn>& drawn) {
    const std::vector<std::u16string> labels = MenuLabels(menu);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i].empty()) drawn.push_back({where + " item " + std::to_string(i), font, labels[i]});
        if (HMENU sub = GetSubMenu(menu, static_cast<int>(i))) AddMenu(sub, font, where + "/" + Utf8(labels[i]), drawn);
    }
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

TEST(JapaneseGlyphs, EveryWindowOfThePageAndTheUtilityHasAGlyphForEveryCharacter) {
    Utility utility("0411");
    ASSERT_TRUE(utility.error.empty()) << utility.error;
    winhost::WinFrame& frame = utility.windows->Frame();
    HWND main = utility.session->MainWindowHandle();
    HWND page = utility.session->PageWindow();
    ASSERT_NE(page, nullptr);
    // Every row of the page shows, so every text is drawn.
    SendMessageW(GetDlgItem(page, 1002), BM_CLICK, 0, 0);
    frame.SetStatus(platform::Utf8ToUtf16(utility.texts.Format(larkspur::UiText::kFirstRun, {"buzzer.dat"})));

    SystemFonts system;
    std::vector<Drawn> drawn;
    drawn.push_back({"main window's caption", system.caption, TextOf(main)});
    AddMenu(GetMenu(main), system.menu, "menu", drawn);
    std::vector<HWND> children;
    EnumChildWindows(main, &CollectChild, reinterpret_cast<LPARAM>(&children));
    size_t japanese = 0;
    for (HWND child : children) {
        const std::u16string className = ClassOf(child);
        const std::string what = Utf8(className) + " " + std::to_string(GetDlgCtrlID(child));
        if (className == u"msctls_statusbar32") {
            // A status bar without a font of its own draws with the system's
            // status font.
            HFONT font = FontOf(child) ? FontOf(child) : system.status;
            for (int part = 0; part < 2; ++part)
                drawn.push_back({what + " part " + std::to_string(part), font, StatusPart(child, part)});
            continue;
        }
        if (className == u"ComboBox") {
            const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char16_t item[128] = {};
                SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                drawn.push_back({what + " item " + std::to_string(i), FontOf(child), item});
            }
            continue;
        }
        const std::u16string text = TextOf(child);
        if (!text.empty()) drawn.push_back({what, FontOf(child), text});
    }
    winhost::ProgressDialog& progress = utility.windows->Progress();
    HWND dialog = progress.Create();
    ASSERT_NE(dialog, nullptr);
    drawn.push_back({"progress dialog's caption", system.caption, TextOf(dialog)});
    for (int percent : {0, 45, 55, 85, 100}) {
        SendMessageW(dialog, UWM_SET_PROGRESS, static_cast<WPARAM>(percent), 0);
        drawn.push_back({"progress stage at " + std::to_string(percent), FontOf(progress.StageWindow()),
                         TextOf(progress.StageWindow())});
    }
    // The system's file dialogs: their captions, and the names of the
    // filters in their type list (every other part), in the dialog's font.
    for (const auto& [what, words] :
         {std::pair{std::string("export"), winhost::FileDialogTexts(utility.texts, true)},
          std::pair{std::string("import"), winhost::FileDialogTexts(utility.texts, false)},
          std::pair{std::string("data file"), winhost::DataFileDialogTexts(utility.texts)}}) {
        drawn.push_back({what + " dialog's caption", system.caption, words.title});
        const std::u16string& filter = words.filter;
        bool name = true;
        for (size_t start = 0; start < filter.size(); name = !name) {
            const size_t end = filter.find(u'\0', start);
            if (name) drawn.push_back({what + " dialog's filter", system.message, filter.substr(start, end - start)});
            start = end + 1;
        }
    }
    for (const Drawn& d : drawn) {
        for (char16_t c : d.text)
            if (c >= 0x3000) {
                ++japanese;
                break;
            }
        std::string face;
        const std::string missing = MissingGlyphs(d.font, d.text, &face);
        EXPECT_TRUE(missing.empty()) << d.what << " \"" << Utf8(d.text) << "\" in the font \"" << face
                                     << "\" has no glyph for" << missing;
    }
    // The menus, the button, the status bar, the dialog and the page's
    // controls: a Japanese text for each kind was checked.
    EXPECT_GE(japanese, 30u) << "the texts checked were not Japanese";
    // The dialog's font lives as long as the dialog: it goes only now.
    (void)progress.Run(nullptr, 0);
}

}  // namespace
