// winhost_driver: plays the person at the Windows host's window, from another
// process, the way a person's mouse reaches it: menu commands (WM_COMMAND
// with the frame's ids, as a menu sends them), clicks on the page's controls
// (BM_CLICK) and the OK button of a message box the program shows. After
// each action it prints the status bar's sentence, and every message box the
// action brought up:
//
//   winhost_driver ACTION...
//     start          waits for the window; prints "start: STATUS"
//     click ID       BM_CLICK on the page's control ID; "click ID: done"
//     press ID       the same, for a button whose outcome the status bar
//                    tells (Play); "press ID: STATUS" once it is over
//     set, leave, show, reload, commit, read-printer-settings
//                    the menu command; "ACTION: STATUS" once it is over
//     export-cancel, import-cancel
//                    the menu command; "dialog: TITLE" of its file dialog,
//                    which is cancelled, then "ACTION: STATUS"
//     data-file NAME File > Save the settings in another data file...;
//                    "dialog: TITLE" of its file dialog, in which NAME (a
//                    file in the driver's folder) is typed and chosen, then
//                    "data-file: STATUS", the driver's folder taken out of
//                    the sentence (it is where the test runs)
//     exit           File > Exit; "exit: closed" once the window is gone
//     button         the frame's Set button: "button: TEXT"
//   message boxes:   "box: TEXT", answered with their first button
//
// Exit status 0, or 1 with the reason on standard error when the window or
// an answer did not come within a minute.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/winhost/WinFrame.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

using winhost::FrameCommand;

// The frame's commands, sent as its menu sends them.
struct Command {
    const char* name;
    FrameCommand command;
};
constexpr Command kCommands[] = {
    {"set", FrameCommand::kSet},
    {"read-printer-settings", FrameCommand::kReadPrinterSettings},
    {"leave", FrameCommand::kLeavePage},
    {"show", FrameCommand::kShowPage},
    {"reload", FrameCommand::kReload},
    {"commit", FrameCommand::kCommit},
    {"read-printer", FrameCommand::kReadFromPrinter},
};

constexpr int kPageWindowId = 10;
constexpr int kBoxTextId = 0xFFFF;
constexpr DWORD kPatienceMs = 60000;

std::string TextOf(HWND window) {
    char16_t text[512] = {};
    // WM_GETTEXT is carried across processes; a status bar answers with its
    // first part.
    const LRESULT length = SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return platform::Utf16ToUtf8(std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0));
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

struct Program {
    HWND main = nullptr;
    HWND status = nullptr;
    DWORD process = 0;
};

// The program's message boxes: top-level dialogs of its process that hold a
// box's text control.
struct BoxSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char16_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == search->process && lstrcmpW(className, u"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, kBoxTextId)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Answers a box that is showing; true when there was one.
bool AnswerBox(const Program& program) {
    BoxSearch search{program.process, nullptr};
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    std::printf("box: %s\n", OneLine(TextOf(GetDlgItem(search.found, kBoxTextId))).c_str());
    std::fflush(stdout);
    // The first button of every box the plug-in shows is OK or Yes.
    HWND first = GetDlgItem(search.found, IDOK);
    if (!first || !IsWindowVisible(first)) first = GetDlgItem(search.found, IDYES);
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(first), BN_CLICKED),
                 reinterpret_cast<LPARAM>(first));
    Sleep(200);
    return true;
}

void Send(const Program& program, FrameCommand command) {
    PostMessageW(program.main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

bool Start(Program& program) {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
        program.main = FindWindowW(u"LarkspurMainWindow", u"Larkspur Utility");
        if (program.main) program.status = FindWindowExW(program.main, nullptr, u"msctls_statusbar32", nullptr);
        // The frame is in place once the status bar says something.
        if (program.status && !TextOf(program.status).empty() && IsWindowEnabled(program.main)) {
            GetWindowThreadProcessId(program.main, &program.process);
            std::printf("start: %s\n", TextOf(program.status).c_str());
            return true;
        }
        Sleep(100);
    }
    std::fprintf(stderr, "winhost_driver: the Windows host's window did not appear\n");
    return false;
}

// A command is over when its sentence is in the status bar (the one a Set
// shows while it writes ends in "...") and the window takes input again.
bool AwaitStatus(const Program& program, const std::string& name) {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
        if (AnswerBox(program)) continue;
        const std::string status = TextOf(program.status);
        const bool settled = !status.empty() && status.size() >= 3 && status.substr(status.size() - 3) != "...";
        if (settled && IsWindowEnabled(program.main)) {
            std::printf("%s: %s\n", name.c_str(), status.c_str());
            return true;
        }
        Sleep(50);
    }
    std::fprintf(stderr, "winhost_driver: %s did not end\n", name.c_str());
    return false;
}

