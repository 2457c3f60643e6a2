// How the buzzer page uses the controls of its template
// (resources/BuzzerPageTemplate.h) beyond what the template says: the
// controls it hides for its whole life, and the combo boxes it fills from the
// language texts with the codes each must offer. The page acts on these
// tables, and the localisers' checker (langcheck) reads them to tell which
// texts and item data a language file must give; a control added here is
// seen by both.
//
// Controls hidden in the template and not listed here are never shown by the
// page. Header data only; any thread.
#pragma once

#include <span>
#include <string_view>

#include "buzzer/BuzzerSettingData.h"
#include "resources/BuzzerPageIds.h"

// Hidden at the initial update and never shown again: the internal buzzer is
// not offered, and "Set" comes as the command the host sends for the button.
inline constexpr BuzzerControlId kControlsHiddenByPage[] = {IDC_RADIO_INTERNAL_BUZZER, IDC_BUTTON_SET};

// What the page does with a combo box's selection.
enum class BuzzerComboUse {
    Setting,      // gathered into the record: only the codes of its values are usable
    TestPattern,  // the pattern "Play" sounds, not stored; an item with data 0 makes "Play" do nothing
};

// A combo box the page empties at its initial update and fills with the
// language file's items, whose item data are codes of `values`.
struct BuzzerPageCombo {
    BuzzerControlId id;
    std::string_view purpose;  // what the box sets, for reports
    std::span<const BuzzerValue> values;
    BuzzerComboUse use;
};

inline constexpr BuzzerPageCombo kBuzzerPageCombos[] = {
    {IDC_COMBO_ERROR_COUNT, "error count", BuzzerValues::kErrorCount, BuzzerComboUse::Setting},
    {IDC_COMBO_AUTOCUT_COUNT, "automatic cut count", BuzzerValues::kCount, BuzzerComboUse::Setting},
    {IDC_COMBO_PULSE1_COUNT, "drawer 1 count", BuzzerValues::kCount, BuzzerComboUse::Setting},
    {IDC_COMBO_PULSE2_COUNT, "drawer 2 count", BuzzerValues::kCount, BuzzerComboUse::Setting},
    {IDC_COMBO_AUTOCUT_PATTERN, "automatic cut pattern", BuzzerValues::kPattern, BuzzerComboUse::Setting},
    {IDC_COMBO_PULSE1_PATTERN, "drawer 1 pattern", BuzzerValues::kPattern, BuzzerComboUse::Setting},
    {IDC_COMBO_PULSE2_PATTERN, "drawer 2 pattern", BuzzerValues::kPattern, BuzzerComboUse::Setting},
    {IDC_COMBO_TEST_PATTERN, "test pattern", BuzzerValues::kPattern, BuzzerComboUse::TestPattern},
};
