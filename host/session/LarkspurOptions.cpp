// The utility's command line: every option, its checks and its help text.
#include "host/session/LarkspurOptions.h"

#include <cctype>
#include <limits>

#include "ProjectVersion.h"
#include "host/hostkit/HostResult.h"
#include "plugin/HostContext.h"
#include "plugin/PluginExports.h"
#include "resources/BuzzerPageIds.h"

namespace larkspur {

namespace {

// Turns the command line into a LarkspurOptions value and words the help and version texts.
// ParseOptions splits each argument into name and value, looks the name up in one of two tables
// and runs the function found there, which checks the value and stores it. Once the arguments are
// read, two further checks refuse options that do not go together. The first failure ends the
// parse, and its message becomes the result's error. HelpText is written separately from the
// tables, so an option that is added or changed has to be changed in both places.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Expects a character IsHexDigit has accepted; anything that is neither a digit nor a to f is
// reckoned as a capital letter. 'F' gives 'F' - 'A' + 10 = 15.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Tells only that "0x" or "0X" stands at this position, not that a digit follows. "0x" alone
// passes, so the callers check for an end of text after skipping the two characters.
bool StartsWithHexPrefix(const std::string& text, size_t at) {
    return text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// "tcp://HOST:PORT". The host may be a name, an IPv4 address or an IPv6
// address in brackets.
HostResult ParseTcpTarget(const std::string& text, std::string& host, uint16_t& port) {
    // Failures give the bare reason; SetPrinter puts the option and its value around it. The host
    // may already be written when the port turns out bad, so the outputs count only on success.
    auto bad = [](const char* why) { return HostResult::Failure(HostError::kBadArgument, why); };
    static const std::string scheme = "tcp://";
    std::string rest = text.substr(scheme.size());
    size_t colon;
    // The brackets keep the colons of an IPv6 address apart from the one before the port. In
    // "[::1]:9100" the closing bracket is at 4, the host is the 3 characters from 1, "::1", and
    // the colon must be at 5.
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return bad("the IPv6 address has no closing ']'");
        host = rest.substr(1, close - 1);
        colon = close + 1;
        if (colon >= rest.size() || rest[colon] != ':') return bad("the port is missing (tcp://HOST:PORT)");
    } else {
        // Without brackets the last colon divides host and port: "printer:9100" gives "printer"
        // and "9100".
        colon = rest.rfind(':');
        if (colon == std::string::npos) return bad("the port is missing (tcp://HOST:PORT)");
        host = rest.substr(0, colon);
    }
    if (host.empty()) return bad("the host name is missing (tcp://HOST:PORT)");
    std::string portText = rest.substr(colon + 1);
    const char* kBadPort = "the port must be a number from 1 to 65535";
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before the
    // range is checked. Leading zeros count as digits: "00080" is port 80, "000080" is refused.
    if (portText.empty() || portText.size() > 5) return bad(kBadPort);
    unsigned value = 0;
    for (char c : portText) {
        // Digits only, so a sign or a space, as in "+80" or "80 ", is refused too.
        if (c < '0' || c > '9') return bad(kBadPort);
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Must come before the cast, which would turn 65536 into 0.
    if (value == 0 || value > 65535) return bad(kBadPort);
    port = static_cast<uint16_t>(value);
    return HostResult::Success();
}

// Gives the option functions and the combination checks one kind of failure, kBadArgument.
// ParseOptions shows the message as it is, so it has to name the option itself.
HostResult BadOption(std::string message) { return HostResult::Failure(HostError::kBadArgument, std::move(message)); }

// An empty value arrives here from "--data=" or from an empty argument. It is refused and the
// field keeps what it had; `what` completes the sentence, as in "option --data needs a file path".
HostResult NeedsText(const std::string& name, const std::string& value, const char* what, std::string& field) {
    if (value.empty()) return BadOption("option " + name + " needs " + what);
    field = value;
    return HostResult::Success();
}

// Like the other path options, this checks only that there is some text. Whether the file or
// folder exists is not looked at while parsing.
HostResult SetModule(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a path", o.modulePath);
}

HostResult SetLanguageDir(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a folder", o.languageDir);
}

HostResult SetDataPath(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a file path", o.dataPath);
}

HostResult SetLanguage(const std::string&, const std::string& value, LarkspurOptions& o) {
    // A tag is looked at first: "de" and "ca" are hexadecimal numbers too, but
    // nobody means language 0x00DE by them.
    if (std::optional<uint16_t> tagged = LanguageIdOfTag(value)) {
        o.languageId = *tagged;
        return HostResult::Success();
    }
    // Reads the digits as hexadecimal with or without a prefix: "0409" and "0x409" both give
    // 0x0409. A tag missing from the table, such as "de-xx", also comes here and fails on its
    // first character that is no hexadecimal digit.
    auto id = ParseHex32(value);
    // ParseHex32 takes up to eight digits, more than an identifier has, so the 16-bit range is
    // checked here: "10409" is a valid number but is refused.
    if (!id || *id == 0 || *id > 0xFFFF)
        return BadOption(
            "option --lang needs a language tag (for example en, de, ja or de-DE) or a hexadecimal "
            "language identifier from 1 to FFFF (for example 0409), not '" +
            value + "'");
    o.languageId = *id;
    return HostResult::Success();
}

HostResult SetPrinter(const std::string&, const std::string& value, LarkspurOptions& o) {
    if (value == "sim") {
        o.printer = PrinterKind::Simulator;
        return HostResult::Success();
    }
    if (value.rfind("tcp://", 0) != 0)
        return BadOption("option --printer needs 'sim' or 'tcp://HOST:PORT', not '" + value + "'");
    if (HostResult target = ParseTcpTarget(value, o.tcpHost, o.tcpPort); !target)
        return target.Within("option --printer '" + value + "'");
    // Set only once host and port have both been read, so the kind is not switched to Tcp by a
    // target that failed. When the option is given twice, the later one decides the kind.
    o.printer = PrinterKind::Tcp;
    return HostResult::Success();
}

// Takes whatever ParseInt32 takes, signs and hexadecimal included: "--mode-word 0x4" stores 4.
// Nothing here checks whether the number means something to the plug-in.
HostResult SetWholeNumber(const std::string& name, const std::string& value, int32_t& field) {
    auto n = ParseInt32(value);
    if (!n) return BadOption("option " + name + " needs a whole number, not '" + value + "'");
    field = *n;
    return HostResult::Success();
}

HostResult SetInterfaceKind(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return SetWholeNumber(name, value, o.interfaceKind);
}

HostResult SetModeWord(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return SetWholeNumber(name, value, o.modeWord);
}

// Unlike the paths, an empty text is accepted: "--interface-name=" sets an empty name.
HostResult SetInterfaceName(const std::string&, const std::string& value, LarkspurOptions& o) {
    o.interfaceName = value;
    return HostResult::Success();
}

HostResult SetPortFlags(const std::string&, const std::string& value, LarkspurOptions& o) {
    // Splits at the first comma: "1,3" gives "1" and "3". "1,2,3" fails because "2,3" is no
    // number, and "1, 3" fails on the space.
    size_t comma = value.find(',');
    std::optional<int32_t> a, b;
    if (comma != std::string::npos) {
        a = ParseInt32(value.substr(0, comma));
        b = ParseInt32(value.substr(comma + 1));
    }
    // Without a comma both are still unset, so one test covers a missing comma and a bad number.
    // Neither flag is stored unless both are good.
    if (!a || !b)
        return BadOption("option --port-flags needs two whole numbers A,B (for example 1,3), not '" + value + "'");
    o.portFlagA = *a;
    o.portFlagB = *b;
    return HostResult::Success();
}

HostResult SetClock(const std::string&, const std::string& value, LarkspurOptions& o) {
    if (value == "real") {
        o.clock = ClockKind::Real;
    } else if (value == "virtual") {
        o.clock = ClockKind::Virtual;
    } else {
        return BadOption("option --clock needs 'real' or 'virtual', not '" + value + "'");
    }
    return HostResult::Success();
}

HostResult SetPrinterList(const std::string& name, const std::string& value, LarkspurOptions& o) {
    // The mode is set even when the value turns out empty; that does no harm, as the failure then
    // ends the parse.
    o.mode = RunMode::Printers;
    return NeedsText(name, value, "a file naming the printers", o.printerListPath);
}

HostResult SetDocument(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a batch-save document (JSON file)", o.documentPath);
}

HostResult SetDataDir(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a folder", o.dataDir);
}

HostResult SetReport(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "a file path", o.reportPath);
}

HostResult SetRetry(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return NeedsText(name, value, "the JSON report of an earlier run", o.retryReportPath);
}

// Both bounds are allowed values. Text that is no number and a number out of range get the same
// message, which names the range, and the field is left alone.
HostResult SetCount(const std::string& name, const std::string& value, int32_t low, int32_t high, int32_t& field) {
    auto n = ParseInt32(value);
    if (!n || *n < low || *n > high)
        return BadOption("option " + name + " needs a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + value + "'");
    field = *n;
    return HostResult::Success();
}

// HelpText gives this range in digits of its own ("1 to 256"), so a change to kMaxJobs has to be
// made there as well.
HostResult SetJobs(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return SetCount(name, value, 1, LarkspurOptions::kMaxJobs, o.jobs);
}

HostResult SetStopAfter(const std::string& name, const std::string& value, LarkspurOptions& o) {
    return SetCount(name, value, 1, std::numeric_limits<int32_t>::max(), o.stopAfter);
}

// The upper bound is 2147483647 / 1000 = 2147483 seconds, so that the limit still fits 32 bits
// when counted in milliseconds (2147483000).
HostResult SetTimeLimit(const std::string& name, const std::string& value, LarkspurOptions& o) {
    // The mode refuses a limit beyond the page's own, which it knows.
    return SetCount(name, value, 1, std::numeric_limits<int32_t>::max() / 1000, o.timeLimitSeconds);
}

HostResult SetDisplay(const std::string&, const std::string& value, LarkspurOptions& o) {
    if (value != "live" && value != "lines")
        return BadOption("option --display needs 'live' or 'lines', not '" + value + "'");
    // With other words refused above, false can only mean "lines" here.
    o.liveDisplay = value == "live";
    return HostResult::Success();
}

// The options that take a value, and what each does with it.
struct ValuedOption {
    // Written with its dashes and compared whole, so shortened names are not recognised.
    const char* name;
    // Gets the name as well, for its messages, since one helper serves several options. On failure
    // it returns the sentence the person will read.
    HostResult (*apply)(const std::string& name, const std::string& value, LarkspurOptions& options);
};

// The order of the rows does not matter, but a name must not also stand in kFlagOptions: flags are
// looked up first, so its row here would not be reached. A new row may also need a place in the
// lists of CheckPrintersMode.
constexpr ValuedOption kValuedOptions[] = {
    {"--module", &SetModule},
    {"--lang-dir", &SetLanguageDir},
    {"--lang", &SetLanguage},
    {"--data", &SetDataPath},
    {"--printer", &SetPrinter},
    {"--interface-kind", &SetInterfaceKind},
    {"--interface-name", &SetInterfaceName},
    {"--mode-word", &SetModeWord},
    {"--port-flags", &SetPortFlags},
    {"--clock", &SetClock},
    {"--printers", &SetPrinterList},
    {"--document", &SetDocument},
    {"--data-dir", &SetDataDir},
    {"--jobs", &SetJobs},
    {"--stop-after", &SetStopAfter},
    {"--report", &SetReport},
    {"--retry", &SetRetry},
    {"--time-limit", &SetTimeLimit},
    {"--display", &SetDisplay},
};

// The many-printers options belong together: each of its own needs
// --printers, and --printers refuses what would apply to one printer only.
// `given` are the option names that were on the command line.
HostResult CheckPrintersMode(const LarkspurOptions& o, const std::vector<std::string>& given) {
    // Asks what was typed, not what the options hold: "--jobs 8" gives the same value as the
    // default, yet is still refused without --printers. Whole names are compared, so "--data-dir"
    // is not taken for "--data".
    auto has = [&given](const char* name) {
        for (const std::string& g : given)
            if (g == name) return true;
        return false;
    };
    // Searched in this order, so when several of these are given without --printers, the message
    // names the first in this list, not the first on the command line.
    static const char* const kOwn[] = {"--document", "--data-dir", "--jobs",       "--stop-after", "--report",
                                       "--retry",    "--check",    "--time-limit", "--display"};
    if (o.mode != RunMode::Printers) {
        for (const char* own : kOwn)
            if (has(own)) return BadOption(std::string("option ") + own + " belongs to --printers LIST");
        return HostResult::Success();
    }
    // Holds for --check too, which compares the printers with the document.
    if (o.documentPath.empty()) return BadOption("option --printers needs --document FILE, the settings to apply");
    // Options left out of this list and of kOwn, such as --module, --lang or --clock, are accepted
    // with and without --printers.
    static const char* const kOnePrinter[] = {"--script", "--printer", "--data", "--no-data-file"};
    for (const char* one : kOnePrinter)
        if (has(one))
            return BadOption(std::string("option ") + one +
                             " does not go with --printers (the list names the printers, and each keeps its data "
                             "file in --data-dir)");
    // A check only reads: no printer's data file is made or touched.
    if (o.printersAction == PrintersAction::kCheck && has("--data-dir"))
        return BadOption(
            "option --data-dir does not go with --check (a check reads the printers and keeps no data "
            "file)");
    return HostResult::Success();
}

// A session without a data file has no file to name.
HostResult CheckDataKeeping(const LarkspurOptions& o, const std::vector<std::string>& given) {
    // In Printers mode --no-data-file has already been refused by CheckPrintersMode, which must
    // therefore run before this.
    if (o.dataKeeping != DataKeeping::kMemoryOnly || o.mode == RunMode::Printers) return HostResult::Success();
    for (const std::string& g : given)
        if (g == "--data") return BadOption("option --data does not go with --no-data-file");
    return HostResult::Success();
}

// The options that take no value, and what each sets.
struct FlagOption {
    const char* name;
    // Returns nothing because a flag has no value that could be wrong; whether it fits the other
    // options is settled after the parse.
    void (*apply)(LarkspurOptions& options);
};

constexpr FlagOption kFlagOptions[] = {
    {"--script",
     [](LarkspurOptions& o) {
         // Keeps the result the same in either order: "--script --printers L" and "--printers L
         // --script" both end in Printers mode. CheckPrintersMode then refuses the pair with a
         // message that names --script.
         if (o.mode != RunMode::Printers) o.mode = RunMode::Script;
     }},
    {"--check", [](LarkspurOptions& o) { o.printersAction = PrintersAction::kCheck; }},
    {"--no-data-file", [](LarkspurOptions& o) { o.dataKeeping = DataKeeping::kMemoryOnly; }},
};

// Null means that the name is no flag. Otherwise the pointer leads into the constant table and
// stays valid for the whole run. ParseOptions uses this for the argument at hand and also to
// notice an option standing where a value belongs.
const FlagOption* FindFlagOption(const std::string& name) {
    for (const FlagOption& flag : kFlagOptions)
        if (name == flag.name) return &flag;
    return nullptr;
}

// Works as FindFlagOption does, over the options that take a value.
const ValuedOption* FindValuedOption(const std::string& name) {
    for (const ValuedOption& option : kValuedOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

// Reads an optional sign, then decimal digits or "0x" and hexadecimal ones, and needs the whole
// text to fit: "-0x10" is -16, while "12 " and "1.5" give nothing. A leading zero does not mean
// octal, so "010" is 10. A value outside int32 is refused, not wrapped or cut to the nearest
// bound.
std::optional<int32_t> ParseInt32(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches the empty text and a sign with nothing after it.
    if (i >= text.size()) return std::nullopt;
    int64_t value = 0;
    // The negative side reaches one further: 2147483648 is allowed after "-", 2147483647
    // otherwise. The lowest value is widened before it is negated, as its opposite does not fit 32
    // bits.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    if (StartsWithHexPrefix(text, i)) {
        i += 2;
        // "0x" with no digit after it is no number; without this test it would be read as 0.
        if (i >= text.size()) return std::nullopt;
        for (; i < text.size(); ++i) {
            if (!IsHexDigit(text[i])) return std::nullopt;
            value = value * 16 + HexValue(text[i]);
            // Tested after each digit, so the 64-bit value stays far from overflowing however long
            // the text is. "0xFFFFFFFF" is refused as 4294967295; it is not taken as the bit
            // pattern of -1.
            if (value > limit) return std::nullopt;
        }
    } else {
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
            if (value > limit) return std::nullopt;
        }
    }
    // The sign is applied in 64 bits and the result narrowed afterwards, so "-2147483648" comes
    // out exactly.
    return static_cast<int32_t>(negative ? -value : value);
}

namespace {

// The system's identifiers of the languages people are most likely to ask
// for, each under its bare tag (the language's usual region) and with its
// regions. Only 0407, 0409 and 0411 ship; any other shows the page in English
// after the plug-in says so, as the identifier itself would.
struct TaggedLanguage {
    // Must be in lower case and with "-", because only the typed text is folded before the
    // comparison.
    const char* tag;
    // The low ten bits name the language and the bits above them its regional form: 0x0807 for
    // "de-ch" is language 0x07, form 2, and 0x0407 for "de" is the same language, form 1.
    uint16_t id;
};
// The match is exact, with no falling back from an unlisted region to the bare tag, so each region
// needs a row of its own.
constexpr TaggedLanguage kTaggedLanguages[] = {
    {"en", 0x0409},    {"en-us", 0x0409}, {"en-gb", 0x0809}, {"en-au", 0x0C09}, {"en-ca", 0x1009}, {"en-nz", 0x1409},
    {"en-ie", 0x1809}, {"de", 0x0407},    {"de-de", 0x0407}, {"de-ch", 0x0807}, {"de-at", 0x0C07}, {"de-lu", 0x1007},
    {"de-li", 0x1407}, {"ja", 0x0411},    {"ja-jp", 0x0411}, {"fr", 0x040C},    {"fr-fr", 0x040C}, {"fr-be", 0x080C},
    {"fr-ca", 0x0C0C}, {"fr-ch", 0x100C}, {"es", 0x0C0A},    {"es-es", 0x0C0A}, {"es-mx", 0x080A}, {"it", 0x0410},
    {"it-it", 0x0410}, {"it-ch", 0x0810}, {"nl", 0x0413},    {"nl-nl", 0x0413}, {"nl-be", 0x0813}, {"pt", 0x0416},
    {"pt-br", 0x0416}, {"pt-pt", 0x0816}, {"zh", 0x0804},    {"zh-cn", 0x0804}, {"zh-tw", 0x0404}, {"zh-hk", 0x0C04},
    {"zh-sg", 0x1004}, {"ko", 0x0412},    {"ko-kr", 0x0412}, {"ru", 0x0419},    {"ru-ru", 0x0419}, {"pl", 0x0415},
    {"pl-pl", 0x0415}, {"sv", 0x041D},    {"sv-se", 0x041D}, {"da", 0x0406},    {"da-dk", 0x0406}, {"nb", 0x0414},
    {"nb-no", 0x0414}, {"fi", 0x040B},    {"fi-fi", 0x040B}, {"cs", 0x0405},    {"cs-cz", 0x0405}, {"hu", 0x040E},
    {"hu-hu", 0x040E}, {"tr", 0x041F},    {"tr-tr", 0x041F}, {"el", 0x0408},    {"el-gr", 0x0408},
};

}  // namespace

std::optional<uint16_t> LanguageIdOfTag(const std::string& tag) {
    // Tags are compared without regard to case, and "_" is taken for "-", as
    // locale names are often written.
    std::string folded;
    // "de_DE" becomes "de-de" and finds 0x0407. Nothing is cut off, so "de_DE.UTF-8" finds no row.
    for (char c : tag) {
        if (c == '_') c = '-';
        // tolower is undefined for negative values other than EOF, which a plain char can hold for
        // bytes above 127, hence the cast.
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const TaggedLanguage& language : kTaggedLanguages)
        if (folded == language.tag) return language.id;
    return std::nullopt;
}

// Reads one to eight hexadecimal digits, with or without "0x", and takes no sign. The result may
// use all 32 bits; a caller with a smaller range, such as SetLanguage, has to check it.
std::optional<uint32_t> ParseHex32(const std::string& text) {
    size_t i = StartsWithHexPrefix(text, 0) ? 2 : 0;
    // The first half refuses an empty text and "0x" alone. The second limits the digits to eight,
    // which fill 32 bits exactly, so the loop needs no overflow test; leading zeros count towards
    // the eight.
    if (i >= text.size() || text.size() - i > 8) return std::nullopt;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsHexDigit(text[i])) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(HexValue(text[i]));
    }
    return value;
}

// Works from left to right and stops at the first thing that decides the outcome, so "--help
// --bogus" shows the help but "--bogus --help" is an error. For most options given twice the later
// value replaces the earlier one. After an error the options may be partly filled and should not
// be used.
OptionsResult ParseOptions(const std::vector<std::string>& arguments) {
    OptionsResult result;
    // Fills the shared result and returns a copy of it, so that each failure is a single return
    // statement.
    auto fail = [&result](std::string message) {
        result.outcome = OptionsResult::Outcome::Error;
        result.error = std::move(message);
        return result;
    };

    // The names of the accepted options without their values, so "--jobs=4" is kept as "--jobs".
    // The checks after the loop need them, because the options alone do not show whether a default
    // was typed.
    std::vector<std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        // Optional, so that "--data=" (an empty value) can be told from "--data" (the value is the
        // next argument).
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // The first "=" divides, and later ones belong to the value: "--interface-name=A=B"
            // gives "A=B". Only names with two dashes are split, so "-h=1" stays whole and is
            // reported as unknown.
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }

