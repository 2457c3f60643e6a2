// langcheck: checks a language file of the buzzer settings page for the
// people who localise it, and shows raw sections as the platform reads them.
// See Usage() for the command line and the exit codes.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "ProjectVersion.h"
#include "host/hostkit/LineEscape.h"
#include "langres/LangFile.h"
#include "langres/LangMessages.h"
#include "langres/langcheck/LangCheckReport.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

namespace {

// Reads the command line, works out which language file is meant, and hands it either to
// LangCheckReport for the full check or to the platform's section reader for a raw dump in JSON.
// The file's path is carried in two forms that must name the same file: UTF-16 for the platform
// calls, and a byte string for stat and the messages. Results go to standard output and refusals
// to standard error. What Run returns becomes the exit status.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

// Largest --size accepted: the reader fills the whole buffer with zeros first.
constexpr uint64_t kMaxRawChars = 64u * 1024 * 1024;

// "A, B and C" of the page names the plug-in loads.
std::string LoadedPageNames() {
    std::string names;
    for (size_t i = 0; i < std::size(kLoadedPageNames); ++i) {
        // With three names, the second is preceded by ", " and the third by " and "; a single name
        // gets no separator.
        if (i > 0) names += i + 1 == std::size(kLoadedPageNames) ? " and " : ", ";
        names += platform::Utf16ToUtf8(kLoadedPageNames[i]);
    }
    return names;
}

// The page names come from kLoadedPageNames, so the help follows that table. The stream is a
// parameter because Run prints this to standard output for --help but to standard error when no
// file is named.
void Usage(std::ostream& out) {
    out << "usage:\n"
           "  langcheck [--quiet] DIRECTORY LANGID\n"
           "      check the file LANGID.DAT (LANGID in hexadecimal, e.g. 0409 or 0x0411)\n"
           "      in DIRECTORY, the way the plug-in names and reads it\n"
           "  langcheck [--quiet] FILE\n"
           "      check one language file\n"
           "  langcheck --section NAME --size N (FILE | DIRECTORY LANGID)\n"
           "      print section NAME exactly as the platform's section reader returns it\n"
           "      for a buffer of N characters, as one line of JSON:\n"
           "      {\"result\": R, \"buffer\": \"...\"} with the first R + 2 characters\n"
           "      (fewer when N is smaller), every NUL and control character escaped;\n"
           "      NAME may be \"\" (the lines before the first header). For a missing file\n"
           "      the reader's answer is printed too, and the exit status is 2\n"
           "  langcheck --help\n"
           "  langcheck --version\n"
           "\n"
           "For each of the page names "
        << LoadedPageNames()
        << "\n"
           "the check lists what loads (records per list), every entry that is skipped\n"
           "and why, references to common texts that resolve to nothing, and the\n"
           "captions, combo items, item data and messages the page needs that the file\n"
           "lacks or that would show empty or as a broken reference, and damage to the\n"
           "file's bytes (an odd length, lone surrogates, NULs, a lost byte-order mark).\n"
           "--quiet prints only warnings, problems and the result.\n"
           "\n"
           "exit status: 0 every required text is there; 1 a required text, item or\n"
           "item data is missing or unusable; 2 bad command line or no such file.\n";
}

// Accepts one to eight hexadecimal digits after an optional 0x, and leaves *id untouched on
// failure. Eight digits fill 32 bits exactly, so the unsigned sum cannot overflow; FFFFFFFF ends
// up as -1 in the signed result.
bool ParseLangId(std::string_view text, int32_t* id) {
    // A bare "0x" keeps its prefix here and is refused in the loop at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // For 0411 the value goes 0, 4, 0x41, 0x411.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    *id = static_cast<int32_t>(value);
    return true;
}

// Accepts decimal digits only, so a sign or a space is refused. The limit of twelve digits keeps
// the value far inside 64 bits; the tighter limit, kMaxRawChars, is the caller's to apply.
bool ParseSize(std::string_view text, uint64_t* size) {
    if (text.empty() || text.size() > 12) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *size = value;
    return true;
}

// Callers pass one UTF-16 unit at a time, so there are four hexadecimal digits at most, and the
// six characters with their terminator fit in the array.
void AppendJsonEscape(std::string& out, uint32_t unit) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
    out += escaped;
}

