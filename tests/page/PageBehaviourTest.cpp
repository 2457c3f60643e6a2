// The buzzer page driven through the exports and its controls: the initial
// update, showing and leaving, the show/hide and enable rules, gathering.
#include "tests/page/PageFixture.h"

#include <algorithm>

namespace {

// 0 errors sound continuously; the other events sound once with patterns
// A, B, C.
BuzzerSettingData OptionRecord() { return MakeRecord(1, 0xFFFF, 1, 1, 2, 1, 3, 1); }

bool SameBytes(const BuzzerSettingData& a, const BuzzerSettingData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class PageBehaviourTest : public PageTest {};

// Each box gets the items of the language file once, in file order, with
// their data; "Internal Buzzer" and "Set" are hidden; the page is hidden.
TEST_F(PageBehaviourTest, InitialUpdateFillsComboBoxesOnceAndHidesInternalAndSet) {
    Start();
    static const struct {
        int id;
        std::vector<uint32_t> data;
    } cases[] = {
        {1014, {0, 1, 0xFFFF}},  {1008, {0, 1}},          {1009, {0, 1}},          {1010, {0, 1}},
        {1018, {1, 2, 3, 4, 5}}, {1019, {1, 2, 3, 4, 5}}, {1020, {1, 2, 3, 4, 5}}, {1028, {1, 2, 3, 4, 5}},
    };
    auto check = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE("combo " + std::to_string(c.id));
            ASSERT_EQ(ItemCount(c.id), static_cast<int>(c.data.size()));
            for (size_t i = 0; i < c.data.size(); ++i) EXPECT_EQ(ItemData(c.id, static_cast<int>(i)), c.data[i]);
        }
        for (int id : kNeverShownControls) {
            if (id != 1021 && id != 1024) {
                EXPECT_EQ(ItemCount(id), 0) << "combo " << id;
            }
        }
    };
    check();
    EXPECT_FALSE(IsWindowVisible(host->PageWindow()));
    EXPECT_FALSE(GetWindowLongW(Control(1016), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongW(Control(1015), GWL_STYLE) & WS_VISIBLE);

    // Showing and leaving again adds nothing.
    StoreRecord(OptionRecord());
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(host->ChangeMenuState(2), 1);
        ASSERT_EQ(host->ChangeMenuState(1), 0);
    }
    check();
    EXPECT_FALSE(GetWindowLongW(Control(1016), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongW(Control(1015), GWL_STYLE) & WS_VISIBLE);
}

// Showing sizes the page to its parent and reloads the record every time.
TEST_F(PageBehaviourTest, ShowingFillsTheParentAndReloadsEveryTime) {
    Start();
    StoreRecord(OptionRecord());
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    RECT page{}, parent{};
    platform::GetWindowRectInParent(host->PageWindow(), &page);
    GetClientRect(host->Container().Handle(), &parent);
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.right, parent.right);
    EXPECT_EQ(page.bottom, parent.bottom);
    EXPECT_TRUE(IsWindowVisible(host->PageWindow()));
    EXPECT_TRUE(IsWindowEnabled(host->PageWindow()));
    EXPECT_EQ(SelectedData(1019), 2);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_FALSE(IsWindowVisible(host->PageWindow()));

    // The host changes its record and its container while the page is away.
    StoreRecord(MakeRecord(1, 1, 5, 0, 4, 0, 1, 0));
    host->Container().Resize(0, 0, 700, 500);
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    platform::GetWindowRectInParent(host->PageWindow(), &page);
    EXPECT_EQ(page.right, 700);
    EXPECT_EQ(page.bottom, 500);
    EXPECT_EQ(SelectedData(1014), 1);
    EXPECT_EQ(SelectedData(1018), 5);
    EXPECT_EQ(SelectedData(1008), 0);
    EXPECT_EQ(SelectedData(1019), 4);
}