        if (name == "--help" || name == "-h") {
            if (inlineValue) return fail("option " + name + " takes no value");
            // Returns before the combination checks, so help is shown even when the options before
            // it do not go together.
            result.outcome = OptionsResult::Outcome::Help;
            return result;
        }
        if (name == "--version") {
            if (inlineValue) return fail("option --version takes no value");
            result.outcome = OptionsResult::Outcome::Version;
            return result;
        }
        if (const FlagOption* flag = FindFlagOption(name)) {
            if (inlineValue) return fail("option " + name + " takes no value");
            flag->apply(result.options);
            given.push_back(name);
            continue;
        }

        const ValuedOption* option = FindValuedOption(name);
        if (!option) {
            // A leading dash suggests a mistyped option, anything else a stray file name or value;
            // the two messages say which. A lone "-" counts as an option.
            if (name.rfind("-", 0) == 0) return fail("unknown option " + name);
            return fail("unexpected argument '" + name + "' (every setting is given as an option)");
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size()) return fail("option " + name + " needs a value");
            // "--data --script" means a forgotten value far more often than a
            // file named "--script"; that file can be named with "=".
            const std::string& next = arguments[i + 1];
            // Cut at "=", so that "--data --jobs=4" is noticed too; without "=" the whole argument
            // is kept. Only known options are refused as values, so "--mode-word -5" still reads
            // -5.
            const std::string nextName = next.substr(0, next.find('='));
            if (FindValuedOption(nextName) || FindFlagOption(nextName) || nextName == "--help" || nextName == "-h" ||
                nextName == "--version")
                return fail("option " + name + " needs a value, but " + next + " is an option (write " + name + "=" +
                            next + " for a value that starts with --)");
            // Moves past the value, or the next turn of the loop would read it as an option.
            value = arguments[++i];
        }
        if (HostResult applied = option->apply(name, value, result.options); !applied) return fail(applied.Message());
        given.push_back(name);
    }
    // Has to wait for the end of the loop, as the options may come in any order: in "--jobs 4
    // --printers LIST" the mode is not yet known when --jobs is read.
    if (HostResult fits = CheckPrintersMode(result.options, given); !fits) return fail(fits.Message());
    if (HostResult fits = CheckDataKeeping(result.options, given); !fits) return fail(fits.Message());
    return result;
}

