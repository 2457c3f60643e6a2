// The utility's scripted lines (host/script/ScriptCommand.h) from
// arbitrary text, one line per input.
//
// Checked: blank and '#' lines are skipped; every other line is a command or
// an error sentence; the source is the trimmed line, and parsing it again
// gives the same command; blanks around a line or between words change
// nothing; numbers are ParseInt32's; the file of export and import is the
// rest of the line, trimmed.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/script/ScriptCommand.h"
#include "host/session/LarkspurOptions.h"

using namespace larkspur;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool Same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.verb == b.verb && a.number == b.number && a.argument == b.argument && a.text == b.text &&
           a.error == b.error && a.source == b.source;
}

// The line reader over `input`: every line it gives is within the bound
// and holds no line feed; a line too long gives nothing of itself; the
// pieces between line feeds come out one for one, each the same when short.
void CheckLineReader(const std::string& input) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        pieces.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::istringstream in(input);
    std::string got;
    size_t index = 0;
    for (ScriptLineRead read; (read = ReadScriptLine(in, got)) != ScriptLineRead::kEnd; ++index) {
        FUZZ_CHECK(index < pieces.size(), "no more lines than the input has");
        if (index >= pieces.size()) return;
        if (read == ScriptLineRead::kTooLong) {
            FUZZ_CHECK(got.empty() && pieces[index].size() > kMaxScriptLineBytes, "only a long line is too long");
        } else {
            FUZZ_CHECK(got == pieces[index] && got.size() <= kMaxScriptLineBytes, "a line comes out whole");
        }
    }
    FUZZ_CHECK(index == pieces.size(), "every line comes out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    CheckLineReader(line);
    // The same bytes stretched past the bound, so that long lines come too.
    if (size > 0) {
        std::string stretched;
        while (stretched.size() <= kMaxScriptLineBytes + 1)
            stretched += line.substr(0, size / 2) + std::string(97, 'x') + line.substr(size / 2);
        CheckLineReader(stretched);
    }
    const ScriptCommand c = ParseScriptCommand(line);
    const std::string trimmed = Trim(line);

    FUZZ_CHECK(c.source == trimmed, "the source is the trimmed line");
    const bool skip = trimmed.empty() || trimmed[0] == '#';
    FUZZ_CHECK((c.verb == ScriptVerb::Skip) == skip, "exactly blank and '#' lines are skipped");
    FUZZ_CHECK((c.verb == ScriptVerb::Error) == !c.error.empty(), "an error, and only an error, has a sentence");
    FUZZ_CHECK(Same(ParseScriptCommand(c.source), c), "the source parses to the same command");
    FUZZ_CHECK(Same(ParseScriptCommand(" \t" + line + " \r\n"), c), "blanks around a line change nothing");

    const std::vector<std::string> words = Words(trimmed);
    switch (c.verb) {
        case ScriptVerb::Menu:
        case ScriptVerb::Click:
            FUZZ_CHECK(words.size() == 2 && ParseInt32(words[1]) == c.number, "the number is ParseInt32's");
            break;
        case ScriptVerb::Call:
        case ScriptVerb::Select:
            FUZZ_CHECK(words.size() == 3 && ParseInt32(words[1]) == c.number && ParseInt32(words[2]) == c.argument,
                       "both numbers are ParseInt32's");
            break;
        case ScriptVerb::Export:
        case ScriptVerb::Import:
            FUZZ_CHECK(!c.text.empty() && c.text == Trim(trimmed.substr(words[0].size())),
                       "the file is the rest of the line, trimmed");
            break;
        default:
            break;
    }
    if (!skip && c.verb != ScriptVerb::Export && c.verb != ScriptVerb::Import && c.verb != ScriptVerb::Printer) {
        // Words may be separated by any run of blanks.
        std::string spaced;
        for (const auto& w : words) spaced += w + " \t ";
        const ScriptCommand again = ParseScriptCommand(spaced);
        FUZZ_CHECK(again.verb == c.verb && again.number == c.number && again.argument == c.argument,
                   "blanks between words change nothing");
    }
    return 0;
}