// buzzerSelect decides the radio and the rows; the template's hidden rows,
// "Internal Buzzer" and "Set" never show.
TEST_F(PageBehaviourTest, BuzzerChoiceShowsOrHidesTheRows) {
    static const struct {
        uint16_t buzzerSelect;
        int checkedRadio;
        bool rowsShown;
    } cases[] = {{0, 1001, false}, {1, 1002, true}, {2, 1001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("buzzerSelect " + std::to_string(c.buzzerSelect));
        BuzzerSettingData record = OptionRecord();
        record.buzzerSelect = c.buzzerSelect;
        StartShowing(record);
        EXPECT_EQ(Checked(1001), c.checkedRadio == 1001);
        EXPECT_EQ(Checked(1002), c.checkedRadio == 1002);
        EXPECT_FALSE(Checked(1016));
        EXPECT_EQ(GetFocus(), Control(c.checkedRadio));
        EXPECT_TRUE(Visible(1001));
        EXPECT_TRUE(Visible(1002));
        for (int id : kEventRowControls) EXPECT_EQ(Visible(id), c.rowsShown) << "control " << id;
        for (int id : kNeverShownControls) EXPECT_FALSE(Visible(id)) << "control " << id;
        EXPECT_FALSE(Visible(1016));
        EXPECT_FALSE(Visible(1015));
        host.reset();
    }
}

// Clicking the radios shows and hides the rows; nothing is lost on the way.
TEST_F(PageBehaviourTest, SwitchingRadiosBackAndForthLosesNothing) {
    StartShowing(OptionRecord());
    Choose(1019, 3);
    Choose(1014, 0);
    Click(1001);
    EXPECT_TRUE(Checked(1001));
    for (int id : kEventRowControls) EXPECT_FALSE(Visible(id)) << "control " << id;
    Click(1002);
    EXPECT_TRUE(Checked(1002));
    for (int id : kEventRowControls) EXPECT_TRUE(Visible(id)) << "control " << id;
    EXPECT_EQ(SelectedData(1019), 3);
    EXPECT_EQ(SelectedData(1014), 0);

    ASSERT_EQ(host->ChangeMenuState(1), 0);
    BuzzerSettingData want = OptionRecord();
    want.pulse1Pattern = 3;
    want.errorCount = 0;
    const BuzzerSettingData stored = StoredRecord();
    EXPECT_TRUE(SameBytes(stored, want));
}

// With "Option Buzzer" and modeWord 4 every row shows but the test row.
TEST_F(PageBehaviourTest, ModeWordFourOffersNoBuzzerTest) {
    HostOptions options;
    options.modeWord = 4;
    StartShowing(OptionRecord(), options);
    for (int id : kEventRowControls) {
        const bool testRow = id == 1027 || id == 1028 || id == 1029;
        EXPECT_EQ(Visible(id), !testRow) << "control " << id;
    }
    Click(1001);
    Click(1002);
    EXPECT_FALSE(Visible(1027));
    EXPECT_FALSE(Visible(1028));
    EXPECT_FALSE(Visible(1029));
    EXPECT_TRUE(Visible(1014));
}

// A pattern box is enabled only while its count box selects an item whose
// data is not 0; the rule keeps the pattern's selection.
TEST_F(PageBehaviourTest, PatternBoxFollowsItsCountBox) {
    static const struct {
        int count;
        int pattern;
    } rows[] = {{1008, 1018}, {1009, 1019}, {1010, 1020}};
    // Loaded: auto cut sounds, drawer 1 does not, drawer 2 has a count no
    // item offers.
    StartShowing(MakeRecord(1, 1, 2, 1, 3, 0, 4, 0x7777));
    EXPECT_TRUE(Enabled(1018));
    EXPECT_FALSE(Enabled(1019));
    EXPECT_EQ(Selection(1010), CB_ERR);
    EXPECT_FALSE(Enabled(1020));
    EXPECT_EQ(SelectedData(1019), 3) << "a disabled box keeps its selection";

    for (const auto& row : rows) {
        SCOPED_TRACE("count " + std::to_string(row.count));
        const int64_t patternBefore = SelectedData(row.pattern);
        Choose(row.count, 1);
        EXPECT_TRUE(Enabled(row.pattern));
        Choose(row.count, 0);
        EXPECT_FALSE(Enabled(row.pattern));
        EXPECT_TRUE(Visible(row.pattern));
        EXPECT_EQ(SelectedData(row.pattern), patternBefore);
    }
    // The error row has no pattern box: the hidden 1017 stays as it is.
    Choose(1014, 0);
    EXPECT_FALSE(Visible(1017));
}

// A disabled pattern box is still visible and is gathered.
TEST_F(PageBehaviourTest, DisabledPatternBoxIsGathered) {
    StartShowing(OptionRecord());
    Choose(1019, 5);
    Choose(1009, 0);
    ASSERT_FALSE(Enabled(1019));
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    const BuzzerSettingData stored = StoredRecord();
    EXPECT_EQ(stored.pulse1Count, 0);
    EXPECT_EQ(stored.pulse1Pattern, 5);
}

// With "Disable Buzzer" the rows are hidden and keep their stored codes:
// only buzzerSelect is gathered.
TEST_F(PageBehaviourTest, HiddenBoxesAreNotGathered) {
    StartShowing(OptionRecord());
    Choose(1014, 1);
    Choose(1018, 4);
    Choose(1020, 5);
    Click(1001);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    BuzzerSettingData want = OptionRecord();
    want.buzzerSelect = 0;
    EXPECT_TRUE(SameBytes(StoredRecord(), want));
}

// Codes that no item carries show as no selection, and gathering keeps them:
// the page is unchanged.
TEST_F(PageBehaviourTest, CodesWithoutItemsShowNoSelectionAndStayUnchanged) {
    const BuzzerSettingData record = MakeRecord(1, 7, 0, 0xFFFF, 7, 2, 0, 9);
    StartShowing(record);
    for (int id : {1014, 1018, 1008, 1019, 1009, 1020, 1010}) EXPECT_EQ(Selection(id), CB_ERR) << "combo " << id;
    EXPECT_EQ(SelectedData(1028), 1);
    const uint32_t writes = StoreWrites();
    EXPECT_EQ(Page()->IsSettingChanged(), 0);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(StoreWrites(), writes);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 0);
    EXPECT_TRUE(SameBytes(StoredRecord(), record));
}

