// The many-printers mode's children on the system's own process calls
// (host/fleet/win/ChildProcess.cpp), under Wine in the Windows build, through
// real child programs: arguments arrive as they were given, whatever they
// hold; a child that writes much on both outputs is never held up; a killed
// child and a child's exit status are told apart; a child ends for us as
// soon as it does, whatever other children still run.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/fleet/ChildProcess.h"
#include "platform/win32.h"
#include "tests/fleet/ChildLines.h"

#include "platform/TextConversion.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WineDiffers.h"

using larkspur::ChildProcess;
using larkspur::WaitForChildren;

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

TEST(WinChildProcess, EveryArgumentArrivesAsGivenByBothOfTheSystemsReaders) {
    // Each one a rule of the command line's quoting: blanks, quotes, runs of
    // backslashes before a quote, at the end and elsewhere, empty arguments,
    // text beyond ASCII (UTF-8 here, UTF-16 at the call).
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\\",
        "ends with a backslash\\",
        "ends with two\\\\",
        "C:\\Program Files\\Larkspur\\",
        "a\\\\\"b",
        "\\\\server\\share\\x y",
        "--printers=C:\\Läden\\Kassen list.txt",
        "日本語 の プリンター",
        "line\nbreak",
        "",
        "trailing blank ",
    };
    std::vector<std::string> given = {"args"};
    given.insert(given.end(), arguments.begin(), arguments.end());
    ChildProcess child;
    ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, given));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 30);
    ASSERT_TRUE(child.Ended());
    EXPECT_EQ(child.ExitStatus(), 0) << child.ErrorText();
    std::vector<std::string> expected;
    for (const char* reader : {"crt", "shell"})
        for (size_t i = 0; i < arguments.size(); ++i)
            expected.push_back(std::string(reader) + " " + std::to_string(i) + " " + Hex(arguments[i]));
    EXPECT_EQ(lines, expected);
}

TEST(WinChildProcess, AChildWritingFarMoreThanAPipeHoldsOnBothOutputsIsNeverHeldUp) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, {"chatty", "3000"}));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 60);
    ASSERT_TRUE(child.Ended()) << lines.size() << " lines so far";
    EXPECT_EQ(child.ExitStatus(), 0);
    ASSERT_EQ(lines.size(), 3001u);
    EXPECT_EQ(lines[2999].rfind("out 2999 x", 0), 0u) << lines[2999];
    EXPECT_EQ(lines.back(), "done");
    const std::string& errors = child.ErrorText();
    EXPECT_EQ(errors.rfind("err 0 x", 0), 0u);
    EXPECT_NE(errors.find("\nerr 2999 x"), std::string::npos);
    size_t expectedBytes = 0;
    for (int i = 0; i < 3000; ++i)
        expectedBytes += ("err " + std::to_string(i) + " " + std::string(200, 'x') + "\n").size();
    EXPECT_EQ(errors.size(), expectedBytes) << "nothing lost or doubled on the other pipe";
}

TEST(WinChildProcess, AKilledChildIsToldFromOneThatEndedWithAStatus) {
    struct Case {
        std::vector<std::string> arguments;
        bool kill;
        int status;
        int signal;
    };
    const std::vector<Case> cases = {
        {{"exit", "0"}, false, 0, 0},
        {{"exit", "7"}, false, 7, 0},
        {{"exit", "255"}, false, 255, 0},
        {{"exit", "1"}, false, 1, 0},
        // Waits for its input, which stays open: only the kill ends it.
        {{"wait"}, true, -1, 9},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        ASSERT_TRUE(child.Start(FLEET_CHILD_HELPER, c.arguments));
        EXPECT_GT(child.Id(), 0);
        if (c.kill) {
            WaitForChildren({&child}, 200);
            EXPECT_FALSE(child.Ended()) << "it waits for its input";
            child.Kill();
        } else {
            child.CloseInput();
        }
        LinesUntilEnded(child, 30);
        ASSERT_TRUE(child.Ended()) << c.arguments[0];
        EXPECT_EQ(child.ExitStatus(), c.status) << c.arguments.back();
        EXPECT_EQ(child.Signal(), c.signal) << c.arguments.back();
    }
}

