// The langcheck tool, run as a localiser runs it, on small files written
// here: what it reports and how it exits.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>

#include "tests/langres/LangTestSupport.h"

namespace {

// The largest language file langcheck reads, 16 MiB, written out.
constexpr size_t kLangcheckLimit = 16u << 20;

// The outcome of one run. The status stays -1 when the command could not be started or did not
// exit normally, so a test that expects 0, 1 or 2 can't pass on a run that never finished.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the tool through the shell and collects what it prints until the pipe closes. The arguments
// are pasted into the command line as they are, so a caller must quote each path with Quote, and
// can pass '' to hand over an empty argument.
ToolRun Langcheck(const std::string& arguments) {
    ToolRun run;
    // popen with "r" captures standard output only. The redirection adds standard error, so tests
    // can look for error messages in the same text, and a test that compares the whole output also
    // proves that nothing was printed as an error.
    const std::string command = std::string(LANGCHECK_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, read);
    // pclose waits for the process to end, so it comes after the pipe has been read to its end.
    // Closing earlier could break off a tool that is still writing.
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: the exit code is defined only for a process
    // that exited normally.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep the shell from splitting or expanding the path. The path itself must not hold
// a single quote.
std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A complete English file, from which the tests take pieces away.
const std::string kComplete = R"([CMN_STR]
1=Does not sound
2=Once
3=Continuously
11=Pattern A
12=Pattern B
13=Pattern C
14=Pattern D
15=Pattern E
[PLUGIN_COMMON_MSG]
100=The settings have been changed.
101=Leave without saving?
[QUORL_APP_MSG]
5=Communication error.
[QUORLBUZZERSTG_DLL_CAP]
1001=Disable Buzzer
1002=Option Buzzer
1016=Internal Buzzer
1004=When error occur:
1005=When automatic paper cut drive:
1006=When drawer 1 drive:
1007=When drawer 2 drive:
1021=When the roll paper ends:
1024=When printer is powered on:
1027=Buzzer Test:
1029=Play
1015=Set
[QUORLBUZZERSTG_DLL_CMB]
1014=]CMN_STR_1||0
1014=]CMN_STR_2||1
1014=]CMN_STR_3||0xFFFF
1008=]CMN_STR_1||0
1008=]CMN_STR_2||1
1009=]CMN_STR_1||0
1009=]CMN_STR_2||1
1010=]CMN_STR_1||0
1010=]CMN_STR_2||1
1018=]CMN_STR_11||1
1018=]CMN_STR_12||2
1018=]CMN_STR_13||3
1018=]CMN_STR_14||4
1018=]CMN_STR_15||5
1019=]CMN_STR_11||1
1019=]CMN_STR_12||2
1019=]CMN_STR_13||3
1019=]CMN_STR_14||4
1019=]CMN_STR_15||5
1020=]CMN_STR_11||1
1020=]CMN_STR_12||2
1020=]CMN_STR_13||3
1020=]CMN_STR_14||4
1020=]CMN_STR_15||5
1028=]CMN_STR_11||1
1028=]CMN_STR_12||2
1028=]CMN_STR_13||3
1028=]CMN_STR_14||4
1028=]CMN_STR_15||5
[QUORLBUZZERSTG_DLL_MSG]
1=Failed to change settings.
2=Cannot communicate with the printer.
)";

// Works on its own copy, so kComplete stays whole for the next case. The search takes the first
// match and is not tied to a line's start: "5=Set" would also match the end of "1015=Set", so
// callers give the line in full. A line that is not found fails the test instead of letting it run
// on an unchanged file.
std::string Without(std::string text, const std::string& line) {
    const size_t at = text.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.erase(at, line.size() + 1);
    return text;
}

// Puts a line directly behind the first match of another. Given a section header, the new entry
// becomes the first of that section. So "5=First" stands before the original message 5, and
// "103=late" stands before 100 and 101, which shows that the gap is judged by ids and not by file
// order.
std::string With(std::string text, const std::string& afterLine, const std::string& added) {
    const size_t at = text.find(afterLine + "\n");
    EXPECT_NE(at, std::string::npos) << afterLine;
    // The position is just past the line's own "\n": the match, plus the line's length, plus one.
    if (at != std::string::npos) text.insert(at + afterLine.size() + 1, added + "\n");
    return text;
}

