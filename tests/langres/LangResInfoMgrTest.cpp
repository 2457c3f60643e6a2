// The holder of a page name's texts: the entry grammar of each kind, common
// references, the id-indexed and appended lists, choosing the language file
// and loading a page name from it, and the message lookups.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "langres/CLangResInfoMgr.h"
#include "langres/LangFile.h"
#include "langres/LangMessages.h"
#include "langres/LangResult.h"
#include "platform/platform.h"
#include "tests/langres/AllocationWatch.h"
#include "tests/langres/LangTestSupport.h"

namespace {

// Feeds entries to the parser without a file. The size leaves out the final NUL, as ReadSection
// does, so the parser sees what it would get from LoadSection. The holder is not emptied first: a
// second call adds to what the first one loaded, and several tests below depend on that.
void Parse(CLangResInfoMgr& holder, LangSectionKind kind, std::initializer_list<std::u16string_view> entries,
           ILangLoadObserver* observer = nullptr) {
    const std::u16string text = SectionText(entries);
    holder.ParseSection(kind, text.data(), text.size() - 1, u"TEST", observer);
}

// What one entry became, whatever its kind.
struct Loaded {
    // The defaults equal what a record holds for a number that was not given, so -1 in the table
    // means "absent or invalid" for a record, too.
    bool accepted = false;
    std::u16string name;
    int32_t id = -1;
    std::u16string text;
    int32_t extra = -1;
    int32_t itemData = -1;
};

// Parses the entry into a new holder and copies the first record out before the holder goes away.
// Being alone, the entry can't be affected by an earlier one, and a reference in it would find no
// common text.
Loaded ParseOne(LangSectionKind kind, std::u16string_view entry) {
    CLangResInfoMgr holder;
    Parse(holder, kind, {entry});
    Loaded result;
    // All kinds share the fields of the base, so one pointer serves for the copy at the end. Item
    // data exists only in combo records and is therefore taken in that case.
    const CLangInfoBase* record = nullptr;
    switch (kind) {
        case LangSectionKind::Captions:
            if (!holder.captions.empty()) record = holder.captions.front().get();
            break;
        case LangSectionKind::ComboItems:
            if (!holder.comboItems.empty()) {
                record = holder.comboItems.front().get();
                result.itemData = holder.comboItems.front()->itemData;
            }
            break;
        case LangSectionKind::ListCtrlItems:
            if (!holder.listCtrlItems.empty()) record = holder.listCtrlItems.front().get();
            break;
        // The four remaining kinds are indexed by id.
        default: {
            const CStringResInfoList* list = kind == LangSectionKind::CommonStrings    ? &holder.commonStrings
                                             : kind == LangSectionKind::CommonMessages ? &holder.commonMessages
                                             : kind == LangSectionKind::PageStrings    ? &holder.pageStrings
                                                                                       : &holder.pageMessages;
            // The id is what the test wants to learn, so the record is taken as the first element
            // and not looked up with At.
            if (!list->Empty()) record = list->begin()->second.get();
        }
    }
    // No record means that the parser dropped the entry. The result then keeps its defaults and
    // accepted stays false.
    if (record != nullptr) {
        result.accepted = true;
        result.name = record->name;
        result.id = record->id;
        result.text = record->text;
        result.extra = record->extra;
    }
    return result;
}

// Short names that keep the rows of the tables below readable.
constexpr LangSectionKind kStr = LangSectionKind::PageStrings;
constexpr LangSectionKind kMsg = LangSectionKind::PageMessages;
constexpr LangSectionKind kCap = LangSectionKind::Captions;
constexpr LangSectionKind kCmb = LangSectionKind::ComboItems;

// The id is the last "_" part of the key, in decimal or hex: A_B_0x3E9 gives 1001. What counts as
// enough parts depends on the kind. Strings and messages take exactly one; captions take a text
// and perhaps an extra number; combo items need a text and item data and may add an extra number.
// Further parts are ignored. A bad id drops the entry, but a bad number only becomes -1.
TEST(EntryGrammar, KeysPartsNumbersAndRewrites) {
    // For a rejected entry only the flag counts, and the other columns are fillers. The row
    // "IDC_1014=||1" is accepted with an empty text: the value as a whole is not empty, and there
    // are two parts.
    static const struct {
        LangSectionKind kind;
        const char16_t* entry;
        bool accepted;
        int32_t id;
        const char16_t* text;
        int32_t extra;
        int32_t itemData;
    } cases[] = {
        // Keys and ids.
        {kCap, u"IDC_1004=When error occur:", true, 1004, u"When error occur:", -1, -1},
        {kCap, u"CAP_1004=x", true, 1004, u"x", -1, -1},
        {kCap, u"1004=x", true, 1004, u"x", -1, -1},
        {kCap, u"A_B_0x3E9=Set", true, 1001, u"Set", -1, -1},
        {kMsg, u"MSG_0x10=sixteen", true, 16, u"sixteen", -1, -1},
        {kCap, u"IDC_1004 =x", false, -1, u"", -1, -1},
        {kCap, u"X_=text", false, -1, u"", -1, -1},
        {kCap, u"IDC_-5=text", false, -1, u"", -1, -1},
        {kStr, u"12=twelve", true, 12, u"twelve", -1, -1},
        {kStr, u"MSG_99999999999=big", true, INT32_MAX, u"big", -1, -1},
        // "=", empty key and value.
        {kStr, u"no equals", false, -1, u"", -1, -1},
        {kStr, u"=x", false, -1, u"", -1, -1},
        {kStr, u"7=", false, -1, u"", -1, -1},
        {kStr, u"7=a=b", true, 7, u"a=b", -1, -1},
        // Parts.
        {kStr, u"7=Value||", false, -1, u"", -1, -1},
        {kMsg, u"7=a||b", false, -1, u"", -1, -1},
        {kCap, u"7=Value||", true, 7, u"Value", -1, -1},
        {kCap, u"7=Value||12", true, 7, u"Value", 12, -1},
        {kCap, u"7=Value||12||99", true, 7, u"Value", 12, -1},
        {kCap, u"7=a|b", true, 7, u"a|b", -1, -1},
        {kCap, u"7=a|||5", true, 7, u"a", -1, -1},  // the part after "||" is "|5"
        {kCmb, u"IDC_1014=Once", false, -1, u"", -1, -1},
        {kCmb, u"IDC_1014=Once||1", true, 1014, u"Once", -1, 1},
        {kCmb, u"IDC_1014=Once||x", true, 1014, u"Once", -1, -1},
        {kCmb, u"IDC_1014=Continuously||0xFFFF", true, 1014, u"Continuously", -1, 0xFFFF},
        {kCmb, u"IDC_1014=Once||1||3", true, 1014, u"Once", 3, 1},
        {kCmb, u"IDC_1014=Once||1||3||4", true, 1014, u"Once", 3, 1},
        {kCmb, u"IDC_1014=||1", true, 1014, u"", -1, 1},
        // Text rewrites; nothing is trimmed.
        {kMsg, u"5=Line one\\nLine two", true, 5, u"Line one\r\nLine two", -1, -1},
        {kMsg, u"5=a\\\\n", true, 5, u"a\\\r\n", -1, -1},
        {kMsg, u"5=Tab\\there", true, 5, u"Tab\there", -1, -1},
        {kMsg, u"5= spaced ", true, 5, u" spaced ", -1, -1},
        {kCap, u"5=\\n||0x\\n", true, 5, u"\r\n", -1, -1},
        // A "]" text that is not a reference stays.
        {kMsg, u"1=]Hello", true, 1, u"]Hello", -1, -1},
        {kMsg, u"1=]", true, 1, u"]", -1, -1},
    };
    for (const auto& c : cases) {
        const Loaded loaded = ParseOne(c.kind, c.entry);
        // An assertion, because comparing the fields of a record that was wrongly dropped or kept
        // would only add noise.
        ASSERT_EQ(loaded.accepted, c.accepted) << U8(c.entry);
        if (!c.accepted) continue;
        EXPECT_EQ(loaded.id, c.id) << U8(c.entry);
        EXPECT_EQ(loaded.text, c.text) << U8(c.entry);
        EXPECT_EQ(loaded.extra, c.extra) << U8(c.entry);
        if (c.kind == kCmb) {
            EXPECT_EQ(loaded.itemData, c.itemData) << U8(c.entry);
        }
        const std::u16string entry(c.entry);
        // The name keeps the whole key, with its prefix and the number as written, and not just
        // the part that became the id.
        EXPECT_EQ(loaded.name, entry.substr(0, entry.find(u'='))) << U8(c.entry);
    }
}

// The parts are a text, three parameters and an optional extra number. L_1 has one number too few
// and is dropped. In L_4 the fourth number becomes the extra and the fifth is ignored.
TEST(EntryGrammar, ListControlItemsNeedATextAndThreeNumbers) {
    CLangResInfoMgr holder;
    Parse(holder, LangSectionKind::ListCtrlItems,
          {u"L_1=only two||1||2", u"L_2=three||1||0x2||3", u"L_3=four||1||2||x||9", u"L_4=more||1||2||3||4||5"});
    ASSERT_EQ(holder.listCtrlItems.size(), 3u);
    // Index 0 is L_2, since the dropped entry leaves no empty place in the list.
    const auto& three = *holder.listCtrlItems[0];
    EXPECT_EQ(three.id, 2);
    EXPECT_EQ(three.text, u"three");
    EXPECT_EQ(three.param1, 1);
    EXPECT_EQ(three.param2, 2);
    EXPECT_EQ(three.param3, 3);
    EXPECT_EQ(three.extra, -1);
    const auto& four = *holder.listCtrlItems[1];
    // The "x" is no number, so this parameter is -1, while the record and the extra number behind
    // it are kept.
    EXPECT_EQ(four.param3, -1);
    EXPECT_EQ(four.extra, 9);
    EXPECT_EQ(holder.listCtrlItems[2]->extra, 4);
}

// What the observer hears is what langcheck tells a localiser.
TEST(EntryGrammar, SkippedEntriesAreReportedWithTheirReason) {
    // Writes down the calls in the order in which they come. The entries are copied, because a
    // view is only lent for the call.
    struct Recorder : ILangLoadObserver {
        void OnEntrySkipped(LangSectionKind, std::u16string_view, std::u16string_view entry,
                            LangEntryProblem problem) override {
            skipped.emplace_back(std::u16string(entry), problem);
        }
        void OnInvalidNumber(LangSectionKind, std::u16string_view, std::u16string_view entry, int part) override {
            invalid.emplace_back(std::u16string(entry), part);
        }
        std::vector<std::pair<std::u16string, LangEntryProblem>> skipped;
        std::vector<std::pair<std::u16string, int>> invalid;
    } recorder;
    CLangResInfoMgr holder;
    // One entry for each reason, in the order of the expected list. Two are loaded:
    // "IDC_1=t||y||3" with invalid item data, and the last one.
    Parse(holder, kCmb, {u"no equals", u"=x", u"IDC_1=", u"IDC_1=t", u"IDC_x=t||1", u"IDC_1=t||y||3", u"IDC_2=fine||1"},
          &recorder);
    const std::vector<std::pair<std::u16string, LangEntryProblem>> expected = {
        {u"no equals", LangEntryProblem::NoEquals}, {u"=x", LangEntryProblem::EmptyKey},
        {u"IDC_1=", LangEntryProblem::EmptyValue},  {u"IDC_1=t", LangEntryProblem::TooFewParts},
        {u"IDC_x=t||1", LangEntryProblem::BadId},
    };
    EXPECT_EQ(recorder.skipped, expected);
    // Parts are counted with the text as 1, so the "y" is part 2. An invalid number is reported
    // but does not skip the entry, which is why two items are in the list.
    EXPECT_EQ(recorder.invalid, (std::vector<std::pair<std::u16string, int>>{{u"IDC_1=t||y||3", 2}}));
    EXPECT_EQ(holder.comboItems.size(), 2u);

    // The fifth reason but one, too many parts, can't occur for combo items, so it needs a list of
    // strings.
    Recorder strings;
    CLangResInfoMgr other;
    Parse(other, kStr, {u"1=a||b"}, &strings);
    ASSERT_EQ(strings.skipped.size(), 1u);
    EXPECT_EQ(strings.skipped[0].second, LangEntryProblem::TooManyParts);
}

// The mend of the section walk, through the parser: an entry longer than
// 2048 characters is one entry, and the entries after it still load.
TEST(EntryGrammar, LongEntriesDoNotSpillIntoFurtherEntries) {
    for (size_t length : {2049u, 3000u}) {
        CLangResInfoMgr holder;
        // The long entry's tail is itself shaped like an entry that would
        // replace message 5 if it were parsed a second time.
        std::u16string longEntry = u"4=" + std::u16string(length - 2, u'x');
        const std::u16string tail = u"5=wrong";
        // The tail overwrites the last characters and adds none, so the entry keeps the length
        // under test.
        longEntry.replace(longEntry.size() - tail.size(), tail.size(), tail);
        ASSERT_EQ(longEntry.size(), length);
        Parse(holder, kMsg, {longEntry, u"5=x"});
        EXPECT_EQ(holder.pageMessages.Count(), 2u) << length;
        ASSERT_NE(holder.pageMessages.At(4), nullptr);
        // The text is the entry without "4=", so nothing of it was cut off.
        EXPECT_EQ(holder.pageMessages.At(4)->text.size(), length - 2);
        ASSERT_NE(holder.pageMessages.At(5), nullptr) << length;
        EXPECT_EQ(holder.pageMessages.At(5)->text, u"x");
    }
}

class CommonRefTest : public ::testing::Test {
protected:
    // Common texts must be in the holder before a reference to them is resolved, so they are
    // parsed ahead of every test. The two kinds have different ids, which shows that a reference
    // looks only in the list it names: there is a string 5 but no message 5.
    void SetUp() override {
        Parse(holder, LangSectionKind::CommonStrings, {u"5=Yes", u"7=Two\\nlines"});
        Parse(holder, LangSectionKind::CommonMessages, {u"2=Common message", u"3=]CMN_STR_5"});
    }

