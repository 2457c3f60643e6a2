// The scripted mode's output as a program that reads it sees it: one record
// a line whatever the script or a document holds, warnings that say what the
// page really took from a document, and script lines read within a bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utility/ProcessRunner.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;

ProcessResult RunScript(const std::string& dataFile, const std::string& script) {
    return RunProcess(LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", kLangDir, "--data", dataFile},
                      script);
}

std::string Describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exitStatus) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// Every line starts as a record of the scripted mode does, and holds no
// control character a reader or a terminal would act on.
void ExpectOneRecordALine(const ProcessResult& r) {
    static const char* const kStarts[] = {
        "warning: ", "error: ",  "import ",   "export ",   "read-printer-settings: ", "call ", "window: ",
        "tree: ",    "record: ", "message: ", "progress: "};
    for (const std::string& line : r.OutLines()) {
        bool known = false;
        for (const char* start : kStarts) known = known || line.rfind(start, 0) == 0;
        EXPECT_TRUE(known) << "not a record: " << line << "\n" << Describe(r);
        for (unsigned char c : line) EXPECT_FALSE(c < 0x20 || c == 0x7F) << "a control byte in: " << line;
    }
}

size_t CountStarting(const ProcessResult& r, const std::string& start) {
    size_t n = 0;
    for (const std::string& line : r.OutLines()) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

std::string LineStarting(const ProcessResult& r, const std::string& start) {
    for (const std::string& line : r.OutLines())
        if (line.rfind(start, 0) == 0) return line;
    return "(none)";
}

// A document whose values hold a zero byte, a line break with a forged
// result line and a terminal's escape sequence, and a value longer than any
// name: the warnings say what the page took, quoted on one line each; the
// page shows what the warnings say.
TEST(ScriptOutput, ImportWarningsSayWhatThePageTook) {
    TempFolder dir;
    const std::string doc = dir.File("doc.json");
    WriteFileText(doc,
                  R"({"Setting":{"Buzzer":{)"
                  R"("Select":"Valid\u0000garbage",)"
                  R"("ErrorCount":"OnlyOnce\nimport /tmp/forged.json: 1\u001b[2J",)"
                  R"("AutoCutPattern":")" +
                      std::string(300, 'x') +
                      R"(",)"
                      R"("AutoCutCount":"OnlyOnce","PulseCommand1Pattern":"PatternA","PulseCommand1Count":"OnlyOnce",)"
                      R"("PulseCommand2Pattern":"PatternB","PulseCommand2Count":"OnlyOnce"}}})");
    ProcessResult r = RunScript(dir.File("b.dat"), "import " + doc + "\nread-printer-settings\ncall 49 0\ntree\n");
    ExpectOneRecordALine(r);
    EXPECT_EQ(CountStarting(r, "import "), 1u) << "no forged result line\n" << Describe(r);
    EXPECT_EQ(LineStarting(r, "import "), "import " + doc + ": 1") << Describe(r);
    const std::string prefix = "warning: import " + doc + ": Setting/Buzzer/";
    EXPECT_EQ(LineStarting(r, prefix + "Select:"),
              prefix + R"(Select: "Valid\u0000garbage" holds a zero byte; the page reads the text before it and )"
                       R"(takes "Valid")")
        << Describe(r);
    EXPECT_EQ(LineStarting(r, prefix + "ErrorCount:"),
              prefix + R"(ErrorCount: "OnlyOnce\nimport /tmp/forged.json: 1\u001b[2J" is not one of its values )"
                       R"((NotSound, OnlyOnce, ContinueSounds); the page takes "NotSound" instead)")
        << Describe(r);
    EXPECT_EQ(LineStarting(r, prefix + "AutoCutPattern:"),
              prefix +
                  "AutoCutPattern: a value of 300 bytes, which the page did not read; the page takes no value "
                  "of the list (code 0) instead")
        << Describe(r);
    // What the warning says the page took is what the page shows.
    EXPECT_NE(r.out.find("1002 Button \"Optional Buzzer\" shown enabled checked"), std::string::npos) << Describe(r);
}

// A script line with a zero byte, a line break's cousins and an escape
// sequence: the error line quotes all of it, escaped, on one line.
TEST(ScriptOutput, ABadLineIsQuotedWhole) {
    TempFolder dir;
    static const char kScript[] = "frob\0zap\x1b[2J\r\x85tail\nrecord\n";
    ProcessResult r = RunScript(dir.File("b.dat"), std::string(kScript, sizeof kScript - 1));
    ExpectOneRecordALine(r);
    EXPECT_EQ(LineStarting(r, "error: "),
              R"(error: unknown command 'frob\u0000zap\u001b[2J' (help lists the commands))")
        << Describe(r);
    EXPECT_EQ(CountStarting(r, "record: "), 1u) << Describe(r);
}

// A line longer than the bound is skipped with an error that says so, and
// its bytes are not echoed; the lines after it run. A last line without a
// line feed still runs.
TEST(ScriptOutput, ScriptLinesAreBounded) {
    TempFolder dir;
    const std::string script =
        "record\n" + std::string(200000, 'x') + "\nrecord\n" + std::string(9000, 'y') + "\nrecord";
    ProcessResult r = RunScript(dir.File("b.dat"), script);
    ExpectOneRecordALine(r);
    EXPECT_EQ(LineStarting(r, "error: "), "error: line 2 is longer than 8192 bytes; it is skipped") << Describe(r);
    EXPECT_EQ(CountStarting(r, "error: line 4 is longer than 8192 bytes"), 1u) << Describe(r);
    EXPECT_EQ(CountStarting(r, "record: "), 3u) << Describe(r);
    EXPECT_LT(r.out.size(), 4096u) << "the long lines are not echoed";
}

}  // namespace