// The counts follow from kComplete: 12 lines in the caption section, and 3 items for control 1014,
// 2 each for 1008, 1009 and 1010, and 5 each for 1018, 1019, 1020 and 1028, which is 3 + 6 + 20 =
// 29. Whoever adds a line to either section must change them here too.
TEST(Langcheck, CompleteFilePasses) {
    TempLangDir dir;
    dir.WriteUtf16("0409.DAT", kComplete);
    const ToolRun byDirectory = Langcheck(Quote(dir.Path()) + " 0409");
    EXPECT_EQ(byDirectory.status, 0) << byDirectory.output;
    EXPECT_NE(byDirectory.output.find("result: OK (0 problems, 0 warnings)"), std::string::npos) << byDirectory.output;
    EXPECT_NE(byDirectory.output.find("records: captions 12, combo items 29"), std::string::npos) << byDirectory.output;
    // The same file named directly, without a language, must pass as well.
    const ToolRun byFile = Langcheck(Quote(dir.Path() / "0409.DAT"));
    EXPECT_EQ(byFile.status, 0) << byFile.output;
}

// Each finding, and whether it fails the check.
TEST(Langcheck, ReportsWhatThePageLacksAndWhatIsSkipped) {
    // Status 1 stands for something the page needs and does not get, status 0 for a remark on a
    // file that still serves the page. Removing the 0xFFFF item, for example, leaves control 1014
    // without data 65535 and fails. The empty message 1 needs both helpers: the original line has
    // to go, because a later entry with the same id replaces an earlier one and would hide the
    // broken reference.
    static const struct {
        const char* what;
        std::string file;
        int status;
        const char* expected;
    } cases[] = {
        {"missing caption", Without(kComplete, "1027=Buzzer Test:"), 1, "caption of control 1027"},
        {"missing message", Without(kComplete, "2=Cannot communicate with the printer."), 1,
         "message 2 (when the printer cannot be reached) is missing"},
        {"missing app message", Without(kComplete, "5=Communication error."), 1, "message 5"},
        {"missing question", Without(kComplete, "100=The settings have been changed."), 1,
         "message 100 (first line of the question"},
        {"missing item data", Without(kComplete, "1014=]CMN_STR_3||0xFFFF"), 1,
         "combo box 1014 (error count) has no item with data 65535"},
        {"unusable item data", With(kComplete, "1008=]CMN_STR_2||1", "1008=Twice||2"), 1,
         "carries 2, a code the page cannot use"},
        {"invalid item data", With(kComplete, "1009=]CMN_STR_2||1", "1009=Broken||x"), 1,
         "has no valid item data (-1)"},
        {"reference to nothing", With(kComplete, "[QUORLBUZZERSTG_DLL_MSG]", "3=]CMN_STR_99"), 0,
         "names a common text that does not exist"},
        {"reference to nothing in a required text",
         With(Without(kComplete, "1=Failed to change settings."), "[QUORLBUZZERSTG_DLL_MSG]", "1=]CMN_STR_99"), 1,
         "message 1 (after a failed \"Set\") is empty"},
        {"entry without equals", With(kComplete, "[QUORL_APP_MSG]", "just words"), 0,
         "entry \"just words\" is skipped: no \"=\""},
        {"bad id", With(kComplete, "[QUORL_APP_MSG]", "MSG_x=text"), 0, "the key's last \"_\" part is not a number"},
        {"too few parts", With(kComplete, "[QUORLBUZZERSTG_DLL_CMB]", "1014=no data"), 0, "too few \"||\" parts"},
        {"caption for no control", With(kComplete, "[QUORLBUZZERSTG_DLL_CAP]", "4242=nowhere"), 0,
         "the page has no control 4242"},
        {"items for a label", With(kComplete, "[QUORLBUZZERSTG_DLL_CMB]", "1004=item||1"), 0,
         "control 1004 is not a combo box"},
        {"question after a gap", With(kComplete, "[PLUGIN_COMMON_MSG]", "103=late"), 0,
         "message 103 follows a gap after message 101"},
        {"duplicate id", With(kComplete, "[QUORL_APP_MSG]", "5=First"), 0, "id 5 is given more than once"},
        {"repeated section", kComplete + "[quorl_app_msg]\n6=lost\n", 0,
         "section [quorl_app_msg] appears more than once; only the first is read, the 1 entries"},
        {"misnamed section", kComplete + "[QUORLBUZZERSTG_DLL_CAPS]\n1001=x\n", 0,
         "section [QUORLBUZZERSTG_DLL_CAPS] is never read"},
        {"lines before the first header", "stray=1\n" + kComplete, 0,
         "1 line(s) stand before the first section header"},
    };
    for (const auto& c : cases) {
        TempLangDir dir;
        dir.WriteUtf16("0409.DAT", c.file);
        // The language is given with "0x" here and without it in the other tests, so both
        // spellings are covered.
        const ToolRun run = Langcheck(Quote(dir.Path()) + " 0x0409");
        // The status and the text are checked apart, since a finding could be worded correctly and
        // still be counted on the wrong side.
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.what << "\n" << run.output;
    }
}