    CLangResInfoMgr holder;
};

// Each code goes with one effect on the text. A resolved reference is replaced by the common text,
// a missing one is emptied, and a malformed one or an ordinary text stays as it is. A reference
// must begin with "]", so a space before it makes it ordinary text. An id that is no number counts
// as missing, while a wrong number of "_" parts counts as malformed.
TEST_F(CommonRefTest, ReferencesNameCommonTextsByTheirId) {
    static const struct {
        const char16_t* text;
        const char16_t* result;
        int code;
    } cases[] = {
        {u"]CMN_STR_5", u"Yes", kRefResolved},
        {u"]CMN_STR_0x5", u"Yes", kRefResolved},
        {u"]CMN_STR_6", u"", kRefMissing},
        {u"]CMN_STR_x", u"", kRefMissing},
        {u"]CMN_STR_5_X", u"]CMN_STR_5_X", kRefMalformed},
        {u"]CMN_STR", u"]CMN_STR", kRefMalformed},
        {u"]CMN_MSG_2", u"Common message", kRefResolved},
        {u"]CMN_MSG_5", u"", kRefMissing},
        {u"]XCMN_STR_5", u"Yes", kRefResolved},  // "CMN_STR" anywhere in the rest
        {u"]Hello", u"]Hello", kRefNotReference},
        {u"]", u"]", kRefNotReference},
        {u"CMN_STR_5", u"CMN_STR_5", kRefNotReference},
        {u" ]CMN_STR_5", u" ]CMN_STR_5", kRefNotReference},
        {u"", u"", kRefNotReference},
    };
    for (const auto& c : cases) {
        // The call changes its argument, so each case works on a copy.
        std::u16string text = c.text;
        EXPECT_EQ(holder.ResolveCommonRef(text), c.code) << U8(c.text);
        EXPECT_EQ(text, c.result) << U8(c.text);
    }
}

TEST_F(CommonRefTest, PageSectionsResolveAndCommonSectionsDoNot) {
    // The same rules, applied while a page section is parsed: a missing target leaves an empty
    // message in the list, and the record is not dropped.
    Parse(holder, kMsg, {u"1=]CMN_STR_5", u"2=]CMN_STR_6", u"3=]CMN_STR_5_X", u"4=]CMN_STR_7", u"6=]CMN_MSG_2"});
    Parse(holder, kCap, {u"IDC_1001=]CMN_MSG_2"});
    Parse(holder, kCmb, {u"IDC_1014=]CMN_STR_5||1"});
    Parse(holder, kStr, {u"9=]CMN_STR_5"});
    EXPECT_EQ(holder.pageMessages.At(1)->text, u"Yes");
    EXPECT_EQ(holder.pageMessages.At(2)->text, u"");
    EXPECT_EQ(holder.pageMessages.At(3)->text, u"]CMN_STR_5_X");
    // The common text had its escapes rewritten when it was loaded.
    EXPECT_EQ(holder.pageMessages.At(4)->text, u"Two\r\nlines");
    EXPECT_EQ(holder.pageMessages.At(6)->text, u"Common message");
    EXPECT_EQ(holder.captions[0]->text, u"Common message");
    EXPECT_EQ(holder.comboItems[0]->text, u"Yes");
    EXPECT_EQ(holder.pageStrings.At(9)->text, u"Yes");
    // A reference inside CMN_MSG is left as written.
    EXPECT_EQ(holder.commonMessages.At(3)->text, u"]CMN_STR_5");
}

TEST(IdIndexedLists, LaterEntryOfAnIdReplacesTheEarlier) {
    CLangResInfoMgr holder;
    // Different keys with the same number are the same id. The whole record is replaced, so the
    // name changes to STR_3 along with the text.
    Parse(holder, kStr, {u"3=A", u"STR_3=B"});
    EXPECT_EQ(holder.pageStrings.Count(), 1u);
    EXPECT_EQ(holder.pageStrings.At(3)->text, u"B");
    EXPECT_EQ(holder.pageStrings.At(3)->name, u"STR_3");
    // A later section of the same kind replaces as well.
    Parse(holder, kStr, {u"3=C"});
    EXPECT_EQ(holder.pageStrings.At(3)->text, u"C");
    EXPECT_EQ(holder.pageStrings.Count(), 1u);
}

// A list grows to the largest id loaded; ids without a record read as null.
TEST(IdIndexedLists, GrowToTheLargestIdWithEmptySlotsBefore) {
    CLangResInfoMgr holder;
    Parse(holder, kStr, {u"10=x"});
    EXPECT_EQ(holder.pageStrings.LargestId(), 10);  // eleven elements
    // Ids without a record must read as null, and not as a record with an empty text.
    for (int32_t id = 0; id < 10; ++id) EXPECT_EQ(holder.pageStrings.At(id), nullptr) << id;

    // Two failures are kept apart: an id within 0 to the largest one that has no record is not
    // found, while one outside that range is a bad argument. With 10 as the largest, 9 is the
    // first and 11 the second. Neither touches the caller's text.
    static const struct {
        int32_t id;
        int result;
        const char16_t* text;
    } cases[] = {
        {10, kLangOk, u"x"},
        {0, kLangNotFound, u"caller"},
        {9, kLangNotFound, u"caller"},
        {11, kLangBadArgument, u"caller"},
        {-1, kLangBadArgument, u"caller"},
        {INT32_MAX, kLangBadArgument, u"caller"},
        {INT32_MIN, kLangBadArgument, u"caller"},
    };
    for (const auto& c : cases) {
        std::u16string text = u"caller";
        EXPECT_EQ(GetResString(c.id, text, &holder.pageStrings), c.result) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    std::u16string text = u"caller";
    EXPECT_EQ(GetResString(0, text, nullptr), kLangBadArgument);
    // An empty list has no valid id at all, so even 0 is a bad argument here, where the list above
    // answered "not found".
    EXPECT_EQ(GetResString(0, text, &holder.pageMessages), kLangBadArgument);  // an empty list
    EXPECT_EQ(text, u"caller");
}

// The id-indexed lists are sparse: an entry with the largest id costs one
// record, not a list of 2^31 slots. Every allocation is watched while the
// entry loads.
TEST(IdIndexedLists, LargestIdLoadsWithoutALargeAllocation) {
    // All three keys end up as INT32_MAX, the last two because a number that is too large stops
    // there.
    for (const char16_t* entry : {u"2147483647=x", u"MSG_99999999999=x", u"MSG_0xFFFFFFFF=x"}) {
        CLangResInfoMgr holder;
        // The watch begins after the holder is built and ends right after the parse, so it covers
        // little else. One pointer for each of 2^31 slots would need 16 GiB, against a limit of
        // 4096 bytes here.
        StartWatchingAllocations();
        Parse(holder, kMsg, {u"1=one", entry});
        EXPECT_LT(StopWatchingAllocations(), 4096u) << U8(entry);
        EXPECT_EQ(holder.pageMessages.LargestId(), INT32_MAX);
        EXPECT_EQ(holder.pageMessages.Count(), 2u);

        std::u16string text = u"caller";
        EXPECT_EQ(GetResString(INT32_MAX, text, &holder.pageMessages), kLangOk);
        EXPECT_EQ(text, u"x");
        text = u"caller";
        // With the largest id at INT32_MAX, 1000 lies within the range, so the answer is "not
        // found" and no longer "bad argument".
        EXPECT_EQ(GetResString(1000, text, &holder.pageMessages), kLangNotFound);
        EXPECT_EQ(text, u"caller");
        EXPECT_EQ(GetResString(1, text, &holder.pageMessages), kLangOk);
        EXPECT_EQ(text, u"one");
    }
}

TEST(AppendedLists, KeepEveryEntryInFileOrder) {
    CLangResInfoMgr holder;
    // Unlike strings and messages, captions with a repeated id are all kept. "bad" has no "=" and
    // is dropped without leaving a gap, so five entries give four records.
    Parse(holder, kCap, {u"IDC_1004=first", u"IDC_1005=other", u"CAP_1004=second", u"bad", u"IDC_1004=third"});
    ASSERT_EQ(holder.captions.size(), 4u);
    const std::vector<std::pair<int32_t, std::u16string>> expected = {
        {1004, u"first"}, {1005, u"other"}, {1004, u"second"}, {1004, u"third"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(holder.captions[i]->id, expected[i].first);
        EXPECT_EQ(holder.captions[i]->text, expected[i].second);
    }
}

// A holder over a directory of language files written at test time.
class LangFileSelectTest : public ::testing::Test {
protected:
    TempLangDir dir;
    CLangResInfoMgr holder;
};

TEST_F(LangFileSelectTest, ChoosesTheUsersFileThenTheFallbackThenNone) {
    dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=English\n");
    dir.WriteUtf16("0411.DAT", "[CMN_STR]\n1=日本語\n");
    // The user's language is tried first. The result tells which file was taken, and the holder
    // remembers the language and the directory for the load that follows.
    EXPECT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0411, 0x0409), kLangSelectedUser);
    EXPECT_EQ(holder.loaded, 1);
    EXPECT_EQ(holder.langId, 0x0411);
    EXPECT_EQ(holder.directory, dir.Dir16());

    // There is no 0407.DAT, so the fallback is chosen, and langId then names the fallback and not
    // the language asked for.
    EXPECT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0407, 0x0409), kLangSelectedFallback);
    EXPECT_EQ(holder.langId, 0x0409);
    ASSERT_EQ(holder.LoadLangRes(u"PAGE"), kLangOk);
    EXPECT_EQ(holder.commonStrings.At(1)->text, u"English");

    TempLangDir empty;
    EXPECT_EQ(holder.SelectLangFile(empty.Dir16(), 0x0407, 0x0409), kLangNotFound);
    EXPECT_EQ(holder.loaded, 0);
    // A failed selection keeps the former directory and language.
    EXPECT_EQ(holder.langId, 0x0409);
    EXPECT_EQ(holder.directory, dir.Dir16());
    // The loaded flag decides, not the directory or language that were kept. The English text from
    // before is gone too, because the failed selection emptied the holder.
    EXPECT_EQ(holder.LoadLangRes(u"PAGE"), kLangNotSelected);
    EXPECT_TRUE(holder.commonStrings.Empty());
}