bool RunCommand(const Program& program, const Command& command) {
    SendMessageW(program.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    Send(program, command.command);
    return AwaitStatus(program, command.name);
}

// The first top-level dialog of the program that shows (a file dialog).
BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char16_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == search->process && lstrcmpW(className, u"#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A command that asks for a file: its dialog's title is printed, the dialog
// cancelled, and the command's sentence awaited.
bool CancelFileDialog(const Program& program, const Command& command) {
    SendMessageW(program.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    Send(program, command.command);
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
        // A question may come before the dialog (an export with edits that
        // are not stored).
        if (AnswerBox(program)) continue;
        BoxSearch search{program.process, nullptr};
        EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            std::printf("dialog: %s\n", TextOf(search.found).c_str());
            PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            while (IsWindow(search.found) && waited < kPatienceMs) {
                Sleep(50);
                waited += 50;
            }
            return AwaitStatus(program, command.name);
        }
        Sleep(50);
    }
    std::fprintf(stderr, "winhost_driver: %s showed no file dialog\n", command.name);
    return false;
}

// The file name box of the system's file dialog: the combo box of the
// Explorer-style dialog, or the edit control of the older one.
HWND FileNameBox(HWND dialog) {
    constexpr int kFileNameCombo = 0x47C;  // cmb13
    constexpr int kFileNameEdit = 0x480;   // edt1
    for (int id : {kFileNameCombo, kFileNameEdit})
        if (HWND box = GetDlgItem(dialog, id); box && IsWindowVisible(box)) return box;
    return nullptr;
}

std::u16string CurrentFolder() {
    char16_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return std::u16string(folder, length < MAX_PATH ? length : 0);
}

// Chooses another data file through the dialog the menu command brings up.
bool ChooseDataFile(const Program& program, const std::string& name) {
    SendMessageW(program.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    Send(program, FrameCommand::kChangeDataFile);
    const std::u16string folder = CurrentFolder();
    const std::u16string path = folder + u"\\" + platform::Utf8ToUtf16(name);
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
        BoxSearch search{program.process, nullptr};
        EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
        HWND box = search.found ? FileNameBox(search.found) : nullptr;
        if (!box) {
            Sleep(50);
            continue;
        }
        std::printf("dialog: %s\n", TextOf(search.found).c_str());
        // WM_SETTEXT carries its text across processes; the dialog reads the
        // name from the box when OK is pressed.
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        while (IsWindow(search.found) && IsWindowVisible(search.found) && waited < kPatienceMs) {
            Sleep(50);
            waited += 50;
        }
        for (; waited < kPatienceMs; waited += 50) {
            const std::string status = TextOf(program.status);
            if (!status.empty() && IsWindowEnabled(program.main)) {
                std::string shown = status;
                const std::string prefix = platform::Utf16ToUtf8(folder + u"\\");
                for (size_t at = shown.find(prefix); at != std::string::npos; at = shown.find(prefix))
                    shown.erase(at, prefix.size());
                std::printf("data-file: %s\n", shown.c_str());
                return true;
            }
            Sleep(50);
        }
        break;
    }
    std::fprintf(stderr, "winhost_driver: data-file showed no file dialog with a file name box, or did not end\n");
    return false;
}

bool Exit(const Program& program) {
    Send(program, FrameCommand::kExit);
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
        if (!IsWindow(program.main) || !IsWindowVisible(program.main)) {
            std::printf("exit: closed\n");
            return true;
        }
        AnswerBox(program);
        Sleep(50);
    }
    std::fprintf(stderr, "winhost_driver: the window did not close\n");
    return false;
}

bool PrintButton(const Program& program) {
    HWND button = GetDlgItem(program.main, static_cast<int>(FrameCommand::kSet));
    if (!button) {
        std::fprintf(stderr, "winhost_driver: the window has no Set button\n");
        return false;
    }
    std::printf("button: %s\n", TextOf(button).c_str());
    return true;
}

struct PageSearch {
    HWND found;
};

// The plug-in's page: the dialog with the host's page id inside the container.
BOOL CALLBACK FindPage(HWND window, LPARAM parameter) {
    char16_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (GetDlgCtrlID(window) == kPageWindowId && lstrcmpW(className, u"#32770") == 0) {
        reinterpret_cast<PageSearch*>(parameter)->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND PageControl(const Program& program, int id) {
    PageSearch search{nullptr};
    EnumChildWindows(program.main, &FindPage, reinterpret_cast<LPARAM>(&search));
    HWND control = search.found ? GetDlgItem(search.found, id) : nullptr;
    if (!control) std::fprintf(stderr, "winhost_driver: the page has no control %d\n", id);
    return control;
}

bool Click(const Program& program, int id) {
    HWND control = PageControl(program, id);
    if (!control) return false;
    SendMessageW(control, BM_CLICK, 0, 0);
    std::printf("click %d: done\n", id);
    return true;
}

// A press whose outcome the status bar tells: posted, as the box it may bring
// up keeps the program busy until it is answered.
bool Press(const Program& program, int id) {
    HWND control = PageControl(program, id);
    if (!control) return false;
    SendMessageW(program.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Pressing..."));
    PostMessageW(control, BM_CLICK, 0, 0);
    return AwaitStatus(program, "press " + std::to_string(id));
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in a line feed, as the scripts that read them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> actions(argv + 1, argv + argc);
    Program program;
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string& action = actions[i];
        bool done = false;
        if (action == "start") {
            done = Start(program);
        } else if (action == "exit") {
            done = Exit(program);
        } else if (action == "button") {
            done = PrintButton(program);
        } else if (action == "click" && i + 1 < actions.size()) {
            done = Click(program, std::atoi(actions[++i].c_str()));
        } else if (action == "export-cancel") {
            done = CancelFileDialog(program, Command{"export", FrameCommand::kExport});
        } else if (action == "import-cancel") {
            done = CancelFileDialog(program, Command{"import", FrameCommand::kImport});
        } else if (action == "data-file" && i + 1 < actions.size()) {
            done = ChooseDataFile(program, actions[++i]);
        } else if (action == "press" && i + 1 < actions.size()) {
            done = Press(program, std::atoi(actions[++i].c_str()));
        } else {
            for (const Command& command : kCommands)
                if (action == command.name) done = RunCommand(program, command);
        }
        std::fflush(stdout);
        if (!done) {
            if (!program.main)
                std::fprintf(stderr, "winhost_driver: '%s' needs the window (start first)\n", action.c_str());
            return 1;
        }
    }
    return 0;
}