TEST(Langcheck, NonAsciiTextWithoutByteOrderMarkFails) {
    TempLangDir dir;
    // The bytes C3 A4 are "ä" in UTF-8. They are written raw and without any mark, so the finding
    // is about the file's encoding, while the entry itself is well formed.
    dir.WriteBytes("0407.DAT", With(kComplete, "[QUORL_APP_MSG]", "7=ge\xC3\xA4ndert"));
    const ToolRun run = Langcheck(Quote(dir.Path()) + " 0407");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not UTF-16LE with a byte-order mark"), std::string::npos) << run.output;
}

// The raw section, as the platform's reader fills a buffer of N characters.
TEST(Langcheck, PrintsARawSectionAsJson) {
    TempLangDir dir;
    const auto file = dir.WriteUtf16("0409.DAT", "[S]\na=1\nb=\"2\"\\\n[T]\n");
    // The result is 11 while the size is at least 13, because the reader needs room for the
    // section's final NUL. At size 12 the text is cut and the result is size - 2 = 10. At size 6
    // the result is 4 and at size 5 it is 3. The buffer shows result + 2 characters but no more
    // than the size, hence one NUL at size 1 and none at size 0.
    static const struct {
        const char* arguments;
        const char* line;
    } cases[] = {
        // R + 2 characters: the entries, the section's final NUL and the
        // buffer's next character.
        {"--section S --size 100", R"({"result": 11, "buffer": "a=1\u0000b=\"2\"\\\u0000\u0000\u0000"})"},
        {"--section S --size 13", R"({"result": 11, "buffer": "a=1\u0000b=\"2\"\\\u0000\u0000\u0000"})"},
        {"--section S --size 12", R"({"result": 10, "buffer": "a=1\u0000b=\"2\"\\\u0000\u0000"})"},
        {"--section S --size 6", R"({"result": 4, "buffer": "a=1\u0000\u0000\u0000"})"},
        {"--section S --size 5", R"({"result": 3, "buffer": "a=1\u0000\u0000"})"},
        {"--section s --size 5", R"({"result": 3, "buffer": "a=1\u0000\u0000"})"},
        {"--section T --size 10", R"({"result": 0, "buffer": "\u0000\u0000"})"},
        {"--section Absent --size 10", R"({"result": 0, "buffer": "\u0000\u0000"})"},
        {"--section S --size 1", R"({"result": 0, "buffer": "\u0000"})"},
        {"--section S --size 0", R"({"result": 0, "buffer": ""})"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Langcheck(std::string(c.arguments) + " " + Quote(file));
        EXPECT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        // The whole output is compared, so one extra line or message in this mode would fail the
        // test.
        EXPECT_EQ(run.output, std::string(c.line) + "\n") << c.arguments;
    }
}

// Text beyond ASCII comes out as UTF-8; control characters, DEL and C1
// included, are escaped.
TEST(Langcheck, RawSectionKeepsNonAsciiTextAndEscapesControls) {
    TempLangDir dir;
    const auto file = dir.WriteUtf16("0411.DAT", "[J]\nk=日本\x7F\u0085\x01\n");
    // The section is seven characters (k, =, two ideographs, 7F, 85 and 01) and a NUL, so the
    // result is 8. The buffer shows ten characters, which is why three NULs stand at the end.
    const ToolRun run = Langcheck("--section J --size 64 " + Quote(dir.Path()) + " 0411");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "{\"result\": 8, \"buffer\": \"k=日本\\u007F\\u0085\\u0001\\u0000\\u0000\\u0000\"}\n");
}