// An empty directory names no file, even where the current directory holds
// the English one.
TEST_F(LangFileSelectTest, EmptyDirectoryChoosesNothing) {
    dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=English\n");
    // The current directory belongs to the whole process, so it has to be put back for the tests
    // that follow. The result is kept in a variable and checked only after that.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const int result = holder.SelectLangFile(u"", 0x0409, 0x0409);
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, kLangNotFound);
    EXPECT_EQ(holder.loaded, 0);
    // The value of a holder for which no selection has succeeded yet.
    EXPECT_EQ(holder.langId, -1);
    EXPECT_TRUE(holder.directory.empty());
}

// Every selection first empties the holder, so nothing of the earlier file
// remains.
TEST_F(LangFileSelectTest, SecondSelectionEmptiesTheHolder) {
    // One entry for each of the seven kinds. The page name "P" is put before "_CAP", "_CMB",
    // "_LSTCTRL", "_MSG" and "_STR", while the two common sections have fixed names.
    dir.WriteUtf16("0409.DAT",
                   "[CMN_STR]\n1=a\n[CMN_MSG]\n1=b\n[P_CAP]\n1=c\n[P_CMB]\n1=d||1\n[P_LSTCTRL]\n1=e||1||2||3\n"
                   "[P_MSG]\n1=f\n[P_STR]\n1=g\n");
    // This file has a single message with another id, so anything left over from the first file
    // would show.
    dir.WriteUtf16("0407.DAT", "[P_MSG]\n2=Deutsch\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.captions.size(), 1u);
    EXPECT_EQ(holder.comboItems.size(), 1u);
    EXPECT_EQ(holder.listCtrlItems.size(), 1u);
    EXPECT_EQ(holder.pageStrings.Count(), 1u);
    EXPECT_EQ(holder.commonStrings.Count(), 1u);
    EXPECT_EQ(holder.pageMessages.Count(), 1u);
    EXPECT_EQ(holder.commonMessages.Count(), 1u);

    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0407, 0x0409), kLangSelectedUser);
    // Checked before anything is loaded from the second file: the selection itself does the
    // emptying.
    EXPECT_TRUE(holder.captions.empty());
    EXPECT_TRUE(holder.comboItems.empty());
    EXPECT_TRUE(holder.listCtrlItems.empty());
    EXPECT_TRUE(holder.pageStrings.Empty());
    EXPECT_TRUE(holder.commonStrings.Empty());
    EXPECT_TRUE(holder.pageMessages.Empty());
    EXPECT_TRUE(holder.commonMessages.Empty());
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.pageMessages.At(1), nullptr);
    EXPECT_EQ(holder.pageMessages.At(2)->text, u"Deutsch");
}