// The help text names the numbers a person types or sees; they are the
// plug-in's, and the build stops here if the plug-in changes one of them.
static_assert(kLanguageIdEnglish == 0x0409, "--lang's default in HelpText");
static_assert(kModeWordStoreOnly == 4, "--mode-word in HelpText");
static_assert(MenuState::kLeave == 1 && MenuState::kShow == 2 && MenuState::kFocus == 3, "menu N in HelpText");
static_assert(FunctionCode::kOnBatchExport == 16 && FunctionCode::kBatchExport == 32 &&
                  FunctionCode::kBatchImport == 48 && FunctionCode::kReload == 49 && FunctionCode::kBatchCommit == 50,
              "call CODE ARG, export and import in HelpText");
static_assert(IDC_BUTTON_SET == 1015, "set in HelpText");

namespace {

// The parts of --help that differ between the terminal utility and the
// program with a window of its own.
struct ProgramHelp {
    // Opens the text, before the heading of the options.
    const char* usage;
    // Continues the entry of --data, so its lines are indented to the column of the descriptions
    // and it ends with a line break.
    const char* dataDefault;
    // The whole entry of --script, option name included.
    const char* scriptMode;
    // Ends with an empty line, since the scripted commands follow directly after it.
    const char* controls;
};

// The two sets are built once and live until the program ends, so the reference stays valid. A
// value other than kWindows gets the terminal's texts.
const ProgramHelp& HelpFor(UtilityProgram program) {
    static const ProgramHelp kTerminal = {
        R"(Usage: larkspur [OPTION]...
Loads the buzzer settings plug-in and shows its page in the terminal, or runs
the actions of a script read from standard input (--script).
)",
        R"(                         (default: $XDG_DATA_HOME/larkspur/buzzer.dat, or
                         ~/.local/share/larkspur/buzzer.dat); written
                         atomically after every change; FILE.lock beside it
                         keeps a second larkspur off the same file
)",
        R"(  --script               read actions from standard input instead of showing
                         the terminal front end
)",
        R"(Keys of the terminal front end:
  Tab, Shift-Tab         move between the controls
  Space, Enter           press a button, choose a radio button, open a list
  Up, Down               move within the radio buttons or an open list
  Esc                    close an open list without choosing
  s  or F5               "Set": write the page's settings to the printer
  m  or F10              the menu: leave or show the page, export, import,
                         take the settings from the imported file, reload,
                         store the page's edits, save in another data file,
                         quit
  q                      quit (leaves the page first, so edits are kept; asks
                         what to do when they could not be saved)

)",
    };
    // The raw strings keep the backslashes of the Windows path as they stand; in an ordinary
    // string they would start escapes.
    static const ProgramHelp kWindows = {
        R"(Usage: larkspur [OPTION]...
Loads the buzzer settings plug-in and shows its page in a window, or runs the
actions of a script read from standard input (--script).
)",
        R"(                         (default: %APPDATA%\larkspur\buzzer.dat); written
                         atomically after every change; FILE.lock beside it
                         keeps a second larkspur off the same file
)",
        R"(  --script               read actions from standard input; the window shows
                         what they do meanwhile
)",
        R"(The window:
  File > Export settings... (Ctrl+E), Import settings... (Ctrl+I): to and
                         from a JSON file chosen in the file dialog
  Printer > Set (F5) or the Set button: write the page's settings to the
                         printer, with a progress dialog
  Printer > Read printer settings: the settings of the last imported file
  Page > Leave the page, Show the page, Reload the page, Commit the edits
  File > Exit, Alt+F4 or the close button: quit (leaves the page first, so
                         edits are kept)

)",
    };
    return program == UtilityProgram::kWindows ? kWindows : kTerminal;
}

}  // namespace

