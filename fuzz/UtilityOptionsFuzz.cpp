// The utility's command line (host/session/LarkspurOptions.h) from
// arbitrary arguments (the input's NUL-separated pieces, as a command line
// cannot hold a NUL).
//
// Checked: the parse always ends in running, help or an error sentence that
// names what is wrong; a TCP printer has its host and port; "--name=VALUE"
// and "--name VALUE" mean the same; ParseInt32 and ParseHex32 take exactly
// the numbers the header describes (worked out here on their own) and give
// their values.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/session/LarkspurOptions.h"

using namespace larkspur;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HexPrefix(const std::string& s, size_t at) {
    return s.size() >= at + 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X');
}

// Decimal with an optional sign, or hexadecimal with 0x after the optional
// sign; nothing else; must fit 32 signed bits.
std::optional<int32_t> Int32(const std::string& s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool hex = HexPrefix(s, i);
    if (hex) i += 2;
    if (i >= s.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = hex ? HexValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0) return std::nullopt;
        v = v * (hex ? 16 : 10) + d;
        if (v > INT64_C(1) << 32) return std::nullopt;
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// Hexadecimal with or without 0x, 1 to 8 digits.
std::optional<uint32_t> Hex32(const std::string& s) {
    const size_t start = HexPrefix(s, 0) ? 2 : 0;
    if (s.size() <= start || s.size() - start > 8) return std::nullopt;
    uint32_t v = 0;
    for (size_t i = start; i < s.size(); ++i) {
        const int d = HexValue(s[i]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

void CheckNumbers(const std::string& s) {
    FUZZ_CHECK(ParseInt32(s) == Int32(s), "ParseInt32 takes exactly the numbers the header describes");
    FUZZ_CHECK(ParseHex32(s) == Hex32(s), "ParseHex32 takes exactly the numbers the header describes");
    if (auto v = ParseInt32(s)) FUZZ_CHECK(ParseInt32(std::to_string(*v)) == v, "a number's decimal form reads back");
}

bool SameOptions(const LarkspurOptions& a, const LarkspurOptions& b) {
    return a.modulePath == b.modulePath && a.languageDir == b.languageDir && a.languageId == b.languageId &&
           a.dataPath == b.dataPath && a.printer == b.printer && a.tcpHost == b.tcpHost && a.tcpPort == b.tcpPort &&
           a.interfaceKind == b.interfaceKind && a.interfaceName == b.interfaceName && a.modeWord == b.modeWord &&
           a.portFlagA == b.portFlagA && a.portFlagB == b.portFlagB && a.clock == b.clock && a.mode == b.mode &&
           a.printerListPath == b.printerListPath && a.documentPath == b.documentPath && a.dataDir == b.dataDir &&
           a.jobs == b.jobs && a.stopAfter == b.stopAfter && a.reportPath == b.reportPath &&
           a.retryReportPath == b.retryReportPath;
}

void CheckOutcome(const OptionsResult& r) {
    if (r.outcome == OptionsResult::Outcome::Error) {
        FUZZ_CHECK(!r.error.empty(), "an error is a sentence");
        FUZZ_CHECK(r.error.find("option") != std::string::npos || r.error.find("argument") != std::string::npos,
                   "an error names the option or argument");
    } else {
        FUZZ_CHECK(r.error.empty(), "only an error has a sentence");
    }
    if (r.outcome == OptionsResult::Outcome::Run && r.options.printer == PrinterKind::Tcp)
        FUZZ_CHECK(!r.options.tcpHost.empty() && r.options.tcpPort != 0, "a TCP printer has its host and port");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) arguments.push_back(current);
    if (arguments.size() > 64) arguments.resize(64);

    const OptionsResult r = ParseOptions(arguments);
    CheckOutcome(r);
    for (const auto& a : arguments) {
        CheckNumbers(a);
        const size_t eq = a.find('=');
        if (eq != std::string::npos) CheckNumbers(a.substr(eq + 1));
    }

    // "--name=VALUE" as "--name VALUE": the same meaning. Only arguments
    // in an option's place are rewritten; a value stays as it is.
    static const std::vector<std::string> valued = {
        "--module",         "--lang-dir",  "--lang",       "--data",   "--printer",  "--interface-kind",
        "--interface-name", "--mode-word", "--port-flags", "--clock",  "--printers", "--document",
        "--data-dir",       "--jobs",      "--stop-after", "--report", "--retry"};
    auto takesValue = [](const std::string& name) {
        return std::find(valued.begin(), valued.end(), name) != valued.end();
    };
    // A separate value that reads as an option ("--data --help") is taken
    // for a forgotten value and refused; only the "=" form can name it.
    auto readsAsOption = [&takesValue](const std::string& value) {
        const std::string name = value.substr(0, value.find('='));
        return takesValue(name) || name == "--script" || name == "--help" || name == "-h";
    };
    std::vector<std::string> spread;
    bool changed = false, value = false, optionLikeValue = false;
    for (const auto& a : arguments) {
        const size_t eq = a.find('=');
        if (value) {
            spread.push_back(a);
            value = false;
        } else if (a.rfind("--", 0) == 0 && eq != std::string::npos && takesValue(a.substr(0, eq))) {
            spread.push_back(a.substr(0, eq));
            spread.push_back(a.substr(eq + 1));
            changed = true;
            if (readsAsOption(a.substr(eq + 1))) optionLikeValue = true;
        } else {
            spread.push_back(a);
            value = takesValue(a);
        }
    }
    if (changed && r.outcome == OptionsResult::Outcome::Run && optionLikeValue) {
        FUZZ_CHECK(ParseOptions(spread).outcome == OptionsResult::Outcome::Error,
                   "--name VALUE with a VALUE that reads as an option is refused");
    } else if (changed && r.outcome == OptionsResult::Outcome::Run) {
        const OptionsResult s = ParseOptions(spread);
        FUZZ_CHECK(s.outcome == OptionsResult::Outcome::Run && SameOptions(s.options, r.options),
                   "--name=VALUE and --name VALUE mean the same");
    }
    return 0;
}
