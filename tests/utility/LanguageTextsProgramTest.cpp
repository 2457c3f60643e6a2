// The utility's own section of the language files, through the programs that
// read it: langcheck explains what the utility will take from a file, and the
// shipped files hold every utility text in every language.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "tests/utility/ProcessRunner.h"

namespace {

const std::string kLangDir = LARKSPUR_LANG_DIR;

// UTF-16LE bytes of UTF-8 text (the shipped files' encoding, without a mark).
std::string Utf16le(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// The shipped English file without the utility's section (which it ends
// with), as UTF-16LE bytes with their byte-order mark.
std::string EnglishPageTexts() {
    const std::string bytes = ReadFileText(kLangDir + "/0409.DAT");
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    const size_t section = text.find(u"[LARKSPUR_UTILITY]");
    if (section != std::u16string::npos) text.resize(text.rfind(u"\r\n\r\n", section) + 2);
    return Utf16le(text);
}

// The shipped English file with `section` in place of the utility's.
std::string EnglishWith(const std::u16string& section) { return EnglishPageTexts() + Utf16le(u"\r\n" + section); }

// A file whose page texts are complete: the utility's section decides alone.
TEST(LangcheckUtilitySection, ExplainsWhatTheUtilityTakes) {
    TempFolder dir;
    const std::string file = dir.File("0407.DAT");
    WriteFileText(file, EnglishWith(u"[LARKSPUR_UTILITY]\r\nTITLE=Summereinstellungen\r\nCHOSE=Gewählt.\r\n"
                                    u"VOLUME=laut\r\nMENU_QUIT=Beenden\r\nMENU_QUIT=Ende\r\n"));
    ProcessResult r = RunProcess(LANGCHECK_PROGRAM, {file}, "");
    EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("PROBLEM: [LARKSPUR_UTILITY] CHOSE uses the placeholders none but must use {1}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("warning: [LARKSPUR_UTILITY] the utility has no text VOLUME"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: [LARKSPUR_UTILITY] MENU_QUIT is given more than once"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: [LARKSPUR_UTILITY] KEY_HINTS is missing; the utility shows the English text"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[LARKSPUR_UTILITY]: 3 of " + std::to_string(std::size(larkspur::kUtilityTexts))),
              std::string::npos)
        << r.out;

    // Without the section the file is fine: the utility speaks English.
    const std::string plain = dir.File("0410.DAT");
    WriteFileText(plain, EnglishPageTexts());
    ProcessResult english = RunProcess(LANGCHECK_PROGRAM, {plain}, "");
    EXPECT_EQ(english.exitStatus, 0) << english.out << english.err;
    EXPECT_NE(english.out.find("[LARKSPUR_UTILITY]: none; the utility shows its own texts in English"),
              std::string::npos)
        << english.out;
}

}  // namespace

namespace {

// The checked file is named as a person types it, with "/" (the plug-in's own
// path to it uses "\", which the platform reads as "/").
TEST(LangcheckUtilitySection, NamesTheFileWithSlashes) {
    for (const std::string& dir : {kLangDir, kLangDir + "/"}) {
        ProcessResult r = RunProcess(LANGCHECK_PROGRAM, {dir, "0409"}, "");
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_EQ(r.OutLines().empty() ? "" : r.OutLines().front(), "langcheck: " + kLangDir + "/0409.DAT") << r.out;
        for (const std::string& line : r.OutLines())
            if (line.find(".DAT") != std::string::npos) {
                EXPECT_EQ(line.find('\\'), std::string::npos) << line;
            }
    }
    ProcessResult missing = RunProcess(LANGCHECK_PROGRAM, {kLangDir, "0410"}, "");
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_NE(missing.err.find("no such file: " + kLangDir + "/0410.DAT"), std::string::npos) << missing.err;
}

}  // namespace