// Ends with a line break, so it can be printed as it is.
std::string VersionText() { return std::string("larkspur ") + bz::kProjectVersion + "\n"; }

// Joins the parts both programs share with the four that differ, in the order they are read. Each
// part ends its own last line, so the next one starts at the left edge; a part without that line
// break would run into its neighbour.
std::string HelpText(UtilityProgram program) {
    const ProgramHelp& help = HelpFor(program);
    std::string text = help.usage;
    // The line break right after the opening bracket gives the empty line below the usage. Inside
    // these raw strings a closing bracket followed by a double quote would end the text early.
    text += R"(
Options:
  --module PATH          the plug-in module to load (default: QUORLBUZZERSTG
                         beside this program, or where the installation
                         keeps it)
  --lang-dir DIR         folder of the language files NNNN.DAT (default: the
                         "lang" folder beside this program, or the
                         installation's)
  --lang LANGUAGE        a language tag (en, de, ja, de-DE, ...) or a language
                         identifier in hexadecimal (default 0409, English);
                         the languages that ship are 0407 German (de),
                         0409 English (en) and 0411 Japanese (ja); without
                         its file the page and the utility fall back to
                         English
  --data FILE            file that keeps the plug-in data between runs
)";
    // Belongs directly after the entry of --data, which it completes.
    text += help.dataDefault;
    text += R"(  --no-data-file         keep the plug-in data in memory only: no data file is
                         read, made or written, and what the page stores is
                         gone when the program ends (data-file FILE in a
                         script still saves it in FILE)
  --printer sim|tcp://HOST:PORT
                         the printer: the built-in simulator (default), or a
                         printer or printer-sim that speaks the engine's
                         protocol over TCP
  --interface-kind N     kind of printer interface the host reports (default 1)
  --interface-name TEXT  name of the printer interface (default "USB"); kind 4
                         with a name containing "Wi-Fi" or "NX-W" selects the
                         long waits of a wireless printer
  --mode-word N          the host's mode word (default 0); 4 makes "Set" store
                         the settings without writing them to the printer
  --port-flags A,B       the two port flags (default 0,0); 1,3 makes the page
                         reopen the port around each printer operation
  --clock real|virtual   real time (default), or a virtual clock under which
                         every wait ends at once (for automation)
)";
    text += help.scriptMode;
    // The numbers here, such as 256 and 175, are plain text; the static_asserts above do not cover
    // them.
    text += R"(