// errorCount 0xFFFF selects the item whose data is 65535.
TEST_F(PageBehaviourTest, ContinuousErrorCountSelectsItsItem) {
    StartShowing(MakeRecord(1, 0xFFFF, 1, 1, 1, 1, 2, 1));
    EXPECT_EQ(SelectedData(1014), 0xFFFF);
    EXPECT_EQ(Selection(1014), 2);
}

// A stored internal buzzer shows as "Disable Buzzer" and counts as a change:
// leaving stores buzzerSelect 0 and nothing else changes.
TEST_F(PageBehaviourTest, StoredInternalBuzzerIsSavedAsDisabled) {
    BuzzerSettingData record = OptionRecord();
    record.buzzerSelect = 2;
    StartShowing(record);
    EXPECT_TRUE(Checked(1001));
    EXPECT_EQ(Page()->IsSettingChanged(), 1);
    const uint32_t writes = StoreWrites();
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(StoreWrites(), writes + 1);
    record.buzzerSelect = 0;
    EXPECT_TRUE(SameBytes(StoredRecord(), record));
    EXPECT_EQ(host->Main().SettingsSavedCount(), 1);
}

// Leaving an unchanged page writes nothing and tells the host nothing.
TEST_F(PageBehaviourTest, LeavingAnUnchangedPageWritesNothing) {
    StartShowing(OptionRecord());
    Choose(1028, 4);  // the test pattern is not part of the record
    const uint32_t writes = StoreWrites();
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(StoreWrites(), writes);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 0);
    EXPECT_FALSE(IsWindowVisible(host->PageWindow()));
    EXPECT_FALSE(IsWindowEnabled(host->PageWindow()));
    EXPECT_EQ(host->MessageBoxes().Count(), 0u);
}