TEST(Langcheck, CommandLineErrorsExitWithTwo) {
    TempLangDir dir;
    const ToolRun help = Langcheck("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage:"), std::string::npos);
    EXPECT_NE(help.output.find("langcheck --version"), std::string::npos) << help.output;
    for (const std::string& arguments :
         {std::string(), Quote(dir.Path()) + " 0409", Quote(dir.Path()) + " zz", std::string("--bogus x"),
          std::string("--section S x"), std::string("--size 5 x"), std::string("--section S --size -1 x"),
          std::string("a b c")}) {
        const ToolRun run = Langcheck(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    }
}

// The same text as UTF-16LE bytes (no byte-order mark), "\n" as CR LF.
std::string Utf16Bytes(const std::string& utf8) {
    std::string bytes;
    // Goes by UTF-16 unit, not by character, so a character made of a surrogate pair gives four
    // bytes. The low byte comes first: "P" (0x0050) becomes 50 00.
    for (char16_t unit : U16(utf8)) {
        // The length 2 is needed: built from the literal alone, the string would end at its NUL
        // and hold one byte, and every unit behind it would be shifted by a byte.
        if (unit == u'\n') bytes += std::string("\r\0", 2);
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Replaces the first match only, and unlike Without it does not need a whole line, so it can
// change a header or a part of an entry. Text that is not found fails the test.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A text that the page shows and that would come out empty, or as a
// reference written wrong that shows literally, fails the check, and says why.
TEST(Langcheck, ShownTextsThatComeOutEmptyOrBrokenFail) {
    // Two kinds of failure. A well-formed reference without a target gives an empty text: with the
    // header renamed, no common text is loaded, and in "]CMN_STR_13 " the space makes the id no
    // number. A reference with the wrong number of "_" parts, such as "]CMN_STR11" or
    // "]CMN_STR__15", is no reference at all and stays in the text as written.
    static const struct {
        const char* what;
        std::string file;
        const char* expected;
    } cases[] = {
        {"no common strings", Replaced(kComplete, "[CMN_STR]", "[CMN_STRINGS]"),
         "combo box 1014 (error count): the item with data 0 is empty: its reference \"]CMN_STR_1\" names no "
         "common text"},
        {"a reference to a missing id", Replaced(kComplete, "1008=]CMN_STR_2||1", "1008=]CMN_STR_9||1"),
         "the item with data 1 is empty: its reference \"]CMN_STR_9\" names no common text"},
        {"an empty item text", Replaced(kComplete, "1009=]CMN_STR_2||1", "1009=||1"),
         "combo box 1009 (drawer 1 count): the item with data 1 is empty"},
        {"a space after the id", Replaced(kComplete, "1018=]CMN_STR_13||3", "1018=]CMN_STR_13 ||3"),
         "the item with data 3 is empty: its reference \"]CMN_STR_13 \" names no common text"},
        {"a broken reference in a caption", Replaced(kComplete, "1029=Play", "1029=]CMN_STR11"),
         "caption of control 1029: \"]CMN_STR11\" is not a valid reference (write ]CMN_STR_n or ]CMN_MSG_n), and "
         "would show as written"},
        {"a broken reference in an item", Replaced(kComplete, "1028=]CMN_STR_15||5", "1028=]CMN_STR__15||5"),
         "the item with data 5: \"]CMN_STR__15\" is not a valid reference"},
        {"a broken reference in a message",
         Replaced(kComplete, "2=Cannot communicate with the printer.", "2=]CMN_MSG-2"),
         "message 2 (when the printer cannot be reached): \"]CMN_MSG-2\" is not a valid reference"},
        {"a caption to nothing", Replaced(kComplete, "1004=When error occur:", "1004=]CMN_STR_77"),
         "caption of control 1004 is empty: its reference \"]CMN_STR_77\" names no common text"},
    };
    for (const auto& c : cases) {
        TempLangDir dir;
        dir.WriteUtf16("0409.DAT", c.file);
        // Even with --quiet the problems must be printed, since the text is looked for below.
        const ToolRun run = Langcheck("--quiet " + Quote(dir.Path()) + " 0409");
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.what << "\n" << run.output;
    }
}

// Damage below the text is named for what it is, and fails the check.
TEST(Langcheck, NamesDamageBelowTheText) {
    // FF FE is the UTF-16LE byte-order mark. Utf16Bytes leaves it out, so each case decides
    // whether its file has one.
    const std::string bom = "\xFF\xFE";
    const std::string body = Utf16Bytes(kComplete);
    const size_t play = body.find(Utf16Bytes("Play"));
    ASSERT_NE(play, std::string::npos);
    std::string nul = body;
    // Four bytes are two characters. Inserting a whole unit keeps the byte count even, so the file
    // is not reported as odd instead.
    nul.insert(play + 4, std::string("\0\0", 2));  // "Pl", NUL, "ay"
    std::string lone = body;
    // The bytes 00 D8 are the unit D800. The length is given because the first byte is a NUL.
    lone.insert(play, std::string("\x00\xD8", 2));  // a high surrogate before "Play"
    std::string lowAlone = body;
    // The bytes 00 DC are the unit DC00, a low surrogate with no high one before it.
    lowAlone.insert(play, std::string("\x00\xDC", 2));
    static const struct {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"an odd byte count", bom + body + "A",
         "the file has an odd number of bytes (" + std::to_string(bom.size() + body.size() + 1) + ")"},
        {"a NUL inside a value", bom + nul, "a NUL character at line 26: the reader ends"},
        {"a lone high surrogate", bom + lone, "a lone surrogate at line 26"},
        {"a lone low surrogate", bom + lowAlone, "a lone surrogate at line 26"},
        {"UTF-16LE without its mark", body,
         "the file is UTF-16LE text without a byte-order mark: the reader takes it for 8-bit text"},
        {"a NUL byte in an 8-bit file", Replaced(kComplete, "1029=Play", std::string("1029=Pl\0ay", 10)),
         "a NUL byte at line 26"},
    };
    for (const auto& c : cases) {
        TempLangDir dir;
        dir.WriteBytes("0409.DAT", c.bytes);
        const ToolRun run = Langcheck("--quiet " + Quote(dir.Path()) + " 0409");
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.what << "\n" << run.output;
        // Damage must not hide behind a harmless description. In the UTF-16LE file without its
        // mark, for instance, every byte is below 80, because the text is ASCII and the high bytes
        // are zero.
        EXPECT_EQ(run.output.find("plain ASCII"), std::string::npos) << c.what << "\n" << run.output;
    }
}

// Many sections are checked for repeats in one pass: 100,000 of them take a
// moment, not minutes.
// Among a hundred thousand sections a repeated one is still found; how long
// such a file takes is the langcheck benchmark's business (bench/), the
// test's timeout only stops a check that never ends.
TEST(Langcheck, ARepeatedSectionIsFoundAmongManySections) {
    std::string file = kComplete;
    for (int i = 0; i < 100000; ++i) file += "[OTHER_" + std::to_string(i) + "]\nk=v\n";
    file += "[quorlbuzzerstg_dll_cap]\n1001=again\n";
    TempLangDir dir;
    dir.WriteUtf16("0409.DAT", file);
    const ToolRun run = Langcheck("--quiet " + Quote(dir.Path()) + " 0409");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("section [quorlbuzzerstg_dll_cap] appears more than once"), std::string::npos)
        << run.output;
}

