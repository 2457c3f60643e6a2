// Applying captions and combo items to a real form of the platform layer:
// a parent window with "Static", "Button" and "ComboBox" children made by
// CreateWindowExW, read back through the same window messages the page uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "langres/CLangResInfoMgr.h"
#include "platform/win32.h"
#include "tests/langres/LangTestSupport.h"
#include "tests/support/LeakCheckedTest.h"

namespace {

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Reads at most 511 characters plus the terminator; a length of zero or less gives an empty
// string.
std::u16string WindowText(HWND window) {
    char16_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    return std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

struct ComboItem {
    std::u16string text;
    LRESULT data;
    // Member-wise equality lets EXPECT_EQ compare whole vectors, so texts, data and order must all
    // match.
    bool operator==(const ComboItem&) const = default;
};

// Rebuilds the box's list by index, so the result keeps the box's own order. A count of zero or an
// error value below zero skips the loop and gives an empty vector. CB_GETLBTEXT is given no buffer
// size, so the items used in these tests have to fit in 511 characters.
std::vector<ComboItem> ComboItems(HWND combo) {
    std::vector<ComboItem> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char16_t text[512] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back({text, SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)});
    }
    return items;
}

// A form with a few controls of the buzzer page's kinds and identifiers.
class LangApplyTest : public testsupport::LeakCheckedTest {
protected:
    // The class is registered once for the suite, before any SetUp creates a window from it by
    // name.
    static void SetUpTestSuite() {
        WNDCLASSW form = {};
        form.lpfnWndProc = FormProc;
        form.lpszClassName = u"LangApplyTestForm";
        RegisterClassW(&form);
    }