TEST(WinChildProcess, AChildEndsAsSoonAsItDoesWhileAnotherStartedAfterItStillRuns) {
    // The later child is started while the earlier one's pipes exist: had it
    // inherited their ends, the earlier child's output would stay open as
    // long as the later one runs, and the earlier one would never be over.
    ChildProcess earlier, later;
    ASSERT_TRUE(earlier.Start(FLEET_CHILD_HELPER, {"wait"}));
    ASSERT_TRUE(later.Start(FLEET_CHILD_HELPER, {"wait"}));
    earlier.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(earlier, 20);
    ASSERT_TRUE(earlier.Ended()) << "its output is held open by the other child";
    EXPECT_EQ(earlier.ExitStatus(), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"bye"}) << "the last line, without its line feed, once the output closed";
    WaitForChildren({&later}, 100);
    EXPECT_FALSE(later.Ended());
    later.CloseInput();
    EXPECT_EQ(LinesUntilEnded(later, 20), std::vector<std::string>{"bye"});
    EXPECT_TRUE(later.Ended());
}

TEST(WinChildProcess, AProgramThatCannotStartSaysWhy) {
    ChildProcess child;
    const HostResult started = child.Start("C:\\nonexistent\\larkspur.exe", {"--script"});
    EXPECT_FALSE(started);
    EXPECT_NE(started.Message().find("C:\\nonexistent\\larkspur.exe: "), std::string::npos) << started.Message();
    EXPECT_FALSE(child.Write("record\n"));
}

TEST(WinChildProcess, OwnProgramPathIsThisProgram) {
    const std::string own = larkspur::OwnProgramPath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.substr(own.size() - std::string("fleet_windows_tests.exe").size()), "fleet_windows_tests.exe") << own;
    // It starts again as a child: the path is whole.
    ChildProcess child;
    ASSERT_TRUE(child.Start(own, {"--gtest_list_tests", "--gtest_filter=WinChildProcess.OwnProgramPathIsThisProgram"}));
    child.CloseInput();
    const std::vector<std::string> lines = LinesUntilEnded(child, 30);
    ASSERT_TRUE(child.Ended());
    EXPECT_EQ(child.ExitStatus(), 0);
    std::string listed;
    for (const std::string& line : lines) listed += line + "\n";
    EXPECT_NE(listed.find("WinChildProcess.\r\n  OwnProgramPathIsThisProgram"), std::string::npos) << listed;
}

}  // namespace

namespace {

// The mode itself as a child of the test, on the built-in printer and the
// real clock, where a Set waits the page's own seconds for the printer's
// restart: long enough to act in the middle of it.
class WinManyPrinters : public testing::Test {
protected:
    void SetUp() override {
        temp.Write("doc.json", R"({"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
            "AutoCutPattern": "PatternA", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
            "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}})");
        temp.Write("printers.txt", "a sim\nb sim\n");
    }
    std::string Path(const char* name) const { return platform::Utf16ToUtf8(temp.Path16() + u"\\") + name; }
    bool Start(std::vector<std::string> more) {
        std::vector<std::string> args = {
            "--printers", Path("printers.txt"), "--document",        Path("doc.json"), "--data-dir",
            Path("data"), "--report",           Path("report.json"), "--jobs",         "1"};
        args.insert(args.end(), more.begin(), more.end());
        return parent.Start(LARKSPUR_PROGRAM, args).Ok();
    }
    // Gathers the parent's lines (real time, at most `seconds`) until one holds `until`, or to its end.
    bool LinesUntil(const std::string& until, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            WaitForChildren({&parent}, 100);
            for (std::string& line : parent.TakeLines()) {
                all += line + "\n";
                if (!until.empty() && line.find(until) != std::string::npos) return true;
            }
            if (parent.Ended()) break;
        }
        for (std::string& line : parent.TakeLines()) all += line + "\n";
        return until.empty() ? parent.Ended() : false;
    }
    std::string Report() const {
        std::ifstream file(temp.File("report.json"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    testsupport::TempFolder temp{"fleet-windows"};
    ChildProcess parent;
    std::string all;
};

TEST_F(WinManyPrinters, ACtrlBreakAtTheConsoleStartsNoFurtherPrinterAndLetsTheRunningSetEnd) {
    // A console for the mode to join, as a person's would be; this program's
    // own output stays where it went.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE),
           input = GetStdHandle(STD_INPUT_HANDLE);
    const bool made = GetConsoleWindow() == nullptr && AllocConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
    SetStdHandle(STD_INPUT_HANDLE, input);
    ASSERT_TRUE(Start({}));
    parent.CloseInput();
    ASSERT_TRUE(LinesUntil("a (sim): started", 30)) << all << parent.ErrorText();
    // Ctrl-C cannot be sent to a process group of its own (the system leaves
    // it to the whole console); Ctrl-Break can, and the mode counts both.
    const BOOL sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(parent.Id()));
    const DWORD sendError = GetLastError();
    LinesUntil("", 60);
    ASSERT_TRUE(parent.Ended()) << all;
    const std::string report = Report();
    if (made) FreeConsole();
    RecordProperty("ctrl_break_sent", sent ? "yes" : "no, error " + std::to_string(sendError));
    WINE_DIFFERS(
        "Wine 8 gives a console program whose standard handles are no terminal a console without a window, on "
        "which AllocConsole fails with ERROR_ACCESS_DENIED and GenerateConsoleCtrlEvent with ERROR_INVALID_ACCESS, "
        "so no Ctrl-Break reaches the mode and both printers store; the documentation has CTRL_BREAK_EVENT go to "
        "every process of the group that shares the caller's console, which the mode joins with "
        "AttachConsole(ATTACH_PARENT_PROCESS)") {
        EXPECT_TRUE(sent) << sendError;
        EXPECT_NE(all.find("Interrupted: no further printer is started; 1 running are let end"), std::string::npos)
            << all;
        EXPECT_NE(report.find("\"outcome\": \"not-started\""), std::string::npos) << report;
    }
    // Either way the running Set ended as a Set ends.
    EXPECT_NE(all.find("a (sim): stored after "), std::string::npos) << all;
}

}  // namespace

namespace {

TEST(WinChildProcess, ChildrenDoNotOutliveTheirParentWhenItIsKilled) {
    // The helper starts a child of its own that never ends, and says which.
    ChildProcess parent;
    ASSERT_TRUE(parent.Start(FLEET_CHILD_HELPER, {"parent"}));
    std::vector<std::string> lines;
    for (int look = 0; look < 300 && lines.empty() && !parent.Ended(); ++look) {
        WaitForChildren({&parent}, 100);
        lines = parent.TakeLines();
    }
    ASSERT_EQ(lines.size(), 1u) << parent.ErrorText();
    ASSERT_EQ(lines[0].rfind("child ", 0), 0u) << lines[0];
    const DWORD child = static_cast<DWORD>(std::stoul(lines[0].substr(6)));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, child);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "it runs while its parent does";
    parent.Kill();
    LinesUntilEnded(parent, 30);
    ASSERT_TRUE(parent.Ended());
    // The parent's job ended it with the parent, whose handle on the job was
    // its last.
    const DWORD ended = WaitForSingleObject(process, 5000);
    EXPECT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0)) << "the child outlived its killed parent";
    if (ended != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
}

}  // namespace