TEST_F(LangFileSelectTest, LoadLangResRefusesBadCalls) {
    // Loading needs a successful selection first.
    EXPECT_EQ(holder.LoadLangRes(u"P"), kLangNotSelected);
    dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=a\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);
    // An empty page name is refused before any section is read, so not even the common strings are
    // loaded.
    EXPECT_EQ(holder.LoadLangRes(u""), kLangBadArgument);
    EXPECT_TRUE(holder.commonStrings.Empty());
    // LoadSection gets its path as an argument. An empty section name or path is a bad argument,
    // while a section that the file lacks is reported as not found.
    EXPECT_EQ(holder.LoadSection(LangSectionKind::CommonStrings, u"", u"/x"), kLangBadArgument);
    EXPECT_EQ(holder.LoadSection(LangSectionKind::CommonStrings, u"CMN_STR", u""), kLangBadArgument);
    EXPECT_EQ(holder.LoadSection(LangSectionKind::CommonStrings, u"NOPE", LangFilePath(dir.Dir16(), 0x0409)),
              kLangNotFound);
}

// A file with only common strings loads them and nothing else.
TEST_F(LangFileSelectTest, MissingSectionsLeaveTheirKindsEmpty) {
    dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=only\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);
    // A load succeeds even if six of the seven sections are absent. A caller learns that a text is
    // missing only when it looks for it.
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.commonStrings.At(1)->text, u"only");
    EXPECT_TRUE(holder.commonMessages.Empty());
    EXPECT_TRUE(holder.captions.empty());
    EXPECT_TRUE(holder.comboItems.empty());
    EXPECT_TRUE(holder.listCtrlItems.empty());
    EXPECT_TRUE(holder.pageMessages.Empty());
    EXPECT_TRUE(holder.pageStrings.Empty());
}

