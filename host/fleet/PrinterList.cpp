// The many-printers mode's list of printers: its lines, names and addresses.
#include "host/fleet/PrinterList.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "host/session/LarkspurOptions.h"

namespace larkspur {

namespace {

// Turns the text of a list into checked printers, or into one refusal that names the line at fault
// when there is one. ParsePrinterList walks the text line by line, drops what follows a "#",
// splits the rest into words, and checks the name with PrinterNameProblem and the address with the
// options parser. The first problem ends the walk and empties the result, so a caller gets the
// whole list or nothing. Nothing is kept between calls.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// Windows gives these names to devices in every folder, with any extension.
bool IsDeviceName(const std::string& name) {
    // Only the part before the first dot counts: "LPT1.till" folds to "lpt1" and is refused, while
    // "com10" has five characters and passes the test below.
    std::string stem = Folded(name.substr(0, name.find('.')));
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* device : kDevices)
        if (stem == device) return true;
    if (stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) && stem[3] >= '0' &&
        stem[3] <= '9')
        return true;
    return false;
}

// The words of one line, split at blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string PrinterNameProblem(const std::string& name) {
    // The empty name has to be ruled out first, because name[0] and back() further down need a
    // character.
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxPrinterNameLength)
        return "the name is longer than " + std::to_string(kMaxPrinterNameLength) + " characters";
    for (char c : name) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        if (!fits)
            return "the name may hold only letters, digits, '-', '_' and '.', since it names the printer's data file";
    }
    if (name[0] == '.') return "the name may not start with '.'";
    if (name.back() == '.') return "the name may not end with '.' (Windows drops it from a file name)";
    if (IsDeviceName(name)) return "the name is a device name on Windows, not a file name";
    return {};
}

PrinterListResult ParsePrinterList(const std::string& text) {
    PrinterListResult result;
    auto refuse = [&result](size_t line, std::string why) {
        result.ok = false;
        result.printers.clear();
        result.badLine = line;
        result.error = line ? "line " + std::to_string(line) + ": " + why : std::move(why);
        return result;
    };
    if (text.size() > kMaxPrinterListBytes)
        return refuse(0, "the list is longer than " + std::to_string(kMaxPrinterListBytes) + " bytes");
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::map<std::string, size_t> lineOfName;  // folded name -> its line
    // With "a sim" and no newline, `end` is 5 and `at` becomes 6, past the size, which ends the
    // loop; a final newline gives one more empty line, which is skipped.
    for (size_t number = 1; at <= text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The comment is cut before the control-character test, so what a comment holds cannot
        // refuse the list.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return refuse(number, "the line holds a control character");
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        if (words.size() == 1)
            return refuse(number, "'" + words[0] + "' has no address (NAME sim or NAME tcp://HOST:PORT)");
        if (words.size() > 2)
            return refuse(number, "a line holds a name and an address, but this one has " +
                                      std::to_string(words.size()) + " words");
        const std::string& name = words[0];
        const std::string& address = words[1];
        if (std::string why = PrinterNameProblem(name); !why.empty()) return refuse(number, "'" + name + "': " + why);
        // The address is what --printer takes, checked by the same parser.
        OptionsResult parsed = ParseOptions({"--printer", address});
        if (parsed.outcome != OptionsResult::Outcome::Run) {
            std::string why = parsed.error;
            const std::string prefix = "option --printer ";
            if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
            return refuse(number, "'" + name + "' has a bad address: " + why);
        }
        auto [seen, added] = lineOfName.emplace(Folded(name), number);
        if (!added)
            return refuse(number, "the name '" + name + "' is used on line " + std::to_string(seen->second) +
                                      " already (names that differ only in case name one file)");
        result.printers.push_back({number, name, address});
    }
    // A list of nothing but comments and blanks gets here; without this test it would pass as ok
    // with no printers.
    if (result.printers.empty()) return refuse(0, "the list names no printer");
    result.ok = true;
    return result;
}

}  // namespace larkspur
