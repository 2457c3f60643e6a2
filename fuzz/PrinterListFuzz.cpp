// The many-printers mode's list of printers (host/fleet/PrinterList.h) from
// arbitrary text.
//
// Checked: the list is taken or refused as a whole; a refusal is a sentence
// naming its line ("line N: ..."), a line that exists in the text, or the
// list as a whole; every printer taken has a name that PrinterNameProblem
// takes (so its data file stays in the data folder: no separator, no "..",
// no device), an address that --printer takes, and a line in order; no two
// names are one file name on a system that ignores case; and the same text
// with CRLF line ends or a byte-order mark in front gives the same printers.
#include <cctype>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/fleet/PrinterList.h"
#include "host/session/LarkspurOptions.h"

using namespace larkspur;

namespace {

size_t LinesOf(const std::string& text) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

bool SamePrinters(const PrinterListResult& a, const PrinterListResult& b) {
    if (a.ok != b.ok || a.printers.size() != b.printers.size() || a.badLine != b.badLine) return false;
    for (size_t i = 0; i < a.printers.size(); ++i)
        if (a.printers[i].name != b.printers[i].name || a.printers[i].address != b.printers[i].address ||
            a.printers[i].line != b.printers[i].line)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PrinterListResult r = ParsePrinterList(text);
    if (!r.ok) {
        FUZZ_CHECK(r.printers.empty(), "a refused list starts no printer");
        FUZZ_CHECK(!r.error.empty(), "a refusal is a sentence");
        FUZZ_CHECK(r.badLine <= LinesOf(text), "a refusal names a line of the text");
        if (r.badLine > 0)
            FUZZ_CHECK(r.error.rfind("line " + std::to_string(r.badLine) + ": ", 0) == 0,
                       "a refusal starts with its line number");
    } else {
        FUZZ_CHECK(!r.printers.empty(), "a list taken names a printer");
        FUZZ_CHECK(r.error.empty(), "only a refusal has a sentence");
        std::set<std::string> folded;
        size_t previous = 0;
        for (const ListedPrinter& p : r.printers) {
            FUZZ_CHECK(PrinterNameProblem(p.name).empty(), "every name taken is a portable file name");
            FUZZ_CHECK(p.name.find('/') == std::string::npos && p.name.find('\\') == std::string::npos &&
                           p.name != "." && p.name != ".." && p.name[0] != '.',
                       "no name leaves the data folder");
            FUZZ_CHECK(ParseOptions({"--printer", p.address}).outcome == OptionsResult::Outcome::Run,
                       "every address is one --printer takes");
            FUZZ_CHECK(p.line > previous && p.line <= LinesOf(text), "lines are in order and in the text");
            previous = p.line;
            std::string f;
            for (char c : p.name) f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            FUZZ_CHECK(folded.insert(f).second, "no two names are one file");
        }
    }
    // CRLF and a byte-order mark change nothing.
    if (text.find('\r') == std::string::npos && text.rfind("\xEF\xBB\xBF", 0) != 0) {
        std::string crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        FUZZ_CHECK(SamePrinters(ParsePrinterList(crlf), r), "CRLF line ends read as LF");
        FUZZ_CHECK(SamePrinters(ParsePrinterList("\xEF\xBB\xBF" + text), r), "a byte-order mark is skipped");
    }
    return 0;
}