// One JSON string of UTF-16 text: quotes, backslashes, every control
// character (NUL included, C1 too) and lone surrogates escaped; the rest as
// UTF-8.
std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'"') {
            out += "\\\"";
        } else if (unit == u'\\') {
            out += "\\\\";
        } else if (unit == u'\n') {
            out += "\\n";
        } else if (unit == u'\r') {
            out += "\\r";
        } else if (unit == u'\t') {
            out += "\\t";
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            AppendJsonEscape(out, unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // A character above U+FFFF takes two units, which must be converted together. Stepping
            // past the second one keeps the next round from escaping it as a lone surrogate.
            out += platform::Utf16ToUtf8(text.substr(i, 2));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only unpaired units get here: a low surrogate with no high one before it, or a high
            // one that no low one follows. The escape keeps the exact value visible.
            AppendJsonEscape(out, unit);
        } else {
            out += platform::Utf16ToUtf8(text.substr(i, 1));
        }
    }
    return out + "\"";
}

// Returns kExitOk whenever the file could be asked, even if it lacks the section. A refused file
// or a failed allocation gives kExitUsage with nothing on standard output, while a missing file
// gives it after the answer is printed.
int PrintRawSection(const std::u16string& path, const std::string& displayPath, const std::string& section,
                    uint64_t size) {
    // A missing file is one the reader finds no section in; the answer is
    // given as for any other file, and the file named as missing.
    const bool missing = !PathFileExistsW(path.c_str());
    if (!missing) {
        struct stat info {};
        // Done before the reader opens the file, since reading a FIFO, for example, could wait for
        // a writer. If stat fails, neither this test nor the size test applies.
        if (::stat(displayPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            std::cerr << "langcheck: " << displayPath << " is not a regular file\n";
            return kExitUsage;
        }
        // A file of exactly kMaxLangFileBytes still passes.
        if (::stat(displayPath.c_str(), &info) == 0 && static_cast<uintmax_t>(info.st_size) > kMaxLangFileBytes) {
            std::cerr << "langcheck: " << displayPath << " is " << info.st_size << " bytes, larger than the "
                      << kMaxLangFileBytes << " a language file may be\n";
            return kExitUsage;
        }
    }
    // The trailing parentheses zero the array, so positions the reader leaves alone print as NULs
    // instead of leftover memory. The nothrow form gives null on failure, which is answered with a
    // message naming the size.
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[size + 1]());
    if (!buffer) {
        std::cerr << "langcheck: not enough memory for " << size << " characters\n";
        return kExitUsage;
    }
    const std::u16string name = platform::Utf8ToUtf16(section);
    // The cast loses nothing, because Run has already refused sizes above kMaxRawChars.
    const DWORD result = GetPrivateProfileSectionW(name.c_str(), buffer.get(), static_cast<DWORD>(size), path.c_str());
    // Two characters past the result are included to show how the section ends, but never more
    // than the size asked for. Size 100 with result 10 shows 12 characters; size 1 with result 0
    // shows 1.
    const uint64_t shown = std::min<uint64_t>(static_cast<uint64_t>(result) + 2, size);
    std::cout << "{\"result\": " << result
              << ", \"buffer\": " << JsonString(std::u16string_view(buffer.get(), static_cast<size_t>(shown))) << "}\n";
    if (missing) {
        std::cerr << "langcheck: no such file: " << displayPath << "\n";
        return kExitUsage;
    }
    return kExitOk;
}