Many printers (one document applied to a list of printers, each in a process
of its own running this program in --script mode):
  --printers LIST        the list: one printer a line, NAME ADDRESS, where
                         ADDRESS is sim or tcp://HOST:PORT; # starts a comment;
                         NAME (letters, digits, - _ .) names its data file
  --document FILE        the batch-save document (JSON) each printer is set to
  --data-dir DIR         the folder of the printers' data files, NAME.dat
                         (default: "printers" beside the default data file)
  --jobs N               printers at once, 1 to 256 (default 8)
  --stop-after K         start no new printer after K have failed
  --report FILE          also write the outcome of every printer as JSON
  --retry REPORT         run only the printers that did not store in the JSON
                         report of an earlier run (or, for a check, that
                         differed or were not read)
  --check                write nothing: read each printer and tell, key by
                         key, what differs from the document; the exit status
                         is then 0 when no printer differs, 1 when any differs
                         or could not be read
  --time-limit S         stop a printer's process after S seconds (default and
                         most: the page's own time limits of a Set, 175)
  --display live|lines   in a terminal, a line per running printer with its
                         stage, a count and a bar, redrawn in place (live, the
                         default; also off with TERM=dumb), or one line per
                         event as without a terminal (lines)
  Exit status: 0 every printer stored, 1 any did not, 2 bad options or a bad
  list.
)";
    text += R"(  -h, --help             show this help and exit
      --version          show the version and exit

)";
    text += help.controls;
    // The digits given for menu, call and set are the ones the static_asserts above compare with
    // the plug-in's constants. The exit statuses and the size of the record are not compared
    // there, so they have to be kept right by hand.
    text += R"(Scripted commands (--script), one a line; empty lines and lines starting