// The common sections load first, so a caption may name a common message
// whatever the order of the sections in the file; loading again appends the
// appended kinds a second time and replaces strings and messages.
TEST_F(LangFileSelectTest, CommonSectionsLoadFirstAndLoadingAgainAppends) {
    // Each common section stands behind a page section that refers to it. Parsed in file order,
    // all three references would come out empty.
    dir.WriteUtf16("0409.DAT",
                   "[P_CAP]\nIDC_1001=]CMN_MSG_2\n[P_MSG]\n1=]CMN_STR_5\n[CMN_MSG]\n2=From common\n"
                   "[P_CMB]\nIDC_1014=]CMN_STR_5||1\n[CMN_STR]\n5=Yes\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    ASSERT_EQ(holder.captions.size(), 1u);
    EXPECT_EQ(holder.captions[0]->text, u"From common");
    EXPECT_EQ(holder.pageMessages.At(1)->text, u"Yes");
    EXPECT_EQ(holder.comboItems[0]->text, u"Yes");

    // Only a selection empties the holder, and none comes between the two loads. A caller that
    // wants each caption once has to select again before it loads again.
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.captions.size(), 2u);
    EXPECT_EQ(holder.comboItems.size(), 2u);
    EXPECT_EQ(holder.pageMessages.Count(), 1u);
    EXPECT_EQ(holder.commonStrings.Count(), 1u);
}