// Parses all arguments, settles the file's path, and only then touches the file. Options may stand
// before or after the file; a repeated one overrides the earlier value. --help and --version take
// effect when reached, so an error in an earlier argument is reported instead.
int Run(int argc, char** argv) {
    bool quiet = false;
    bool raw = false;
    bool haveSize = false;
    std::string section;
    uint64_t size = 0;
    std::string positional[2];
    int positionals = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return kExitOk;
        } else if (arg == "--version") {
            std::cout << "langcheck " << bz::kProjectVersion << "\n";
            return kExitOk;
        } else if (arg == "--quiet" || arg == "-q") {
            quiet = true;
        } else if (arg == "--section") {
            // The nameless section (the lines before the first header) is a
            // section the reader serves too.
            if (++i >= argc) {
                std::cerr << "langcheck: --section needs a section name\n";
                return kExitUsage;
            }
            // The next argument is the name whatever it looks like, even if it starts with a dash.
            // The flag raw records that a name was given, since the name itself may be empty.
            section = argv[i];
            raw = true;
        } else if (arg == "--size") {
            // The order of the tests matters: argv[i] is read only when it exists, and size is
            // compared only after it has been parsed.
            if (++i >= argc || !ParseSize(argv[i], &size) || size > kMaxRawChars) {
                std::cerr << "langcheck: --size needs a number of characters from 0 to " << kMaxRawChars << "\n";
                return kExitUsage;
            }
            haveSize = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here; it counts as a file or directory name.
            std::cerr << "langcheck: unknown option " << arg << " (try --help)\n";
            return kExitUsage;
        } else {
            // Tested before the store, because positional has room for two.
            if (positionals == 2) {
                std::cerr << "langcheck: too many arguments (try --help)\n";
                return kExitUsage;
            }
            positional[positionals++] = std::string(arg);
        }
    }
    // The flags differ when just one of the two options was given; both or neither is fine.
    if (raw != haveSize) {
        std::cerr << "langcheck: --section and --size go together (try --help)\n";
        return kExitUsage;
    }
    if (positionals == 0) {
        Usage(std::cerr);
        return kExitUsage;
    }

    std::u16string path;
    std::string displayPath;
    if (positionals == 1) {
        displayPath = positional[0];
        path = platform::Utf8ToUtf16(displayPath);
    } else {
        int32_t langId = 0;
        if (!ParseLangId(positional[1], &langId)) {
            std::cerr << "langcheck: " << positional[1] << " is not a language identifier in hexadecimal\n";
            return kExitUsage;
        }
        path = LangFilePath(platform::Utf8ToUtf16(positional[0]), langId);
        // The plug-in joins folder and name with "\\", which the platform
        // reads as "/"; the report names the file as a person types it here.
        const std::u16string name = path.substr(path.find_last_of(u"\\/") + 1);
        displayPath = positional[0];
        // Both "lang" and "lang/" give "lang/0411.DAT" when the file name is 0411.DAT.
        if (!displayPath.empty() && displayPath.back() != '/') displayPath += '/';
        displayPath += platform::Utf16ToUtf8(name);
    }

    // A name that is not UTF-8 cannot be given to the platform's reader (it
    // takes UTF-16 text): the file may well exist, so that is what is said.
    if (const std::string_view part = FirstNonUtf8Part(displayPath); !part.empty()) {
        std::cerr << "langcheck: the name of " << ShowName(part)
                  << " is not UTF-8 text, and the plug-in names its language files in UTF-16, so it cannot open "
                  << ShowName(displayPath) << " (give it a UTF-8 name)\n";
        return kExitUsage;
    }

    // Leaves before the existence test below, because the raw dump must still print the reader's
    // answer for a missing file.
    if (raw) return PrintRawSection(path, displayPath, section, size);

    if (!PathFileExistsW(path.c_str())) {
        // The system's own reason: a folder that cannot be searched is not a
        // missing file.
        struct stat info {};
        const int failed = ::stat(displayPath.c_str(), &info);
        // errno means something only after stat has failed, so that is tested first. If stat
        // succeeds after all, the plain message below is used.
        if (failed != 0 && errno != ENOENT) {
            std::cerr << "langcheck: cannot open " << ShowName(displayPath) << ": " << std::strerror(errno) << "\n";
        } else {
            std::cerr << "langcheck: no such file: " << ShowName(displayPath) << "\n";
        }
        return kExitUsage;
    }
    LangCheckReport report(std::cout, quiet);
    // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits on
    // Linux: 256 problems would otherwise read as success.
    return report.CheckFile(path, displayPath) == 0 ? kExitOk : kExitProblems;
}

}  // namespace

// An exception from Run, such as std::bad_alloc, ends in a message and status 2, so it is not
// mistaken for status 1, which speaks about the file's contents.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "langcheck: " << error.what() << "\n";
        return kExitUsage;
    }
}
