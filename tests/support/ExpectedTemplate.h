// The buzzer page's dialog template as the page's layout table gives it,
// written out independently of resources/BuzzerPageTemplate.h so that the
// tests can hold the module's template and the page's windows against it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace expected_template {

enum class StartState {
    Shown,             // shown in the template and after the initial update
    HiddenAtUpdate,    // shown in the template, hidden by the initial update
    HiddenInTemplate,  // hidden in the template, never shown
};

struct Control {
    int id;
    const char16_t* className;
    DWORD style;  // without WS_VISIBLE
    const char16_t* caption;
    StartState start;
    short x, y, cx, cy;
};

inline constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

inline constexpr Control kControls[] = {
    {1001, u"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, u"Disable Buzzer", StartState::Shown, 12, 12, 270,
     10},
    {1002, u"Button", BS_AUTORADIOBUTTON, u"Option Buzzer", StartState::Shown, 12, 27, 288, 10},
    {1016, u"Button", BS_AUTORADIOBUTTON, u"Internal Buzzer", StartState::HiddenAtUpdate, 12, 42, 288, 10},
    {1003, u"Button", BS_GROUPBOX | WS_GROUP, u"", StartState::Shown, 12, 57, 360, 168},
    {1006, u"Static", SS_LEFT, u"When drawer 1 drive:", StartState::Shown, 18, 111, 165, 8},
    {1009, u"ComboBox", kDropList, u"", StartState::Shown, 186, 111, 90, 110},
    {1007, u"Static", SS_LEFT, u"When drawer 2 drive:", StartState::Shown, 18, 132, 165, 8},
    {1010, u"ComboBox", kDropList, u"", StartState::Shown, 186, 132, 90, 89},
    {1004, u"Static", SS_LEFT, u"When error occur:", StartState::Shown, 18, 69, 165, 8},
    {1014, u"ComboBox", kDropList, u"", StartState::Shown, 186, 69, 90, 117},
    {1017, u"ComboBox", kDropList, u"", StartState::HiddenInTemplate, 285, 69, 75, 117},
    {1005, u"Static", SS_LEFT, u"When automatic paper cut drive:", StartState::Shown, 18, 90, 165, 8},
    {1008, u"ComboBox", kDropList, u"", StartState::Shown, 186, 90, 90, 97},
    {1018, u"ComboBox", kDropList, u"", StartState::Shown, 285, 90, 75, 97},
    {1019, u"ComboBox", kDropList, u"", StartState::Shown, 285, 111, 75, 110},
    {1020, u"ComboBox", kDropList, u"", StartState::Shown, 285, 132, 75, 89},
    {1021, u"Static", SS_LEFT, u"When the roll paper ends:", StartState::HiddenInTemplate, 18, 153, 165, 8},
    {1022, u"ComboBox", kDropList, u"", StartState::HiddenInTemplate, 186, 153, 90, 89},
    {1023, u"ComboBox", kDropList, u"", StartState::HiddenInTemplate, 285, 153, 75, 89},
    {1024, u"Static", SS_LEFT, u"When printer is powered on:", StartState::HiddenInTemplate, 18, 174, 165, 8},
    {1025, u"ComboBox", kDropList, u"", StartState::HiddenInTemplate, 186, 174, 90, 89},
    {1026, u"ComboBox", kDropList, u"", StartState::HiddenInTemplate, 285, 174, 75, 89},
    {1027, u"Static", SS_LEFT, u"Buzzer Test:", StartState::Shown, 18, 195, 165, 8},
    {1028, u"ComboBox", kDropList, u"", StartState::Shown, 186, 195, 90, 89},
    {1029, u"Button", kPush, u"Play", StartState::Shown, 285, 195, 75, 20},
    {1015, u"Button", kPush, u"Set", StartState::HiddenAtUpdate, 273, 234, 90, 21},
};

inline constexpr short kWidth = 380;
inline constexpr short kHeight = 263;
inline constexpr const char16_t* kFont = u"MS Shell Dlg";
inline constexpr int kPointSize = 8;

}  // namespace expected_template
