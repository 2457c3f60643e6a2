// PrinterList: the list of printers the many-printers mode works through, a
// plain text file a person writes: one printer a line, its name and its
// address separated by blanks ("till-3  tcp://10.0.0.13:9100", or "sim" for
// the built-in simulator); "#" starts a comment, blank lines are skipped.
//
// The name becomes the name of the printer's data file (NAME.dat in the data
// folder), so only names that are portable file names on every system the
// utility runs on are taken: 1 to 64 characters of letters, digits, "-", "_"
// and "." (not first), which can neither leave the folder nor mean a device
// on Windows (CON, NUL, COM1, ...), and no two names that differ only in case
// (one file on Windows). A list that has any line that cannot be used is
// refused as a whole, before anything starts, with the number of its first
// bad line: half a rollout is worse than none.
//
// No state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace larkspur {

struct ListedPrinter {
    size_t line = 0;      // 1-based line of the list
    std::string name;     // a portable file name (see above)
    std::string address;  // "sim" or "tcp://HOST:PORT", as written
};

struct PrinterListResult {
    bool ok = false;
    std::vector<ListedPrinter> printers;  // in the list's order, when ok
    size_t badLine = 0;                   // when not ok: the line (0: the list as a whole)
    std::string error;                    // when not ok: one sentence, naming the line
};

// The longest list taken, in bytes, and the longest printer name.
inline constexpr size_t kMaxPrinterListBytes = 4u << 20;
inline constexpr size_t kMaxPrinterNameLength = 64;

// Parses the text of a list (UTF-8; a byte-order mark and CRLF line ends are
// taken).
PrinterListResult ParsePrinterList(const std::string& text);

// Why `name` cannot be a printer's name; empty when it can.
std::string PrinterNameProblem(const std::string& name);

}  // namespace larkspur
