// The Windows host program: the utility with a window of its own around the
// buzzer settings page, or running a script of actions read from standard
// input (--script). The options are the terminal utility's; see --help.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "formview/HostMessages.h"
#include "host/fleet/ChildProcess.h"
#include "host/fleet/ManyPrinters.h"
#include "host/session/LarkspurOptions.h"
#include "host/session/UtilityCommands.h"
#include "host/session/UtilityTexts.h"
#include "host/winhost/CommandLine.h"
#include "host/winhost/WinFrontEnd.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

bool HasStandardHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Text for the person: on the stream the program was started with, or, when
// it was started from the desktop and has none, in a message box.
void Tell(std::FILE* stream, DWORD handle, const std::string& text, UINT icon) {
    if (HasStandardHandle(handle)) {
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
        return;
    }
    MessageBoxW(nullptr, platform::Utf8ToUtf16(text).c_str(), kUtilityName, MB_OK | icon);
}

// The many-printers mode is a console program's work in a window program:
// it joins the console it was started from, so that a Ctrl-C there reaches
// it (and not its children, which have none), and writes there whatever
// output was not given to it otherwise.
void UseConsoleOfParent() {
    const bool hadOutput = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool hadError = HasStandardHandle(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The table and the events are UTF-8; the console's own code page is
    // given back at the end, since the console is the person's.
    static const UINT before = GetConsoleOutputCP();
    if (before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit([] { SetConsoleOutputCP(before); });
    if (!hadOutput && std::freopen("CONOUT$", "w", stdout)) _setmode(_fileno(stdout), _O_BINARY);
    if (!hadError) std::freopen("CONOUT$", "w", stderr);
}

// The plug-in's page is a window, and so is the frame around it: where this
// session can make none (a service's window station, or a system with no
// display at all), neither would work, and what went wrong would show only
// as a page that is not there. A window that is never shown asks the
// system just that.
bool CanMakeWindows() {
    HWND probe = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
}

// Started from the desktop, with no console and no output of its own, the
// mode keeps what it says and shows it in a box at the end, so that the
// table and any refusal are seen.
int RunManyPrintersWithOutput(const larkspur::LarkspurOptions& options) {
    if (HasStandardHandle(STD_OUTPUT_HANDLE) && HasStandardHandle(STD_ERROR_HANDLE))
        return larkspur::RunManyPrinters(options, larkspur::OwnProgramPath(), stdout, stderr);
    std::FILE* kept = std::tmpfile();
    if (!kept) return larkspur::RunManyPrinters(options, larkspur::OwnProgramPath(), stdout, stderr);
    const int status = larkspur::RunManyPrinters(options, larkspur::OwnProgramPath(), kept, kept);
    std::string text;
    std::rewind(kept);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, kept)) > 0;) text.append(buffer, got);
    std::fclose(kept);
    MessageBoxW(nullptr, platform::Utf8ToUtf16(text).c_str(), kUtilityName,
                MB_OK | (status == larkspur::kExitAllStored ? MB_ICONINFORMATION : MB_ICONERROR));
    return status;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // Result lines end in a line feed, as on every other system, so scripts
    // compare them byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);

    larkspur::OptionsResult parsed = larkspur::ParseOptions(winhost::CommandLineArguments());
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Help) {
        Tell(stdout, STD_OUTPUT_HANDLE, larkspur::HelpText(larkspur::UtilityProgram::kWindows), MB_ICONINFORMATION);
        return 0;
    }
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Version) {
        Tell(stdout, STD_OUTPUT_HANDLE, larkspur::VersionText(), MB_ICONINFORMATION);
        return 0;
    }
    if (parsed.outcome == larkspur::OptionsResult::Outcome::Error) {
        Tell(stderr, STD_ERROR_HANDLE, "larkspur: " + parsed.error + "\nTry 'larkspur --help' for the options.\n",
             MB_ICONERROR);
        return larkspur::kExitUsage;
    }
    if (parsed.options.printer == larkspur::PrinterKind::Tcp && parsed.options.clock == larkspur::ClockKind::Virtual &&
        HasStandardHandle(STD_ERROR_HANDLE)) {
        std::fputs(
            "larkspur: note: the virtual clock does not reach a printer in another process; its restart after a "
            "write runs in real time there\n",
            stderr);
    }
    try {
        if (parsed.options.mode == larkspur::RunMode::Printers) {
            UseConsoleOfParent();
            return RunManyPrintersWithOutput(parsed.options);
        }
        if (!CanMakeWindows()) {
            Tell(stderr, STD_ERROR_HANDLE,
                 "larkspur: this session cannot make windows (its window station or desktop takes none, or there is "
                 "no display), and the plug-in's page is a window\n",
                 MB_ICONERROR);
            return larkspur::kExitStartFailed;
        }
        if (parsed.options.mode == larkspur::RunMode::Script) return winhost::RunScripted(parsed.options);
        return winhost::RunWindowed(parsed.options, showCommand);
    } catch (const std::exception& e) {
        Tell(stderr, STD_ERROR_HANDLE, std::string("larkspur: stopped by an unexpected failure: ") + e.what() + "\n",
             MB_ICONERROR);
        return larkspur::kExitStartFailed;
    }
}
