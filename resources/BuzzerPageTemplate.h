// Dialog template 10 of the module: the buzzer settings page, as plain data.
// This is the one source of the page's layout. The module registers it as its
// dialog resource 10 (plugin/FormViewExports.cpp), the page's window tree is
// made from it by the form view, resources/QUORLBUZZERSTG.rc is generated from
// it (the page tests render the registered template and compare it with that
// script), and the localisers' checker reads its controls and captions.
//
// Header data, constant and usable at compile time, so that every reader
// takes the controls from here without linking anything.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32.h"
#include "resources/BuzzerPageIds.h"

// Dialog styles of a child form (Win32 values; the platform header does not
// need them, the resource script names them).
inline constexpr DWORD kDialogStyleSetFont = 0x00000040;  // DS_SETFONT
inline constexpr DWORD kDialogStyleControl = 0x00000400;  // DS_CONTROL

namespace buzzer_page_template {

// The styles the controls are made of.
inline constexpr DWORD kVisible = WS_VISIBLE;
inline constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
inline constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// The group box carries WS_GROUP so that the radio group of 1001 ends before it.
inline constexpr DWORD kGroupBox = BS_GROUPBOX | WS_GROUP;
inline constexpr DWORD kLabel = SS_LEFT;
inline constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;

// In template (and tab) order. Heights of combo boxes include the drop-down list.
inline constexpr platform::DialogControl kBuzzerPageTemplateControls[] = {
    {IDC_RADIO_DISABLE_BUZZER, u"Button", kRadioFirst | kVisible, u"Disable Buzzer", 12, 12, 270, 10},
    {IDC_RADIO_OPTION_BUZZER, u"Button", kRadio | kVisible, u"Option Buzzer", 12, 27, 288, 10},
    {IDC_RADIO_INTERNAL_BUZZER, u"Button", kRadio | kVisible, u"Internal Buzzer", 12, 42, 288, 10},
    {IDC_GROUP_EVENTS, u"Button", kGroupBox | kVisible, u"", 12, 57, 360, 168},
    {IDC_STATIC_PULSE1, u"Static", kLabel | kVisible, u"When drawer 1 drive:", 18, 111, 165, 8},
    {IDC_COMBO_PULSE1_COUNT, u"ComboBox", kDropList | kVisible, u"", 186, 111, 90, 110},
    {IDC_STATIC_PULSE2, u"Static", kLabel | kVisible, u"When drawer 2 drive:", 18, 132, 165, 8},
    {IDC_COMBO_PULSE2_COUNT, u"ComboBox", kDropList | kVisible, u"", 186, 132, 90, 89},
    {IDC_STATIC_ERROR, u"Static", kLabel | kVisible, u"When error occur:", 18, 69, 165, 8},
    {IDC_COMBO_ERROR_COUNT, u"ComboBox", kDropList | kVisible, u"", 186, 69, 90, 117},
    {IDC_COMBO_ERROR_PATTERN, u"ComboBox", kDropList, u"", 285, 69, 75, 117},
    {IDC_STATIC_AUTOCUT, u"Static", kLabel | kVisible, u"When automatic paper cut drive:", 18, 90, 165, 8},
    {IDC_COMBO_AUTOCUT_COUNT, u"ComboBox", kDropList | kVisible, u"", 186, 90, 90, 97},
    {IDC_COMBO_AUTOCUT_PATTERN, u"ComboBox", kDropList | kVisible, u"", 285, 90, 75, 97},
    {IDC_COMBO_PULSE1_PATTERN, u"ComboBox", kDropList | kVisible, u"", 285, 111, 75, 110},
    {IDC_COMBO_PULSE2_PATTERN, u"ComboBox", kDropList | kVisible, u"", 285, 132, 75, 89},
    {IDC_STATIC_PAPER_END, u"Static", kLabel, u"When the roll paper ends:", 18, 153, 165, 8},
    {IDC_COMBO_PAPER_END_COUNT, u"ComboBox", kDropList, u"", 186, 153, 90, 89},
    {IDC_COMBO_PAPER_END_PATTERN, u"ComboBox", kDropList, u"", 285, 153, 75, 89},
    {IDC_STATIC_POWER_ON, u"Static", kLabel, u"When printer is powered on:", 18, 174, 165, 8},
    {IDC_COMBO_POWER_ON_COUNT, u"ComboBox", kDropList, u"", 186, 174, 90, 89},
    {IDC_COMBO_POWER_ON_PATTERN, u"ComboBox", kDropList, u"", 285, 174, 75, 89},
    {IDC_STATIC_BUZZER_TEST, u"Static", kLabel | kVisible, u"Buzzer Test:", 18, 195, 165, 8},
    {IDC_COMBO_TEST_PATTERN, u"ComboBox", kDropList | kVisible, u"", 186, 195, 90, 89},
    {IDC_BUTTON_PLAY, u"Button", kPushButton | kVisible, u"Play", 285, 195, 75, 20},
    {IDC_BUTTON_SET, u"Button", kPushButton | kVisible, u"Set", 273, 234, 90, 21},
};

}  // namespace buzzer_page_template

using buzzer_page_template::kBuzzerPageTemplateControls;

inline constexpr platform::DialogTemplate kBuzzerPageTemplate = {
    kBuzzerPageTemplateId,
    380,
    263,
    u"MS Shell Dlg",
    8,
    kDialogStyleSetFont | kDialogStyleControl | WS_CHILD,
    kBuzzerPageTemplateControls,
    std::size(kBuzzerPageTemplateControls),
};