// Non-ASCII texts survive the file and the reader (UTF-16LE with BOM, and
// UTF-8 as our reader also accepts).
TEST_F(LangFileSelectTest, NonAsciiTextsLoadFromUtf16AndUtf8Files) {
    dir.WriteUtf16("0411.DAT", "[P_MSG]\n1=設定の変更に失敗しました。\n");
    // The bytes EF BB BF are the UTF-8 mark.
    dir.WriteBytes("0407.DAT", "\xEF\xBB\xBF[P_MSG]\n1=Die Einstellungen wurden ge\xC3\xA4ndert.\n");
    // Both files use the same id in one holder. The selection in between removes the first text,
    // so the second can't be mistaken for it.
    for (auto [langId, text] :
         {std::pair{0x0411, u"設定の変更に失敗しました。"}, {0x0407, u"Die Einstellungen wurden geändert."}}) {
        ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), langId, 0x0409), kLangSelectedUser);
        ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
        ASSERT_NE(holder.pageMessages.At(1), nullptr);
        EXPECT_EQ(holder.pageMessages.At(1)->text, text);
    }
}

// Without memory for a section's buffer that section is left out, and the
// sections after it still load.
TEST_F(LangFileSelectTest, SectionWithoutMemoryIsLeftOutAndLoadingGoesOn) {
    std::string big = "[P_CAP]\n";
    // With their NULs, 400 captions take 13,092 characters, or 26,184 bytes. That is far above the
    // limit of 4096 set below, while a first buffer of 520 characters takes 1040 bytes and still
    // fits.
    for (int id = 1; id <= 400; ++id) big += "IDC_" + std::to_string(id) + "=A caption of some length\n";
    const auto file = dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=small\n" + big + "[P_MSG]\n1=after\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);

    // Room for the first buffers of 520 characters, not for the caption section.
    FailNothrowAllocationsAbove(4096);
    size_t size = 99;
    std::unique_ptr<char16_t[]> buffer;
    // The same shortage seen at three levels: ReadSection and LoadSection report it, and
    // LoadLangRes goes on to the next section and returns success.
    const int direct = ReadSection(u"P_CAP", U16(file.string()).c_str(), &size, &buffer);
    const int section = holder.LoadSection(LangSectionKind::Captions, u"P_CAP", U16(file.string()));
    const int load = holder.LoadLangRes(u"P");
    // Zero lifts the limit. This comes before the checks, so that they and the later load have all
    // the memory they need.
    FailNothrowAllocationsAbove(0);

    EXPECT_EQ(direct, kLangOutOfMemory);
    // Running out of memory on the second, larger buffer must also give up the first one, and not
    // hand back a cut section.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(section, kLangOutOfMemory);
    EXPECT_EQ(load, kLangOk);
    // The section is left out whole: the entries that did fit into the first buffer are not
    // loaded.
    EXPECT_TRUE(holder.captions.empty());
    ASSERT_NE(holder.commonStrings.At(1), nullptr);
    ASSERT_NE(holder.pageMessages.At(1), nullptr);
    EXPECT_EQ(holder.pageMessages.At(1)->text, u"after");

    // With memory the same file loads whole.
    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.captions.size(), 400u);
}

