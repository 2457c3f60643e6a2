// The utility's command line: every option, its defaults, and the errors a
// person gets for a mistyped one.
#include "host/session/LarkspurOptions.h"

#include <gtest/gtest.h>

namespace larkspur {
namespace {

using Outcome = OptionsResult::Outcome;

// No options: the defaults a person gets from `larkspur` alone.
TEST(LarkspurOptions, DefaultsWithoutArguments) {
    OptionsResult r = ParseOptions({});
    // ASSERT_EQ ends the test here if the parse did not come out as Run, so the field checks below
    // judge only options from an accepted command line.
    ASSERT_EQ(r.outcome, Outcome::Run);
    EXPECT_EQ(r.options.languageId, 0x0409u);
    EXPECT_EQ(r.options.printer, PrinterKind::Simulator);
    EXPECT_EQ(r.options.clock, ClockKind::Real);
    EXPECT_EQ(r.options.mode, RunMode::Terminal);
    EXPECT_EQ(r.options.interfaceKind, 1);
    EXPECT_EQ(r.options.interfaceName, "USB");
    EXPECT_EQ(r.options.modeWord, 0);
    EXPECT_EQ(r.options.portFlagA, 0);
    EXPECT_EQ(r.options.portFlagB, 0);
    // The parser leaves both paths empty when they are not given and fills in no path of its own,
    // so whoever uses the options can tell "not given" from a path a person typed.
    EXPECT_TRUE(r.options.modulePath.empty());
    EXPECT_TRUE(r.options.dataPath.empty());
}

// Every option in both spellings reaches its field.
TEST(LarkspurOptions, EveryOptionIsRead) {
    // The list mixes the two spellings on purpose: --lang-dir=/l and --mode-word=4 carry their
    // value after "=", while options such as --lang and --data take the next argument. --script
    // stands last and takes no value.
    OptionsResult r =
        ParseOptions({"--module", "/x/QUORLBUZZERSTG.so", "--lang-dir=/l", "--lang", "0x0411", "--data",
                      "/d/buzzer.dat", "--printer", "tcp://127.0.0.1:9100", "--interface-kind", "4", "--interface-name",
                      "Wi-Fi printer", "--mode-word=4", "--port-flags", "1,3", "--clock", "virtual", "--script"});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.error;
    EXPECT_EQ(r.options.modulePath, "/x/QUORLBUZZERSTG.so");
    EXPECT_EQ(r.options.languageDir, "/l");
    EXPECT_EQ(r.options.languageId, 0x0411u);
    EXPECT_EQ(r.options.dataPath, "/d/buzzer.dat");
    EXPECT_EQ(r.options.printer, PrinterKind::Tcp);
    EXPECT_EQ(r.options.tcpHost, "127.0.0.1");
    EXPECT_EQ(r.options.tcpPort, 9100);
    EXPECT_EQ(r.options.interfaceKind, 4);
    EXPECT_EQ(r.options.interfaceName, "Wi-Fi printer");
    EXPECT_EQ(r.options.modeWord, 4);
    // The pair "1,3" is split at the comma in order: the first number goes to portFlagA, the
    // second to portFlagB.
    EXPECT_EQ(r.options.portFlagA, 1);
    EXPECT_EQ(r.options.portFlagB, 3);
    EXPECT_EQ(r.options.clock, ClockKind::Virtual);
    EXPECT_EQ(r.options.mode, RunMode::Script);
}

// Repeating an option is no error: the values are applied from left to right, so 040C replaces
// 0407 and "sim" takes the printer kind back from the earlier tcp target.
TEST(LarkspurOptions, LaterRepetitionWins) {
    OptionsResult r = ParseOptions({"--lang", "0407", "--lang", "040C", "--printer", "tcp://h:1", "--printer", "sim"});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.error;
    EXPECT_EQ(r.options.languageId, 0x040Cu);
    EXPECT_EQ(r.options.printer, PrinterKind::Simulator);
}

// A language is named by its tag, with or without a region, in any case, as
// well as by the system's identifier; the identifiers are the system's own.
TEST(LarkspurOptions, LanguageTagsAndIdentifiers) {
    // Tags match in any case and with "_" as well as "-", so DE-de and de_AT are both accepted.
    // The region changes the upper bits of the identifier and the language stays in the low ten:
    // de-DE is 0x0407 and de_AT is 0x0C07, both with 0x007 at the bottom. Hexadecimal works with
    // or without 0x, and three digits are enough.
    static const struct {
        const char* value;
        uint32_t id;
    } cases[] = {
        {"en", 0x0409},    {"en-US", 0x0409}, {"en-GB", 0x0809},  {"de", 0x0407},
        {"de-DE", 0x0407}, {"DE-de", 0x0407}, {"de_AT", 0x0C07},  {"de-CH", 0x0807},
        {"ja", 0x0411},    {"ja-JP", 0x0411}, {"fr", 0x040C},     {"it", 0x0410},
        {"zh-TW", 0x0404}, {"0407", 0x0407},  {"0x0411", 0x0411}, {"c0a", 0x0C0A},  // not a tag: read as hexadecimal
    };
    for (const auto& c : cases) {
        OptionsResult r = ParseOptions({"--lang", c.value});
        // A failed ASSERT leaves the whole test, not just this pass of the loop, so the later rows
        // are then not tried; the message therefore names the row's value.
        ASSERT_EQ(r.outcome, Outcome::Run) << c.value << ": " << r.error;
        EXPECT_EQ(r.options.languageId, c.id) << c.value;
    }
}

// The port follows the last colon. An IPv6 address has colons of its own, so it is written in
// brackets, which are stripped from the host: [::1]:65535 gives the host ::1. Ports 1 and 65535
// are the two ends of the accepted range; 0 and 70000 are refused in MistakesAreExplained.
TEST(LarkspurOptions, TcpTargets) {
    static const struct {
        const char* text;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"tcp://localhost:9100", "localhost", 9100},
        {"tcp://127.0.0.1:1", "127.0.0.1", 1},
        {"tcp://[::1]:65535", "::1", 65535},
    };
    for (const auto& c : cases) {
        OptionsResult r = ParseOptions({"--printer", c.text});
        ASSERT_EQ(r.outcome, Outcome::Run) << c.text << ": " << r.error;
        EXPECT_EQ(r.options.tcpHost, c.host) << c.text;
        EXPECT_EQ(r.options.tcpPort, c.port) << c.text;
    }
}

// Help and version are outcomes of their own, beside Run and Error, so a caller has to look at the
// outcome before it uses the options.
TEST(LarkspurOptions, HelpWins) {
    EXPECT_EQ(ParseOptions({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(ParseOptions({"--script", "-h"}).outcome, Outcome::Help);
    EXPECT_EQ(ParseOptions({"--version"}).outcome, Outcome::Version);
    // The unknown --bogus after --version is not reported: the request for the version decides the
    // outcome.
    EXPECT_EQ(ParseOptions({"--clock", "virtual", "--version", "--bogus"}).outcome, Outcome::Version);
    // A forgotten value before --version is the mistake it looks like.
    const auto forgotten = ParseOptions({"--data", "--version"});
    EXPECT_EQ(forgotten.outcome, Outcome::Error);
    EXPECT_NE(forgotten.error.find("--data needs a value"), std::string::npos) << forgotten.error;
}

// Each mistake gives an error that names the option and what is wrong.
TEST(LarkspurOptions, MistakesAreExplained) {
    // Several rows sit just outside a limit. For --lang, 10000 is hexadecimal 0x10000, one more
    // than 16 bits hold, and 0 is refused too although both are valid hexadecimal. An empty value
    // after "=" (--module=) gets another message than a value that is absent (--module).
    static const struct {
        std::vector<std::string> args;
        // Part of the expected error, not all of it: the wording around this piece may change
        // without breaking the row.
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--module"}, "--module needs a value"},
        {{"--module="}, "--module needs a path"},
        {{"--lang", "xyz"}, "--lang needs a language tag (for example en, de, ja or de-DE) or a hexadecimal"},
        {{"--lang", "0"}, "--lang needs a language tag"},
        {{"--lang", "10000"}, "--lang needs a language tag"},
        {{"--lang", "de-"}, "not 'de-'"},
        {{"--lang", "xx-YY"}, "not 'xx-YY'"},
        {{"--printer", "usb"}, "--printer needs 'sim' or 'tcp://HOST:PORT'"},
        {{"--printer", "tcp://host"}, "the port is missing"},
        {{"--printer", "tcp://:9100"}, "the host name is missing"},
        {{"--printer", "tcp://h:0"}, "from 1 to 65535"},
        {{"--printer", "tcp://h:70000"}, "from 1 to 65535"},
        {{"--printer", "tcp://h:12a"}, "from 1 to 65535"},
        {{"--printer", "tcp://[::1"}, "no closing ']'"},
        {{"--interface-kind", "four"}, "--interface-kind needs a whole number"},
        {{"--mode-word", "99999999999"}, "--mode-word needs a whole number"},
        {{"--port-flags", "1"}, "--port-flags needs two whole numbers"},
        {{"--port-flags", "1,x"}, "--port-flags needs two whole numbers"},
        {{"--clock", "fast"}, "--clock needs 'real' or 'virtual'"},
        {{"--script=yes"}, "--script takes no value"},
        // A forgotten value is not taken from the next option.
        {{"--data", "--script"}, "--data needs a value, but --script is an option (write --data=--script"},
        {{"--lang-dir", "--lang=0411"}, "--lang-dir needs a value, but --lang=0411 is an option"},
        {{"--module", "-h"}, "--module needs a value, but -h is an option"},
    };
    for (const auto& c : cases) {
        OptionsResult r = ParseOptions(c.args);
        // The failure message reads args[0], so a new row must hold at least one argument.
        EXPECT_EQ(r.outcome, Outcome::Error) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << "error: " << r.error;
    }
}

// The whole text must be a number, so a leading space, trailing letters or a lone sign or prefix
// is refused. The range is checked with the sign applied: -2147483648 is accepted, although
// 2147483648 without the sign is one too many. 0x80000000 is that same number and is refused
// instead of wrapping round to a negative one.
TEST(LarkspurOptions, Numbers) {
    static const struct {
        const char* text;
        bool ok;
        // Used in rows with ok set; in the refused rows the 0 is just a filler.
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-5", true, -5},
        {"+7", true, 7},
        {"0x1000A", true, 0x1000A},
        {"0XFF", true, 255},
        {"-0x10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"0x80000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {" 1", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        auto n = ParseInt32(c.text);
        EXPECT_EQ(n.has_value(), c.ok) << "'" << c.text << "'";
        // Both conditions are needed: n may be empty, and must not be dereferenced then, while a
        // text accepted by mistake has already failed above and has no expected value to compare.
        if (n && c.ok) {
            EXPECT_EQ(*n, c.value) << c.text;
        }
    }
    // ParseHex32 differs from ParseInt32: the 0x prefix is optional, and the result is unsigned,
    // so all 32 bits may be set. An empty result compares unequal to any number, so these lines
    // need no has_value() check first.
    EXPECT_EQ(ParseHex32("0409"), 0x0409u);
    EXPECT_EQ(ParseHex32("0x411"), 0x411u);
    EXPECT_EQ(ParseHex32("FFFFFFFF"), 0xFFFFFFFFu);
    // Nine digits need more than 32 bits; the text is refused rather than cut down to 0x23456789.
    EXPECT_FALSE(ParseHex32("123456789").has_value());
    EXPECT_FALSE(ParseHex32("g1").has_value());
}

// --help names every option and every scripted command.
TEST(LarkspurOptions, HelpListsEverything) {
    std::string help = HelpText();
    // The words are looked up as plain substrings, so some are longer than the name they stand
    // for: "--lang" alone would be found in "--lang-dir", and "set" without its space in
    // "settings". Add a new option or scripted command here as well as to the help text.
    for (const char* word : {"--module",
                             "--lang-dir",
                             "--lang LANGUAGE",
                             "--data",
                             "--printer",
                             "--interface-kind",
                             "--interface-name",
                             "--mode-word",
                             "--port-flags",
                             "--clock",
                             "--script",
                             "--help",
                             "--version",
                             "menu N",
                             "call CODE ARG",
                             "read-printer-settings",
                             "click ID",
                             "select ID DATA",
                             "set ",
                             "record",
                             "tree",
                             "export FILE",
                             "import FILE",
                             "printer SETTING=VALUE",
                             "answer yes|no|ok",
                             "data-file FILE",
                             "box's default button",
                             "FILE.lock",
                             "0407 German",
                             "0409 English",
                             "0411 Japanese",
                             "3 the settings could not be saved",
                             "message: CAPTION: TEXT",
                             "progress: N",
                             "error: ..."}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(help.find("first button"), std::string::npos) << "an unanswered box gets its default button";
    // A value that starts with -- is still possible, with "=".
    OptionsResult named = ParseOptions({"--data=--script"});
    EXPECT_EQ(named.outcome, Outcome::Run) << named.error;
    // The value arrives whole, dashes included, and --script is not obeyed as an option.
    EXPECT_EQ(named.options.dataPath, "--script");
}

}  // namespace
}  // namespace larkspur