// Leaving a changed page stores it once; the host hears of it while the page
// is still shown, and the stored record is already the new one then.
TEST_F(PageBehaviourTest, LeavingAChangedPageStoresOnceAndTellsTheHostFirst) {
    StartShowing(OptionRecord());
    Choose(1018, 5);
    bool pageVisibleAtNotice = false;
    uint16_t storedAtNotice = 0;
    host->Main().SetSettingsSavedObserver([&] {
        pageVisibleAtNotice = IsWindowVisible(host->PageWindow()) != FALSE;
        storedAtNotice = StoredRecord().autoCutPattern;
    });
    const uint32_t writes = StoreWrites();
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(StoreWrites(), writes + 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 1);
    EXPECT_TRUE(pageVisibleAtNotice);
    EXPECT_EQ(storedAtNotice, 5);
    EXPECT_FALSE(IsWindowVisible(host->PageWindow()));
    const BuzzerSettingData stored = StoredRecord();
    EXPECT_EQ(stored.autoCutPattern, 5);
    EXPECT_EQ(stored.furtherWords[7], 0xA107) << "the further words travel unchanged";

    // Back on the page and away again without edits: nothing more.
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(StoreWrites(), writes + 1);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 1);
}

// Storing reads the radio buttons again, so a check the page was not told of
// (set without a click) counts; only "Disable" and "Option" set buzzerSelect,
// and the hidden "Internal" button, or none checked, leave it as it was. The
// command of "Set" in store-only mode stores through that path.
TEST_F(PageBehaviourTest, StoringTakesTheRadioButtonsAsTheyAreNow) {
    static const struct {
        const char* name;
        uint16_t loaded;
        int checked;  // the one radio checked afterwards, 0 for none
        uint16_t stored;
    } cases[] = {
        {"Disable checked without a click", 1, 1001, 0},
        {"Option checked without a click", 0, 1002, 1},
        {"Internal checked keeps the choice", 1, 1016, 1},
        {"none checked keeps the choice", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.modeWord = 4;
        BuzzerSettingData record = OptionRecord();
        record.buzzerSelect = c.loaded;
        StartShowing(record, options);
        for (int id : {1001, 1002, 1016})
            SendMessageW(Control(id), BM_SETCHECK, id == c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageW(host->PageWindow(), WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SET, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(IDC_BUTTON_SET)));
        EXPECT_EQ(host->Main().SettingsSavedCount(), 1);
        record.buzzerSelect = c.stored;
        EXPECT_TRUE(SameBytes(StoredRecord(), record)) << "buzzerSelect " << StoredRecord().buzzerSelect;
        host.reset();
    }
}

// Every load selects pattern A in the test box, whatever was chosen.
TEST_F(PageBehaviourTest, LoadingSelectsTestPatternA) {
    StartShowing(OptionRecord());
    Choose(1028, 3);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_EQ(SelectedData(1028), 1);
}

// Without an entry in the data manager the page keeps what it shows; the
// saved copy follows, so nothing counts as changed.
TEST_F(PageBehaviourTest, NoDataManagerEntryKeepsTheRecord) {
    HostOptions options;
    options.registerBuzzerEntry = false;
    Start(options);
    ASSERT_EQ(host->ChangeMenuState(2), 1);
    EXPECT_TRUE(Checked(1001));
    EXPECT_EQ(Page()->IsSettingChanged(), 0);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    EXPECT_EQ(host->Main().SettingsSavedCount(), 0);
}

// Function code 49 reloads the page from the data manager while it is shown.
TEST_F(PageBehaviourTest, ReloadCodeShowsTheDataManagerRecord) {
    StartShowing(OptionRecord());
    Choose(1019, 5);
    StoreRecord(MakeRecord(1, 1, 4, 1, 4, 1, 4, 1));
    EXPECT_EQ(host->Plugin()->Exports().CallFunction(49, 0), 1);
    EXPECT_EQ(SelectedData(1019), 4);
    EXPECT_EQ(SelectedData(1014), 1);
    EXPECT_EQ(Page()->IsSettingChanged(), 0);
}

}  // namespace