// Only the case of ASCII letters makes two section names one, as the reader
// matches them: names that differ in any other character, even one a single
// bit away from it as a letter's other case is ("@" and "`", "[" and "{",
// "É" and "é"), are sections of their own.
TEST(Langcheck, OnlyTheCaseOfAsciiLettersMakesASectionRepeated) {
    static const struct {
        const char* first;
        const char* second;
        bool repeated;
    } cases[] = {
        {"Other_Plugin", "OTHER_PLUGIN", true},
        {"Other_Plugin", "other_plugin", true},
        {"AB@", "AB`", false},
        {"AB[", "AB{", false},
        {"ÉCOLE", "éCOLE", false},
        {"ÉCOLE", "École", true},
        {"PAGE_12345", "page_12345", true},
        {"PAGE_12345", "PAGE_12346", false},
        {"Page_12345", "Pagf_12345", false},
    };
    for (const auto& c : cases) {
        TempLangDir dir;
        dir.WriteUtf16("0409.DAT", kComplete + "[" + c.first + "]\nk=1\n[" + c.second + "]\nk=2\n");
        const ToolRun run = Langcheck("--quiet " + Quote(dir.Path()) + " 0409");
        const bool reported =
            run.output.find("section [" + std::string(c.second) + "] appears more than once") != std::string::npos;
        EXPECT_EQ(reported, c.repeated) << c.first << " / " << c.second << "\n" << run.output;
        EXPECT_EQ(run.output.find("section [" + std::string(c.first) + "] appears"), std::string::npos)
            << c.first << " / " << c.second << "\n"
            << run.output;
    }
}

