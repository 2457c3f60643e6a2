// The many-printers mode's live display on the Windows console, under Wine
// in the Windows build: which form the display takes for a console, a pipe
// and a file; the console's window (not its buffer) as the area it draws
// in; the console's mode given back when it ends; and larkspur.exe itself
// drawing on a console of this test's own, read back cell by cell.
//
// Each test draws on a screen buffer of its own, with a buffer wider and far
// taller than its window, as a person's console is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/fleet/FleetDisplay.h"
#include "host/session/TextCells.h"
#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WineDiffers.h"

namespace {

using larkspur::UiText;

constexpr SHORT kBufferColumns = 120, kBufferRows = 300;

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A console of this program's own, made once and kept until it ends: the
// one it may have been started with can be one without a window (Wine gives
// a program whose output is a pipe such a console, which makes no screen
// buffers). This program's own output stays where it went.
bool MadeOwnConsole() {
    static const bool made = [] {
        HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE),
               input = GetStdHandle(STD_INPUT_HANDLE);
        FreeConsole();
        const bool allocated = AllocConsole() != FALSE;
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, error);
        SetStdHandle(STD_INPUT_HANDLE, input);
        return allocated;
    }();
    return made;
}

// A screen buffer of that console, not shown: what is drawn on it goes
// nowhere else.
class OwnConsole {
public:
    OwnConsole(SHORT columns, SHORT rows) {
        if (!MadeOwnConsole()) return;
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
        const COORD size = {kBufferColumns, kBufferRows};
        const SMALL_RECT window = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
        sized = screen != INVALID_HANDLE_VALUE && SetConsoleScreenBufferSize(screen, size) &&
                SetConsoleWindowInfo(screen, TRUE, &window);
        // The mode a console starts with has no virtual-terminal processing
        // on every system; set so, whatever this one starts with, so that a
        // display that turns it on is seen to give it back.
        DWORD mode = 0;
        if (sized && GetConsoleMode(screen, &mode)) SetConsoleMode(screen, mode & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    ~OwnConsole() {
        if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    }
    bool Ready() const { return sized; }
    DWORD Mode() const {
        DWORD mode = 0;
        GetConsoleMode(screen, &mode);
        return mode;
    }
    // The buffer's rows from `first`, blanks at their ends taken off.
    std::vector<std::string> Rows(SHORT first, SHORT count) const {
        std::vector<std::string> rows;
        for (SHORT row = first; row < first + count; ++row) {
            char16_t cells[kBufferColumns] = {};
            DWORD got = 0;
            ReadConsoleOutputCharacterW(screen, reinterpret_cast<LPWSTR>(cells), kBufferColumns, COORD{0, row}, &got);
            rows.push_back(Trimmed(platform::Utf16ToUtf8(std::u16string(cells, got))));
        }
        return rows;
    }
    std::string Text(SHORT first, SHORT count) const {
        std::string text;
        for (const std::string& row : Rows(first, count)) text += row + "\n";
        return text;
    }
    CONSOLE_SCREEN_BUFFER_INFO Info() const {
        CONSOLE_SCREEN_BUFFER_INFO info = {};
        GetConsoleScreenBufferInfo(screen, &info);
        return info;
    }
    // What the window shows now: it follows the cursor down the buffer.
    std::string Window() const {
        const SMALL_RECT window = Info().srWindow;
        return Text(window.Top, static_cast<SHORT>(window.Bottom - window.Top + 1));
    }
    // Everything written so far, up to the cursor's row.
    std::string Written() const { return Text(0, static_cast<SHORT>(Info().dwCursorPosition.Y + 1)); }
    // A stream on this console, as the program's output would be; `access`
    // the handle's, which GetConsoleMode needs to include reading.
    std::FILE* Stream(DWORD access) const {
        HANDLE handle = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), screen, GetCurrentProcess(), &handle, access, FALSE, 0))
            return nullptr;
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        return fd == -1 ? nullptr : _fdopen(fd, "wb");
    }

    HANDLE screen = INVALID_HANDLE_VALUE;

private:
    bool sized = false;
};

struct StreamClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, StreamClose>;

const larkspur::ListedPrinter kPrinter{1, "a", "sim"};