namespace {

struct BoxSearch {
    DWORD process;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char16_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner != search->process || std::u16string(name) != u"#32770" || !IsWindowVisible(window)) return TRUE;
    search->box = window;
    return FALSE;
}

// The message box of the mode's process, once it shows one (real time, at most `seconds`).
HWND BoxOf(DWORD process, int seconds) {
    BoxSearch search{process, nullptr};
    for (int look = 0; look < seconds * 20 && !search.box; ++look) {
        EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box) Sleep(50);
    }
    return search.box;
}

TEST_F(WinManyPrinters, StartedFromTheDesktopWithNoOutputItShowsItsTableInABoxAtTheEnd) {
    temp.Write("printers.txt", "a sim\n");
    std::u16string line = u"\"" + platform::Utf8ToUtf16(LARKSPUR_PROGRAM) + u"\" --printers \"" +
                          platform::Utf8ToUtf16(Path("printers.txt")) + u"\" --document \"" +
                          platform::Utf8ToUtf16(Path("doc.json")) + u"\" --data-dir \"" +
                          platform::Utf8ToUtf16(Path("data")) + u"\" --report \"" +
                          platform::Utf8ToUtf16(Path("report.json")) + u"\" --clock virtual";
    // As the desktop starts a program: no standard handles, no console.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                               &startup, &started));
    CloseHandle(started.hThread);
    const HWND box = BoxOf(started.dwProcessId, 30);
    std::string text;
    if (box) {
        char16_t words[4096] = {};
        GetDlgItemTextW(box, 0xFFFF, words, 4096);
        text = platform::Utf16ToUtf8(words);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    const bool ended = WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(started.hProcess, 1);
    DWORD status = 99;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    ASSERT_TRUE(box) << "no box";
    EXPECT_TRUE(ended);
    EXPECT_EQ(status, 0u);
    EXPECT_NE(text.find("a (sim): started"), std::string::npos) << text;
    EXPECT_NE(text.find("1 printers: 1 stored, 0 failed, 0 not started."), std::string::npos) << text;
    EXPECT_NE(Report().find("\"outcome\": \"stored\""), std::string::npos);
}

}  // namespace