namespace {

// Every shipped language translates every text of the utility, as langcheck
// reports it; the English file's section says exactly what is built in, so a
// localiser who starts from it starts from the texts the utility shows.
TEST(ShippedUtilityTexts, EveryLanguageHasEveryText) {
    const std::u16string dir = platform::Utf8ToUtf16(kLangDir);
    const std::string all = std::to_string(std::size(larkspur::kUtilityTexts));
    for (uint32_t id : {0x0407u, 0x0409u, 0x0411u}) {
        larkspur::UtilityTexts texts = larkspur::UtilityTexts::Load(dir, id);
        EXPECT_EQ(texts.Translated(), std::size(larkspur::kUtilityTexts)) << std::hex << id;
        char name[8];
        std::snprintf(name, sizeof name, "%04X", id);
        ProcessResult r = RunProcess(LANGCHECK_PROGRAM, {kLangDir, name}, "");
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[LARKSPUR_UTILITY]: " + all + " of " + all + " utility texts"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("(0 problems, 0 warnings)"), std::string::npos) << r.out;
    }
    const larkspur::UtilityTexts english = larkspur::UtilityTexts::Load(dir, 0x0409);
    for (const larkspur::UtilityTextInfo& info : larkspur::kUtilityTexts)
        EXPECT_EQ(english.Get(info.id), info.english) << info.key;
    const larkspur::UtilityTexts japanese = larkspur::UtilityTexts::Load(dir, 0x0411);
    EXPECT_EQ(japanese.Get(larkspur::UiText::kTitle), "ブザー設定");
    const larkspur::UtilityTexts german = larkspur::UtilityTexts::Load(dir, 0x0407);
    EXPECT_EQ(german.Get(larkspur::UiText::kMenuQuit), "Beenden");
    // A language without a file: English, built in.
    EXPECT_EQ(larkspur::UtilityTexts::Load(dir, 0x0410).Get(larkspur::UiText::kMenuQuit), "Quit");
    EXPECT_EQ(larkspur::UtilityTexts::Load(u"/nonexistent", 0x0411).Get(larkspur::UiText::kTitle), "Buzzer settings");
}

// A language folder whose name is not UTF-8 holds the shipped files: the
// plug-in cannot open them (it takes names as UTF-16 text), and both
// programs name the folder and that reason instead of "no such file" or a
// reason that was never given.
TEST(LanguageFolder, ANameThatIsNotUtf8IsNamedWithTheReason) {
    TempFolder dir;
    const std::string folder = dir.File("lang-\xff\xfe");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFileText(folder + "/0409.DAT", ReadFileText(kLangDir + "/0409.DAT"));
    ASSERT_TRUE(FileExists(folder + "/0409.DAT"));
    const std::string shown = dir.File("lang-\\xff\\xfe");

    ProcessResult check = RunProcess(LANGCHECK_PROGRAM, {folder, "0409"}, "");
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(check.err.find("no such file"), std::string::npos) << check.err;
    EXPECT_NE(check.err.find("the name of " + shown + " is not UTF-8 text"), std::string::npos) << check.err;

    ProcessResult utility = RunProcess(
        LARKSPUR_PROGRAM, {"--script", "--clock", "virtual", "--lang-dir", folder, "--data", dir.File("b.dat")}, "");
    EXPECT_EQ(utility.exitStatus, 1);
    EXPECT_EQ(utility.err.find("its message said why"), std::string::npos) << utility.err;
    EXPECT_NE(utility.err.find("the name of the language folder " + shown + " is not UTF-8 text"), std::string::npos)
        << utility.err;
}

// A language named by its tag shows the page as its identifier does: the
// same window texts, in that language.
TEST(LanguageTag, ChoosesTheLanguageAsItsIdentifierDoes) {
    TempFolder dir;
    auto pageIn = [&](const std::string& language) {
        ProcessResult run = RunProcess(
            LARKSPUR_PROGRAM,
            {"--script", "--clock", "virtual", "--lang", language, "--data", dir.File(language + ".dat")}, "tree\n");
        EXPECT_EQ(run.exitStatus, 0) << language << ": " << run.err;
        return run.out;
    };
    const std::string german = pageIn("0407");
    EXPECT_NE(german.find("\"Summer deaktivieren\""), std::string::npos) << german;
    EXPECT_EQ(pageIn("de-DE"), german);
    EXPECT_EQ(pageIn("de"), german);
    const std::string japanese = pageIn("0411");
    EXPECT_NE(japanese, german);
    EXPECT_EQ(pageIn("ja"), japanese);
    EXPECT_EQ(pageIn("en"), pageIn("0409"));
}

}  // namespace
