// LarkspurOptions: the command line of the utility program.
//
// ParseOptions turns the arguments (without the program name) into the
// options, or into a clear error for the person who typed them; it touches no
// file and no window, so it can be called before anything else is set up.
// HelpText is what `--help` prints: every option and every scripted command.
//
// Accepted forms: `--name VALUE` and `--name=VALUE`; `--script`, `--check`,
// `--no-data-file`, `--help` and `-h` take no value. A later repetition of an option replaces the earlier one.
// Numbers are decimal or hexadecimal with 0x, and must fit a signed 32-bit
// word; the language identifier is hexadecimal with or without 0x.
//
// No state; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin/HostContext.h"

namespace larkspur {

enum class PrinterKind { Simulator, Tcp };
enum class ClockKind { Real, Virtual };
// Printers: one document applied to a list of printers, one child process
// (this program in Script mode) per printer (host/fleet).
enum class RunMode { Terminal, Script, Printers };
// What RunMode::Printers does to each printer: applies the document (Set),
// or only reads the printer and tells what differs from it (--check).
enum class PrintersAction { kSet, kCheck };
// Where a session keeps the plug-in's data: in its data file, or only in
// memory (--no-data-file: nothing is read, made, locked or written, so a run
// that only reads a printer leaves no trace on disk).
enum class DataKeeping { kDataFile, kMemoryOnly };

struct LarkspurOptions {
    std::string modulePath;   // empty: the plug-in built beside the program
    std::string languageDir;  // empty: the "lang" folder beside the program
    uint32_t languageId = kLanguageIdEnglish;
    std::string dataPath;  // empty: the per-user default (DataFilePath.h)
    DataKeeping dataKeeping = DataKeeping::kDataFile;
    PrinterKind printer = PrinterKind::Simulator;
    std::string tcpHost;   // set for PrinterKind::Tcp
    uint16_t tcpPort = 0;  // set for PrinterKind::Tcp
    int32_t interfaceKind = 1;
    std::string interfaceName = "USB";
    int32_t modeWord = 0;
    int32_t portFlagA = 0;
    int32_t portFlagB = 0;
    ClockKind clock = ClockKind::Real;
    RunMode mode = RunMode::Terminal;

    // RunMode::Printers (--printers and the options that only it takes).
    std::string printerListPath;  // the list of printers (host/fleet/PrinterList.h)
    std::string documentPath;     // the batch-save document applied to each
    std::string dataDir;          // empty: "printers" beside the default data file
    int32_t jobs = kDefaultJobs;  // printers at once
    int32_t stopAfter = 0;        // start no printer after this many failures; 0: never stop
    std::string reportPath;       // empty: no JSON report
    std::string retryReportPath;  // empty: every printer of the list
    PrintersAction printersAction = PrintersAction::kSet;
    int32_t timeLimitSeconds = 0;  // a child's longest run; 0: the page's own limits of a Set
    bool liveDisplay = true;       // --display live (in a terminal) or lines

    static constexpr int32_t kDefaultJobs = 8;
    static constexpr int32_t kMaxJobs = 256;
};

struct OptionsResult {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    LarkspurOptions options;
    std::string error;  // for Outcome::Error: one sentence naming the option and what is wrong
};

OptionsResult ParseOptions(const std::vector<std::string>& arguments);

// Which program --help describes: the terminal utility, or the program with
// a window of its own (host/winhost). Their options and scripted commands are
// the same; the controls and the default data file differ.
enum class UtilityProgram { kTerminal, kWindows };

// The text of --help, ending with a newline.
std::string HelpText(UtilityProgram program = UtilityProgram::kTerminal);

// The text of --version: the program's name and the project's version, ending
// with a newline.
std::string VersionText();

// Exit status for bad options, as command-line programs use it.
inline constexpr int kExitUsage = 2;
// Exit status when the program could not start (module, data file, printer).
inline constexpr int kExitStartFailed = 1;
// Exit status when the settings could not be saved in the data file by the end.
inline constexpr int kExitNotSaved = 3;

// Number parsing shared with the scripted commands: decimal with an optional
// sign, or hexadecimal with 0x (an optional sign before it). Nothing else may
// follow. Empty when the text is no number or does not fit.
std::optional<int32_t> ParseInt32(const std::string& text);
// Hexadecimal with or without 0x, 1 to 8 digits.
std::optional<uint32_t> ParseHex32(const std::string& text);
// The language identifier of a language tag such as "de" or "de-DE" (case
// and "_" for "-" do not matter); empty for a tag this utility does not know.
std::optional<uint16_t> LanguageIdOfTag(const std::string& tag);

}  // namespace larkspur
