// What the plug-in asks of a language file: the controls of the buzzer page
// (dialog template 10) with their window classes and template captions, the
// item data each of its combo boxes must offer, and the messages shown by id.
// One table for the checker that localisers run (langcheck) and for anyone
// who needs to know which texts a file must hold; the dialog template itself
// lives with the module's resources.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "langres/LangMessages.h"

// How the page uses a control.
enum class PageControlUse {
    Shown,         // shown on the page (within the event rows when the buzzer is on)
    HiddenByPage,  // hidden at the initial update for the page's whole life
    NeverShown,    // hidden in the template and never shown by the page
};

struct PageControlInfo {
    int32_t id;
    std::u16string_view className;        // "Button", "Static", "ComboBox"
    std::u16string_view templateCaption;  // empty for combo boxes and the group box
    PageControlUse use;
};

// The controls of the buzzer page, in template order.
inline constexpr PageControlInfo kBuzzerPageControls[] = {
    {1001, u"Button", u"Disable Buzzer", PageControlUse::Shown},
    {1002, u"Button", u"Option Buzzer", PageControlUse::Shown},
    {1016, u"Button", u"Internal Buzzer", PageControlUse::HiddenByPage},
    {1003, u"Button", u"", PageControlUse::Shown},
    {1006, u"Static", u"When drawer 1 drive:", PageControlUse::Shown},
    {1009, u"ComboBox", u"", PageControlUse::Shown},
    {1007, u"Static", u"When drawer 2 drive:", PageControlUse::Shown},
    {1010, u"ComboBox", u"", PageControlUse::Shown},
    {1004, u"Static", u"When error occur:", PageControlUse::Shown},
    {1014, u"ComboBox", u"", PageControlUse::Shown},
    {1017, u"ComboBox", u"", PageControlUse::NeverShown},
    {1005, u"Static", u"When automatic paper cut drive:", PageControlUse::Shown},
    {1008, u"ComboBox", u"", PageControlUse::Shown},
    {1018, u"ComboBox", u"", PageControlUse::Shown},
    {1019, u"ComboBox", u"", PageControlUse::Shown},
    {1020, u"ComboBox", u"", PageControlUse::Shown},
    {1021, u"Static", u"When the roll paper ends:", PageControlUse::NeverShown},
    {1022, u"ComboBox", u"", PageControlUse::NeverShown},
    {1023, u"ComboBox", u"", PageControlUse::NeverShown},
    {1024, u"Static", u"When printer is powered on:", PageControlUse::NeverShown},
    {1025, u"ComboBox", u"", PageControlUse::NeverShown},
    {1026, u"ComboBox", u"", PageControlUse::NeverShown},
    {1027, u"Static", u"Buzzer Test:", PageControlUse::Shown},
    {1028, u"ComboBox", u"", PageControlUse::Shown},
    {1029, u"Button", u"Play", PageControlUse::Shown},
    {1015, u"Button", u"Set", PageControlUse::HiddenByPage},
};

// The control of the buzzer page with this id, or null.
const PageControlInfo* FindBuzzerPageControl(int32_t id);

// Whether a language file must give the control a caption: every control
// whose template caption is not empty.
bool BuzzerControlNeedsCaption(const PageControlInfo& control);

// Item data the page reads as setting codes.
inline constexpr int32_t kErrorCountData[] = {0, 1, 0xFFFF};  // does not sound, once, continuously
inline constexpr int32_t kCountData[] = {0, 1};               // does not sound, once
inline constexpr int32_t kPatternData[] = {1, 2, 3, 4, 5};    // patterns A to E

struct RequiredComboItems {
    int32_t id;
    std::string_view purpose;
    std::span<const int32_t> data;  // every value must have an item; no other value is usable
    bool zeroAllowed;               // data 0 accepted besides (the test box: "Play" then does nothing)
};

inline constexpr RequiredComboItems kBuzzerPageCombos[] = {
    {1014, "error count", kErrorCountData, false},        {1008, "automatic cut count", kCountData, false},
    {1009, "drawer 1 count", kCountData, false},          {1010, "drawer 2 count", kCountData, false},
    {1018, "automatic cut pattern", kPatternData, false}, {1019, "drawer 1 pattern", kPatternData, false},
    {1020, "drawer 2 pattern", kPatternData, false},      {1028, "test pattern", kPatternData, true},
};

const RequiredComboItems* FindBuzzerPageCombo(int32_t id);

// A message shown by id, with its built-in text (empty: none).
struct RequiredMessage {
    std::u16string_view pageName;
    int32_t id;
    std::u16string_view builtinText;
    std::string_view purpose;
};

inline constexpr RequiredMessage kRequiredMessages[] = {
    {kPageNameBuzzer, kMsgIdSetFailed, kMsgTextSetFailed, "after a failed \"Set\""},
    {kPageNameBuzzer, kMsgIdNoPrinter, kMsgTextNoPrinter, "when the printer cannot be reached"},
    {kPageNameApp, kMsgIdCommError, kMsgTextCommError, "communication error"},
    {kPageNameCommon, kMsgIdFirstQuestionLine, u"", "first line of the question asked when a page refuses to be left"},
};

// The three page names, in the order the plug-in loads them.
inline constexpr std::u16string_view kLoadedPageNames[] = {kPageNameCommon, kPageNameApp, kPageNameBuzzer};