with # are skipped. Each command prints one result line; message boxes
print "message: CAPTION: TEXT" and progress prints "progress: N" as they
happen; a bad command prints "error: ..." and the run goes on:
  menu N                 FORMVIEWDLL_ChangeMenuState(N): 1 leave, 2 show,
                         3 focus
  call CODE ARG          FORMVIEWDLL_CallFunction(CODE, ARG): 16 or 32
                         export, 48 import, 49 reload, 50 commit
  read-printer-settings  FORMVIEWDLL_ReadPrinterSettings
  read-printer           reads what the printer holds and shows it, storing
                         nothing; prints each setting as "printer: KEY = VALUE"
  click ID               click radio button or push button ID (the page gets
                         its notification)
  select ID DATA         choose the item whose data is DATA in combo box ID
                         (the page gets its selection-change notification)
  set                    the command of the hidden "Set" button 1015, sent to
                         the page as the host sends it; prints "set: stored",
                         or "set: not stored: " and why
  record                 the data manager's 64-byte buzzer record in hex
  tree                   the page's windows: id, class, text, shown, enabled,
                         check or selection
  export FILE            batch export (code 32) into the JSON file FILE
  import FILE            batch import (code 48) from the JSON file FILE; the
                         store stays bound to FILE for read-printer-settings
  printer SETTING=VALUE  a fault or timing setting of the built-in simulator
                         ("printer help" lists them)
  data-file FILE         keep the data in FILE from now on (for example after
                         the data file could not be written)
  answer yes|no|ok       the answer to the next message box (otherwise the
                         box's default button)
  help                   list these commands
  clock                  the tick count the waits run on, "clock: N ms" (under
                         --clock virtual it moves only by what they waited)

Exit status: 0 done, 1 the program could not start (or the plug-in closed
it), 2 bad options, 3 the settings could not be saved in the data file.
)";
    return text;
}

}  // namespace larkspur