TEST(WinConsoleDisplay, TheAreaIsTheConsoleWindowsColumnsAndRowsNotItsBuffers) {
    OwnConsole console(60, 12);
    ASSERT_TRUE(console.Ready()) << GetLastError();
    Stream readable(console.Stream(GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(readable);
    const larkspur::TerminalArea area = larkspur::TerminalAreaOf(readable.get());
    EXPECT_EQ(area.columns, 60);
    EXPECT_EQ(area.rows, 12);

    // What is no console, or a console handle the console does not answer
    // (one that may only write), is asked nothing: the area is 80 x 24.
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    CloseHandle(read);
    Stream pipe(_fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY), "wb"));
    Stream writeOnly(console.Stream(GENERIC_WRITE));
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(writeOnly);
    for (std::FILE* other : {pipe.get(), writeOnly.get()}) {
        const larkspur::TerminalArea fallback = larkspur::TerminalAreaOf(other);
        EXPECT_EQ(fallback.columns, 80);
        EXPECT_EQ(fallback.rows, 24);
    }
}

TEST(WinConsoleDisplay, AConsoleGetsTheLiveFormCutToItsWindowAndItsModeBackAtTheEnd) {
    OwnConsole console(60, 12);
    ASSERT_TRUE(console.Ready()) << GetLastError();
    const DWORD before = console.Mode();
    ASSERT_EQ(before & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    Stream out(console.Stream(GENERIC_READ | GENERIC_WRITE));
    ASSERT_TRUE(out);
    // A name that with its stage is wider than the window, not the buffer.
    const larkspur::ListedPrinter wide{1, std::string(56, 'w'), "sim"};
    std::unique_ptr<larkspur::FleetDisplay> display = larkspur::DisplayFor(true, out.get(), 2);
    ASSERT_TRUE(display);
    EXPECT_EQ(console.Mode(), before | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    display->Started(0, wide);
    // The first drawing of the block moves no cursor: the console shows it
    // as it was written, whatever it makes of the sequences of later ones.
    const std::string line =
        larkspur::Tr(UiText::kPrinterLive, {wide.name, "0", larkspur::Tr(UiText::kPrinterImporting)});
    ASSERT_GT(larkspur::CellWidth(larkspur::Utf8ToCodePoints(line)), 59);
    const std::vector<std::string> rows = console.Rows(0, 3);
    EXPECT_EQ(rows[0], larkspur::CutToCells(line, 59)) << console.Text(0, 4);
    EXPECT_EQ(rows[1].rfind(larkspur::Tr(UiText::kPrintersLiveCount, {"0", "2", "0", "0"}) + "  [", 0), 0u)
        << console.Text(0, 4);
    EXPECT_LE(larkspur::CellWidth(larkspur::Utf8ToCodePoints(rows[1])), 59) << rows[1];
    display.reset();
    EXPECT_EQ(console.Mode(), before);
}

TEST(WinConsoleDisplay, APipeAFileAndLinesAskedForGetEventLinesAndLeaveTheConsolesModeAlone) {
    OwnConsole console(60, 12);
    ASSERT_TRUE(console.Ready()) << GetLastError();
    const DWORD before = console.Mode();
    const std::string started = larkspur::Tr(UiText::kPrinterStarted, {kPrinter.name, kPrinter.address});

    // --display lines on the console.
    {
        Stream out(console.Stream(GENERIC_READ | GENERIC_WRITE));
        ASSERT_TRUE(out);
        std::unique_ptr<larkspur::FleetDisplay> display = larkspur::DisplayFor(false, out.get(), 1);
        EXPECT_EQ(console.Mode(), before);
        display->Started(0, kPrinter);
        EXPECT_EQ(console.Rows(0, 1)[0], started) << console.Text(0, 3);
    }
    // A pipe.
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16));
    {
        Stream out(_fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY), "wb"));
        ASSERT_TRUE(out);
        larkspur::DisplayFor(true, out.get(), 1)->Started(0, kPrinter);
    }
    char bytes[256] = {};
    DWORD got = 0;
    ReadFile(read, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(read);
    EXPECT_EQ(std::string(bytes, got), started + "\n");
    // A file.
    testsupport::TempFolder temp{"console-display"};
    const std::string path = temp.File("out.txt").string();
    {
        Stream out(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(out);
        larkspur::DisplayFor(true, out.get(), 1)->Started(0, kPrinter);
    }
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), started + "\n");
    EXPECT_EQ(console.Mode(), before);
}

// larkspur.exe --printers on this test's console, on the built-in printer
// and the real clock, where each Set waits the page's own seconds for the
// printer's restart: long enough to read the console while it draws.
class WinConsoleProgram : public testing::Test {
protected:
    void SetUp() override {
        temp.Write("doc.json", R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
            "AutoCutPattern": "PatternA", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
            "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})");
        temp.Write("printers.txt", "a sim\nb sim\nc sim\n");
    }
    std::u16string Path(const char* name) const { return temp.Path16() + u"\\" + platform::Utf8ToUtf16(name); }

