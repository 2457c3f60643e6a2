// The utility's own texts: English built in, a language file's section taken
// over it text by text, and what is not taken (and why), as the loader and
// langcheck both see it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/session/UtilityTexts.h"
#include "platform/TextConversion.h"
#include "tests/support/TempFolder.h"

namespace larkspur {
namespace {

std::vector<UtilityTextEntry> Entries(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::vector<UtilityTextEntry> entries;
    for (const auto& [key, value] : pairs)
        entries.push_back({platform::Utf8ToUtf16(key), platform::Utf8ToUtf16(value)});
    return entries;
}

// Every key once; every placeholder a text uses is one Format can fill.
TEST(UtilityTexts, TheTableIsSound) {
    std::set<std::string_view> keys;
    for (const UtilityTextInfo& info : kUtilityTexts) {
        EXPECT_TRUE(keys.insert(info.key).second) << info.key << " twice";
        EXPECT_FALSE(info.english.empty()) << info.key;
        for (char c : info.key) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << info.key;
    }
    UtilityTexts english;
    EXPECT_EQ(english.Get(UiText::kTitle), "Buzzer settings");
    EXPECT_EQ(english.Translated(), 0u);
}

TEST(UtilityTexts, PlaceholdersAndFormat) {
    EXPECT_EQ(PlaceholdersOf("none"), 0u);
    EXPECT_EQ(PlaceholdersOf("{1} and {3}, {1} again"), 0b101u);
    EXPECT_EQ(PlaceholdersOf("{0} {10} {x} {"), 0u) << "only {1} to {9}";
    UtilityTexts english;
    EXPECT_EQ(english.Format(UiText::kSetFailed, {"the printer refused the settings"}),
              "Set failed: the printer refused the settings. Nothing was stored.");
    EXPECT_EQ(english.Format(UiText::kExportAnswered, {"7", "/tmp/a.json"}),
              "The page did not export every setting (result 7); /tmp/a.json was saved.");
    // A value is put in as it is, even when it looks like a placeholder.
    EXPECT_EQ(english.Format(UiText::kChose, {"{2}"}), "Chose \"{2}\".");
    // A placeholder without a value stays.
    EXPECT_EQ(english.Format(UiText::kChose), "Chose \"{1}\".");
}

// Each entry is taken or refused on its own; English fills every gap.
TEST(UtilityTexts, ASectionIsTakenTextByText) {
    std::vector<UtilityTextFinding> findings;
    UtilityTexts texts = UtilityTexts::FromEntries(Entries({
                                                       {"TITLE", "Summereinstellungen"},
                                                       {"VOLUME", "Lautstärke"},
                                                       {"TITLE", "zweimal"},
                                                       {"CHOSE", "Gewählt."},
                                                       {"SET_FAILED", "Fehler: {1}.\\nNichts gespeichert."},
                                                       {"PRESSED", ""},
                                                   }),
                                                   &findings);
    EXPECT_EQ(texts.Get(UiText::kTitle), "Summereinstellungen");
    EXPECT_EQ(texts.Get(UiText::kSetFailed), "Fehler: {1}.\nNichts gespeichert.");
    EXPECT_EQ(texts.Get(UiText::kChose), "Chose \"{1}\".") << "a translation that drops {1} is not taken";
    EXPECT_EQ(texts.Get(UiText::kPressed), "Pressed \"{1}\".");
    EXPECT_EQ(texts.Translated(), 2u);
    ASSERT_GE(findings.size(), 4u);
    using Kind = UtilityTextFinding::Kind;
    EXPECT_EQ(findings[0].kind, Kind::kUnknownKey);
    EXPECT_EQ(findings[0].key, "VOLUME");
    EXPECT_EQ(findings[1].kind, Kind::kDuplicate);
    EXPECT_EQ(findings[2].kind, Kind::kPlaceholders);
    EXPECT_NE(findings[2].detail.find("uses the placeholders none but must use {1}"), std::string::npos)
        << findings[2].detail;
    EXPECT_EQ(findings[3].kind, Kind::kEmpty);
    size_t missing = 0;
    for (const UtilityTextFinding& f : findings) missing += f.kind == Kind::kMissing;
    EXPECT_EQ(missing, std::size(kUtilityTexts) - 4) << "every key not given at all";
    EXPECT_EQ(CheckUtilityTexts(Entries({{"TITLE", "x"}, {"VOLUME", "y"}})).front().kind, Kind::kUnknownKey);
}

// From a language folder: the file's section; English without the file or
// without the section.
TEST(UtilityTexts, LoadFromALanguageFolder) {
    testsupport::TempFolder dir("utility-texts");
    // UTF-16LE with a byte-order mark, as the shipped files are.
    std::u16string text =
        u"\uFEFF[QUORL_APP_MSG]\r\nMSG_5=x\r\n[LARKSPUR_UTILITY]\r\nTITLE=ブザー設定\r\nMENU_QUIT=終了\r\n";
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    dir.Write("0411.DAT", bytes);
    dir.Write("0407.DAT", "[QUORL_APP_MSG]\nMSG_5=x\n");
    UtilityTexts japanese = UtilityTexts::Load(dir.Path16(), 0x0411);
    EXPECT_EQ(japanese.Get(UiText::kTitle), "ブザー設定");
    EXPECT_EQ(japanese.Get(UiText::kMenuQuit), "終了");
    EXPECT_EQ(japanese.Get(UiText::kMenuTitle), "Menu");
    EXPECT_EQ(japanese.Translated(), 2u);
    EXPECT_EQ(UtilityTexts::Load(dir.Path16(), 0x0407).Translated(), 0u);
    EXPECT_EQ(UtilityTexts::Load(dir.Path16(), 0x0410).Get(UiText::kTitle), "Buzzer settings");
    bool present = true;
    EXPECT_TRUE(UtilityTexts::ReadSection(dir.Path16() + u"/0407.DAT", &present).empty());
    EXPECT_FALSE(present);
}

}  // namespace
}  // namespace larkspur