// A file too large for the memory left cannot be read at all: the profile
// reader answers every section as not found (it throws nothing), so each is
// left out and the load succeeds; with memory the same file loads whole.
TEST_F(LangFileSelectTest, AFileThatDoesNotFitInMemoryLoadsNothingAndThrowsNothing) {
    std::string big = "[P_CAP]\n";
    for (int id = 1; id <= 4000; ++id) big += "IDC_" + std::to_string(id) + "=A caption of some length\n";
    const auto file = dir.WriteUtf16("0409.DAT", "[CMN_STR]\n1=small\n" + big + "[P_MSG]\n1=after\n");
    ASSERT_EQ(holder.SelectLangFile(dir.Dir16(), 0x0409, 0x0409), kLangSelectedUser);

    // The file's bytes (about 250 KB) are more than any allocation may take.
    platform::FlushProfileCache();
    // Set after the cache is flushed, so that reading the file falls under the limit. Text still
    // held from an earlier read would let the load succeed without any large allocation.
    FailAllocationsAbove(64 * 1024);
    // Starts as a failure, so a load that throws can't look like a success.
    int load = kLangBadArgument;
    bool threw = false;
    // An exception is caught here and only noted, so that the limit is lifted before anything is
    // reported.
    try {
        load = holder.LoadLangRes(u"P");
    } catch (...) {
        threw = true;
    }
    FailAllocationsAbove(0);

    EXPECT_FALSE(threw);
    EXPECT_EQ(load, kLangOk);
    EXPECT_TRUE(holder.captions.empty());
    // The common string is missing too, although its section is tiny. This differs from the test
    // above: here the file could not be read, not just one section's buffer.
    EXPECT_EQ(holder.commonStrings.At(1), nullptr);
    EXPECT_EQ(holder.pageMessages.At(1), nullptr);

    ASSERT_EQ(holder.LoadLangRes(u"P"), kLangOk);
    EXPECT_EQ(holder.captions.size(), 4000u);
    ASSERT_NE(holder.pageMessages.At(1), nullptr);
    EXPECT_EQ(holder.pageMessages.At(1)->text, u"after");
}