    // The screens the console's window showed until the mode ended (real
    // time, at most `seconds`), and the console's mode while it ran.
    struct Run {
        bool started = false;
        bool ended = false;
        DWORD status = 99;
        std::vector<std::string> screens;
        DWORD modeWhileRunning = 0;
    };
    Run RunOn(const OwnConsole& console, int seconds) {
        Run run;
        std::u16string line = u"\"" + platform::Utf8ToUtf16(LARKSPUR_PROGRAM) + u"\" --printers \"" +
                              Path("printers.txt") + u"\" --document \"" + Path("doc.json") + u"\" --data-dir \"" +
                              Path("data") + u"\" --report \"" + Path("report.json") + u"\" --jobs 3 --clock real";
        // As a console program starts it, with its own console as output.
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = console.screen;
        startup.hStdError = console.screen;
        PROCESS_INFORMATION process = {};
        run.started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                     &process) != FALSE;
        if (!run.started) return run;
        CloseHandle(process.hThread);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!run.ended && std::chrono::steady_clock::now() < end) {
            run.ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
            if (!run.ended) run.modeWhileRunning |= console.Mode();
            run.screens.push_back(console.Window());
        }
        run.screens.push_back(console.Written());
        if (!run.ended) TerminateProcess(process.hProcess, 1);
        GetExitCodeProcess(process.hProcess, &run.status);
        CloseHandle(process.hProcess);
        return run;
    }
    std::string Report() const {
        std::ifstream file(temp.File("report.json"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    testsupport::TempFolder temp{"console-program"};
};

TEST_F(WinConsoleProgram, TheModeDrawsEachRunningPrinterInTheWindowAndEndsWithItsEventsAndTable) {
    // (Started with no output, to join the console it was started from, it
    // does not end under Wine 8, before any display is chosen.)
    {
        constexpr SHORT kColumns = 64, kRows = 4;
        OwnConsole console(kColumns, kRows);
        ASSERT_TRUE(console.Ready()) << GetLastError();
        const DWORD before = console.Mode();
        const Run run = RunOn(console, 60);
        ASSERT_TRUE(run.started) << GetLastError();
        ASSERT_TRUE(run.ended) << run.screens.back();
        EXPECT_EQ(run.status, 0u) << run.screens.back();
        EXPECT_EQ(run.modeWhileRunning & ENABLE_VIRTUAL_TERMINAL_PROCESSING,
                  static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING));
        EXPECT_EQ(console.Mode(), before) << "the console's mode is given back";

        // Four rows: room for one printer's line, the line for the others
        // and the count.
        const std::regex live(R"(^([abc]) \(\d+ s\): (.*)$)");
        const std::regex count(R"(^(\d)/3 done: (\d) stored, (\d) failed(  \[[#.]+\])?$)");
        bool sawLive = false, sawCount = false;
        for (const std::string& screen : run.screens) {
            std::smatch m;
            for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string row = screen.substr(start, end - start);
                sawLive = sawLive || std::regex_match(row, m, live);
                sawCount = sawCount || std::regex_match(row, m, count);
            }
        }
        EXPECT_TRUE(sawLive) << run.screens[run.screens.size() / 2];
        EXPECT_TRUE(sawCount) << run.screens[run.screens.size() / 2];

        // At the end the block is gone: the printers' ends scrolled above
        // the table, nothing of a block left between them; and no row of
        // the block was ever wider than the window.
        const std::string last = run.screens.back();
        EXPECT_NE(last.find("\n3 printers: 3 stored, 0 failed, 0 not started.\n"), std::string::npos) << last;
        for (const char* name : {"a", "b", "c"})
            EXPECT_NE(last.find(std::string(name) + " (sim): stored after "), std::string::npos) << last;
        WINE_DIFFERS(
            "Wine 8's console takes ENABLE_VIRTUAL_TERMINAL_PROCESSING (SetConsoleMode succeeds and GetConsoleMode "
            "answers it) but does not act on the sequences: ESC [ N A and ESC [ 2 K are written into the buffer as "
            "characters, so every redraw is left below the last instead of replacing it; the documentation has "
            "them parsed and acted on when the mode is set") {
            EXPECT_EQ(last.find("/3 done:"), std::string::npos) << last;
            EXPECT_EQ(last.find("more running"), std::string::npos) << last;
            EXPECT_EQ(last.find("\x1b"), std::string::npos) << last;
            for (const std::string& screen : run.screens) {
                for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
                    const std::string row = screen.substr(start, end - start);
                    if (row.find(" done: ") != std::string::npos || row.find(" s): ") != std::string::npos) {
                        EXPECT_LT(larkspur::CellWidth(larkspur::Utf8ToCodePoints(row)), kColumns) << screen;
                    }
                }
            }
        }
        EXPECT_NE(Report().find("\"stored\": 3"), std::string::npos) << Report();
    }
}

}  // namespace