    // Builds a fresh form for each test. The numeric identifiers are what the IDC_ records in the
    // tests refer to: a record for IDC_1014 is meant for errorCount, one for IDC_1008 for
    // cutCount.
    void SetUp() override {
        LeakCheckedTest::SetUp();
        parent = CreateWindowExW(0, u"LangApplyTestForm", u"form", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        radio = Child(u"Button", u"Disable Buzzer", BS_AUTORADIOBUTTON | WS_GROUP, 1001);
        label = Child(u"Static", u"When error occur:", SS_LEFT, 1004);
        labelCut = Child(u"Static", u"When automatic paper cut drive:", SS_LEFT, 1005);
        group = Child(u"Button", u"", BS_GROUPBOX, 1003);
        play = Child(u"Button", u"Play", BS_PUSHBUTTON, 1029);
        errorCount = Child(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL, 1014);
        cutCount = Child(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL, 1008);
    }

    void TearDown() override {
        // Destroying the parent also destroys its child controls, and it happens before the base
        // class's TearDown. The null check covers a SetUp that stopped because the form could not
        // be created.
        if (parent != nullptr) DestroyWindow(parent);
        LeakCheckedTest::TearDown();
    }

    // For a child window the menu argument of CreateWindowExW carries the control identifier,
    // hence the cast of id to HMENU. A failed creation is reported with that id but does not stop
    // the caller.
    HWND Child(const char16_t* className, const char16_t* caption, DWORD style, int id) {
        HWND child = CreateWindowExW(0, className, caption, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20, parent,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(child, nullptr) << id;
        return child;
    }

    // Builds a section from the entries and parses it into the shared holder, which the tests then
    // apply to the form. The length passed leaves out the last character of the built text. Calls
    // for different kinds add up in the same holder, as when common strings and combo items are
    // loaded in turn.
    void Load(LangSectionKind kind, std::initializer_list<std::u16string_view> entries) {
        const std::u16string text = SectionText(entries);
        holder.ParseSection(kind, text.data(), text.size() - 1);
    }

    CLangResInfoMgr holder;
    HWND parent = nullptr;
    HWND radio = nullptr, label = nullptr, labelCut = nullptr, group = nullptr, play = nullptr;
    HWND errorCount = nullptr, cutCount = nullptr;
};

TEST_F(LangApplyTest, CaptionsGoToAnyControlAndTheLastOfAControlWins) {
    // Control 1004 has two records with another control's between them, and the later text must
    // win; 9999 matches no child and must not stop the records after it.
    Load(LangSectionKind::Captions, {u"IDC_1004=Bei einem Fehler:", u"IDC_9999=no such control", u"IDC_1001=Aus",
                                     u"IDC_1004=Bei einem Fehler (2):", u"IDC_1003=Ereignisse", u"IDC_1029=Test"});
    holder.ApplyCaptions(parent);
    EXPECT_EQ(WindowText(label), u"Bei einem Fehler (2):");
    EXPECT_EQ(WindowText(radio), u"Aus");
    EXPECT_EQ(WindowText(group), u"Ereignisse");
    EXPECT_EQ(WindowText(play), u"Test");
    // No record: the template's caption stays.
    EXPECT_EQ(WindowText(labelCut), u"When automatic paper cut drive:");
}

TEST_F(LangApplyTest, NoCaptionsLeaveTheTemplateTexts) {
    holder.ApplyCaptions(parent);
    // A null parent must be accepted and leave the form as it was.
    holder.ApplyCaptions(nullptr);
    EXPECT_EQ(WindowText(label), u"When error occur:");
    EXPECT_EQ(WindowText(radio), u"Disable Buzzer");
    EXPECT_EQ(WindowText(play), u"Play");
}

TEST_F(LangApplyTest, ComboItemsArriveInFileOrderWithTheirData) {
    Load(LangSectionKind::CommonStrings, {u"1=Does not sound", u"2=Once", u"3=Continuously"});
    // Records for the two boxes are interleaved to show that each box keeps its own order. An
    // entry such as "]CMN_STR_2||1" takes its text from common string 2, "Once", and its data from
    // the part after the bars, 1; data may also be hexadecimal, as in 0xFFFF.
    Load(LangSectionKind::ComboItems,
         {u"IDC_1014=]CMN_STR_1||0", u"IDC_1008=]CMN_STR_1||0", u"IDC_1014=]CMN_STR_2||1",
          u"IDC_1014=]CMN_STR_3||0xFFFF", u"IDC_1008=Broken||zero", u"IDC_1008=]CMN_STR_2||1"});
    holder.ApplyComboItems(parent);
    EXPECT_EQ(ComboItems(errorCount),
              (std::vector<ComboItem>{{u"Does not sound", 0}, {u"Once", 1}, {u"Continuously", 0xFFFF}}));
    // An item whose data part was not a number carries -1.
    EXPECT_EQ(ComboItems(cutCount), (std::vector<ComboItem>{{u"Does not sound", 0}, {u"Broken", -1}, {u"Once", 1}}));
}

// Only combo boxes take items: records naming a static text, a button or a
// missing control add nothing and change nothing.
TEST_F(LangApplyTest, ComboItemsForOtherControlsAreSkipped) {
    Load(LangSectionKind::ComboItems, {u"IDC_1004=not for a label||1", u"IDC_1029=not for a button||2",
                                       u"IDC_4242=nowhere||3", u"IDC_1014=Once||1"});
    // Of the four records only the one for 1014 names a combo box, so it alone adds an item,
    // although it comes last.
    holder.ApplyComboItems(parent);
    holder.ApplyComboItems(nullptr);
    EXPECT_EQ(WindowText(label), u"When error occur:");
    EXPECT_EQ(WindowText(play), u"Play");
    EXPECT_EQ(ComboItems(errorCount), (std::vector<ComboItem>{{u"Once", 1}}));
    EXPECT_TRUE(ComboItems(cutCount).empty());
}

// Each record adds one item: applying twice doubles the items, which is why
// the page empties its boxes first.
TEST_F(LangApplyTest, ApplyingTwiceAddsTheItemsAgain) {
    Load(LangSectionKind::ComboItems, {u"IDC_1008=Does not sound||0", u"IDC_1008=Once||1"});
    holder.ApplyComboItems(parent);
    holder.ApplyComboItems(parent);
    // Two records applied twice make four items, so equal texts are not merged.
    EXPECT_EQ(SendMessageW(cutCount, CB_GETCOUNT, 0, 0), 4);
}

// IsValidCtrl asks whether the control suits the kind of record, while IsCtrlClass compares the
// control's class with a given name. The name must match in full and in case: "combobox" and the
// shortened "ComboBo" both fail, as do an empty and a null name.
TEST_F(LangApplyTest, ControlChecksCompareTheExactClassName) {
    CComboBoxResInfo combo;
    combo.id = 1014;
    EXPECT_EQ(combo.IsValidCtrl(parent), 1);
    EXPECT_EQ(combo.IsCtrlClass(parent, u"ComboBox"), 1);
    EXPECT_EQ(combo.IsCtrlClass(parent, u"combobox"), 0);
    EXPECT_EQ(combo.IsCtrlClass(parent, u"ComboBo"), 0);
    EXPECT_EQ(combo.IsCtrlClass(parent, u""), 0);
    EXPECT_EQ(combo.IsCtrlClass(parent, nullptr), 0);
    EXPECT_EQ(combo.IsValidCtrl(nullptr), 0);

    CComboBoxResInfo onLabel;
    onLabel.id = 1004;
    EXPECT_EQ(onLabel.IsValidCtrl(parent), 0);
    EXPECT_EQ(onLabel.IsCtrlClass(parent, u"Static"), 1);

    CComboBoxResInfo missing;
    missing.id = 4242;
    EXPECT_EQ(missing.IsValidCtrl(parent), 0);
    // With its id left at the default, the record matches no combo box on the form.
    CComboBoxResInfo noId;
    EXPECT_EQ(noId.IsCtrlClass(parent, u"ComboBox"), 0);

    CListCtrlResInfo list;
    list.id = 1014;
    EXPECT_EQ(list.IsValidCtrl(parent), 0);  // a combo box is no list control
    EXPECT_EQ(list.IsValidCtrl(nullptr), 0);

    // Caption and string records answer 0 from IsValidCtrl even though controls 1004 and 1014
    // exist; IsCtrlClass still finds the class for the string record.
    CCaptionResInfo caption;
    caption.id = 1004;
    EXPECT_EQ(caption.IsValidCtrl(parent), 0);
    CStringResInfo text;
    text.id = 1014;
    EXPECT_EQ(text.IsValidCtrl(parent), 0);
    EXPECT_EQ(text.IsCtrlClass(parent, u"ComboBox"), 1);
}

// A combo box that refuses an item gets no item data for it, and the next
// records still go in.
LRESULT CALLBACK RefusingComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Has to stay set until the box is destroyed, because messages sent during TearDown still pass
// through the replaced procedure.
WNDPROC originalComboProc = nullptr;
// Holds each CB_SETITEMDATA message that reaches the box, not the additions that were turned down.
std::vector<UINT> refusedMessages;

LRESULT CALLBACK RefusingComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is tested first because lParam points to a text only for some messages.
    // Returning CB_ERR without forwarding keeps the item out of the real list.
    if (message == CB_ADDSTRING && std::u16string_view(reinterpret_cast<const char16_t*>(lParam)) == u"refused")
        return CB_ERR;
    if (message == CB_SETITEMDATA) refusedMessages.push_back(message);
    return CallWindowProcW(originalComboProc, window, message, wParam, lParam);
}

TEST_F(LangApplyTest, RefusedItemGetsNoItemData) {
    // SetWindowLongPtrW returns the procedure it replaces, which the new one needs for every
    // message it passes on.
    originalComboProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(errorCount, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingComboProc)));
    ASSERT_NE(originalComboProc, nullptr);
    // The vector outlives a single test, so it is emptied before counting.
    refusedMessages.clear();
    // The first record is refused, so its data 7 must never be sent; the second is added and sends
    // its data 1, which makes exactly one recorded message.
    Load(LangSectionKind::ComboItems, {u"IDC_1014=refused||7", u"IDC_1014=Once||1"});
    holder.ApplyComboItems(parent);
    EXPECT_EQ(refusedMessages.size(), 1u);  // only for the item the box took
    EXPECT_EQ(ComboItems(errorCount), (std::vector<ComboItem>{{u"Once", 1}}));
}

}  // namespace