// Starts at 100 and stops at the first id without a message. Message 99 lies before the start, and
// 103 is left out because 102 is missing. Every message is followed by a line feed, the last one
// included, while a break written inside a message is CR LF.
TEST(JoinMessages, JoinsFromHundredWithLineFeedsUpToTheFirstGap) {
    CLangResInfoMgr holder;
    std::u16string text = u"old";
    // With no messages at all the caller's old text is cleared, not kept.
    holder.JoinMessages(text);
    EXPECT_EQ(text, u"");

    Parse(holder, kMsg, {u"99=before", u"100=The settings have been changed.", u"101=Leave\\nanyway?", u"103=late"});
    holder.JoinMessages(text);
    EXPECT_EQ(text, u"The settings have been changed.\nLeave\r\nanyway?\n");

    // Without message 100 the result is empty, even though 101 exists.
    CLangResInfoMgr gapAtStart;
    Parse(gapAtStart, kMsg, {u"101=no hundred"});
    gapAtStart.JoinMessages(text);
    EXPECT_EQ(text, u"");
}

TEST(LookupMessage, FallsBackToTheBuiltInText) {
    CLangResInfoMgr empty;
    EXPECT_EQ(LookupMessage(empty, kMsgIdSetFailed, kMsgTextSetFailed), u"Failed to change settings.");

    CLangResInfoMgr holder;
    Parse(holder, LangSectionKind::CommonStrings, {u"1=common"});
    // Three different cases: a usable text, a reference without a target, which loads as an empty
    // message, and an entry with too many parts, which is not loaded at all. The common string 1
    // shows that the lookup takes the page's message and not a common text with the same id.
    Parse(holder, kMsg, {u"1=Localised failure", u"3=]CMN_STR_9", u"6=a||b"});
    EXPECT_EQ(LookupMessage(holder, kMsgIdSetFailed, kMsgTextSetFailed), u"Localised failure");
    EXPECT_EQ(LookupMessage(holder, kMsgIdNoPrinter, kMsgTextNoPrinter), u"Cannot communicate with the printer.");
    // A message whose reference named nothing would be an empty box.
    EXPECT_EQ(LookupMessage(holder, 3, kMsgTextCommError), u"Communication error.");
    // A dropped entry, an id beyond the list and a negative id.
    EXPECT_EQ(LookupMessage(holder, 6, u"built-in"), u"built-in");
    // The largest id in the list is 3, so both 500 and -1 are bad arguments for the list.
    // LookupMessage hides that from its caller and gives the built-in text.
    EXPECT_EQ(LookupMessage(holder, 500, u"built-in"), u"built-in");
    EXPECT_EQ(LookupMessage(holder, -1, u"built-in"), u"built-in");
}

}  // namespace