// The raw mode serves the nameless section, as the reader does, and gives
// the reader's answer for a missing file too.
TEST(Langcheck, RawModeTakesTheNamelessSectionAndAMissingFile) {
    TempLangDir dir;
    // The entry before the first header belongs to the nameless section.
    const auto file = dir.WriteUtf16("0409.DAT", "a=1\n[S]\nb=2\n");
    // The shell turns '' into an empty argument. Without it, "--size" would be taken as the
    // section's name.
    ToolRun run = Langcheck("--section '' --size 20 " + Quote(file));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "{\"result\": 4, \"buffer\": \"a=1\\u0000\\u0000\\u0000\"}\n");

    // For a missing file the reader's answer and an error message both come out, and the status is
    // 2. That is why the JSON line is searched for here and not compared with the whole output.
    run = Langcheck("--section S --size 10 " + Quote(dir.Path() / "none.DAT"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("{\"result\": 0, \"buffer\": \"\\u0000\\u0000\"}\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no such file"), std::string::npos) << run.output;
}

// A file far larger than any language file, and a named pipe, are refused
// without being read.
TEST(Langcheck, FilesThatAreNoLanguageFileAreRefusedUnread) {
    TempLangDir dir;
    const auto huge = dir.WriteBytes("0409.DAT", "\xFF\xFE" + std::string(kLangcheckLimit, 'x'));
    const auto start = std::chrono::steady_clock::now();
    ToolRun run = Langcheck(Quote(huge));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("is not checked"), std::string::npos) << run.output;
    run = Langcheck("--section S --size 10 " + Quote(huge));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("larger than the " + std::to_string(kLangcheckLimit)), std::string::npos) << run.output;

    const auto pipe = dir.Path() / "0411.DAT";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    run = Langcheck(Quote(pipe));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A combo box given a list far longer than anyone can choose from (its
// values repeated) loads, but is warned about once, with its length; its
// repeated item data are named a few at a time, not line by line.
TEST(Langcheck, WarnsAboutAListNobodyCanUse) {
    std::string items;
    for (int i = 0; i < 5000; ++i) items += "1018=]CMN_STR_11||1\n";
    TempLangDir dir;
    dir.WriteUtf16("0409.DAT", With(kComplete, "1018=]CMN_STR_15||5", items));
    const ToolRun run = Langcheck(Quote(dir.Path() / "0409.DAT"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("combo box 1018 (automatic cut pattern) gets 5005 items, for 5 values: nobody can choose "
                              "from a list that long (more than 64), and the page holds every item"),
              std::string::npos)
        << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("combo box 1018: 4995 more items repeat an item data"), std::string::npos)
        << run.output.substr(0, 4000);
    EXPECT_LT(run.output.size(), 8000u) << "one line per repeat would be thousands";
    // The page's own lists are not warned about.
    const ToolRun complete = Langcheck(Quote(dir.Path() / "0409.DAT") + " --quiet");
    EXPECT_EQ(complete.output.find("combo box 1014 (error count) gets"), std::string::npos) << complete.output;
}

// A file of a million NUL bytes among its text is named in one pass: the
// first places with their lines and the count of the rest, not a search
// from the start of the file for every NUL.
TEST(Langcheck, ManyNulBytesAreCountedInOnePass) {
    std::string bytes = "[CMN_STR]\r\n";
    for (int i = 0; i < 500000; ++i) bytes += std::string("\0\0a ", 4);
    TempLangDir dir;
    dir.WriteBytes("0409.DAT", bytes);
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = Langcheck("--quiet " + Quote(dir.Path() / "0409.DAT"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the file holds a NUL byte at lines 2, 2, 2, 2, 2 and 999995 more"), std::string::npos)
        << run.output;
    EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
