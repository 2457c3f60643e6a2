// The terminal front end's waits for a key, under tmux: a file prompt or a
// message box that is open when a quitting signal arrives or the terminal
// goes away ends the program promptly, with the page left and the data file
// saved first; the keys of a box choose a button and Enter confirms it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/utility/ProcessRunner.h"
#include "tests/utility/TmuxSession.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;

bool HaveTmux() { return FileExists(TMUX_PROGRAM); }

// The utility as the pane's own process (exec'd by the shell that writes its
// process id), so a signal or the pane's end reaches it and nothing else.
std::string UtilityInPane(const std::string& arguments, const std::string& pidFile) {
    return "sh -c 'echo $$ > " + pidFile + "; exec env LANG=C.UTF-8 TERM=xterm-256color " +
           std::string(LARKSPUR_PROGRAM) + " " + arguments + "'";
}

pid_t PidIn(const std::string& pidFile) {
    const std::string text = ReadFileText(pidFile);
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// Polls until the process is gone; false when it still runs after timeoutMs.
bool Ends(pid_t pid, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Alive(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !Alive(pid);
}

// What the data file holds, through the scripted mode.
std::string TreeOf(const std::string& data) {
    return RunProcess(LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", data},
                      "tree\n")
        .out;
}

struct Printer {
    explicit Printer(const std::vector<std::string>& settings, const std::string& log) {
        std::vector<std::string> args = {"--port", "0"};
        args.insert(args.end(), settings.begin(), settings.end());
        process = std::make_unique<BackgroundProcess>(PRINTER_SIM_PROGRAM, args, log);
        const std::string prefix = "listening 127.0.0.1:";
        if (process->FirstLine().rfind(prefix, 0) == 0)
            address = "tcp://127.0.0.1:" + process->FirstLine().substr(prefix.size());
    }
    std::unique_ptr<BackgroundProcess> process;
    std::string address;
};

enum class Wait { kFilePrompt, kMessageBox };
enum class Ending { kSigint, kSigterm, kSighup, kTerminalClosed };

const char* NameOf(Ending e) {
    switch (e) {
        case Ending::kSigint:
            return "SIGINT";
        case Ending::kSigterm:
            return "SIGTERM";
        case Ending::kSighup:
            return "SIGHUP";
        default:
            return "the terminal closed";
    }
}

// An edit (Optional Buzzer), then a wait for a key that is left open while
// the program is told to end: it ends within a few seconds, and the data
// file holds the edit, since the page is left (and its edits stored) first.
TEST(LarkspurTerminalWaits, AQuitOrAHangUpEndsEveryWaitAndSavesFirst) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    for (Wait wait : {Wait::kFilePrompt, Wait::kMessageBox}) {
        for (Ending ending : {Ending::kSigint, Ending::kSigterm, Ending::kSighup, Ending::kTerminalClosed}) {
            SCOPED_TRACE(std::string(wait == Wait::kFilePrompt ? "file prompt, " : "message box, ") + NameOf(ending));
            TempFolder dir;
            const std::string data = dir.File("b.dat");
            // The box is the page's own "Failed to change settings.", from a
            // printer that refuses the write.
            std::unique_ptr<Printer> printer;
            std::string printerOption;
            if (wait == Wait::kMessageBox) {
                printer = std::make_unique<Printer>(std::vector<std::string>{"write=refuse"}, dir.File("printer.log"));
                ASSERT_FALSE(printer->address.empty());
                printerOption = " --printer " + printer->address;
            }
            TmuxSession tmux;
            ASSERT_EQ(
                tmux.Start(UtilityInPane("--clock virtual --lang-dir " + kLangDir + " --data " + data + printerOption,
                                         dir.File("pid")),
                           80, 24)
                    .exitStatus,
                0);
            std::string screen;
            ASSERT_TRUE(tmux.WaitFor("(*) Disable Buzzer", screen)) << screen;
            const pid_t pid = PidIn(dir.File("pid"));
            ASSERT_GT(pid, 0);
            tmux.Keys({"Down"});
            ASSERT_TRUE(tmux.WaitFor("(*) Optional Buzzer", screen)) << screen;
            if (wait == Wait::kFilePrompt) {
                tmux.Keys({"m"});
                ASSERT_TRUE(tmux.WaitFor("2 Export", screen)) << screen;
                tmux.Keys({"2"});
                // The edit is not stored: the export asks about it first.
                ASSERT_TRUE(tmux.WaitFor("Edits not stored", screen)) << screen;
                tmux.Keys({"e", "Enter"});
                ASSERT_TRUE(tmux.WaitFor("Export to:", screen)) << screen;
            } else {
                tmux.Keys({"s"});
                ASSERT_TRUE(tmux.WaitFor("Failed to change settings.", screen)) << screen;
            }
            switch (ending) {
                case Ending::kSigint:
                    ::kill(pid, SIGINT);
                    break;
                case Ending::kSigterm:
                    ::kill(pid, SIGTERM);
                    break;
                case Ending::kSighup:
                    ::kill(pid, SIGHUP);
                    break;
                case Ending::kTerminalClosed:
                    tmux.Run({"kill-server"});
                    break;
            }
            const bool ended = Ends(pid, 10000);
            if (!ended) ::kill(pid, SIGKILL);
            if (!ended) {
                ADD_FAILURE() << "still running after one " << NameOf(ending);
                continue;
            }
            EXPECT_NE(TreeOf(data).find("1002 Button \"Optional Buzzer\" shown enabled checked"), std::string::npos)
                << "the edit was stored in the data file";
        }
    }
}

// The box that comes when the settings cannot be saved and the user quits:
// the quit key only chooses "Quit anyway" (the program keeps running with
// the box up), Esc goes back to the page, and only Enter on the chosen
// button quits, with the status that says the settings are lost. The line
// of keys under the box names every key that works in it, in each language.
struct BoxLanguage {
    const char* id;
    const char* caption;
    const char* keyLine;
    const char* quitKey;
    const char* pageKeys;  // on the key line when no box is up
};

const BoxLanguage kBoxLanguages[] = {
    {"0409", "Settings not saved", "r a q or Left/Right choose  Enter confirm  Esc back", "q", "m Menu"},
    {"0407", "Einstellungen nicht gespeichert", "r/w a q/t oder Links/Rechts wählen  Enter bestätigen  Esc zurück", "t",
     "m Menü"},
    {"0411", "設定が保存されていません", "r a q・左右 選択  Enter 決定  Esc 戻る", "q", "m メニュー"},
};

class UnsavedBox : public testing::TestWithParam<BoxLanguage> {};

TEST_P(UnsavedBox, AKeyChoosesAndEnterConfirms) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    const BoxLanguage& lang = GetParam();
    TempFolder dir;
    const std::string folder = dir.File("gone");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string status = dir.File("status");
    TmuxSession tmux;
    ASSERT_EQ(tmux.Start(LarkspurCommand("--clock virtual --lang " + std::string(lang.id) + " --lang-dir " + kLangDir +
                                             " --data " + folder + "/buzzer.dat",
                                         status),
                         80, 24)
                  .exitStatus,
              0);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor("(*) ", screen)) << screen;
    std::filesystem::remove_all(folder);
    tmux.Keys({"Down"});
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor(lang.caption, screen)) << screen;
    EXPECT_NE(screen.find(lang.keyLine), std::string::npos) << "the keys of the box\n" << screen;
    // Esc: back to the page, nothing lost.
    tmux.Keys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(lang.pageKeys, screen)) << screen;
    EXPECT_EQ(screen.find(lang.caption), std::string::npos) << screen;
    tmux.Keys({"q"});
    ASSERT_TRUE(tmux.WaitFor(lang.caption, screen)) << screen;
    // The quit key alone chooses; the program is still there.
    tmux.Keys({lang.quitKey});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(tmux.WaitFor(lang.caption, screen)) << "one key does not quit\n" << screen;
    const std::vector<ReverseRun> chosen = ReverseRuns(tmux.CaptureStableWithLooks());
    bool quitChosen = false;
    for (const ReverseRun& run : chosen)
        if (run.text.find("(Q)") != std::string::npos || run.text.find("Quit anyway") != std::string::npos ||
            run.text.find("Trotzdem beenden") != std::string::npos)
            quitChosen = true;
    EXPECT_TRUE(quitChosen) << tmux.Capture();
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(ReadFileText(status), "3\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, UnsavedBox, testing::ValuesIn(kBoxLanguages),
                         [](const testing::TestParamInfo<BoxLanguage>& info) {
                             return std::string("Lang") + info.param.id;
                         });

}  // namespace
