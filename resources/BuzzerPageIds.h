// Identifiers of the buzzer settings page's dialog template (template 10) and
// of its controls, named as the template names them. The template itself is
// plain data in resources/BuzzerPageTemplate.h; the resource script
// resources/QUORLBUZZERSTG.rc is generated from that data and checked against it.
//
// Header only, so that the tools and tests that render or check the template
// share these names with the module.
#pragma once

inline constexpr unsigned kBuzzerPageTemplateId = 10;

enum BuzzerControlId : int {
    IDC_RADIO_DISABLE_BUZZER = 1001,  // first radio of the group (WS_GROUP), radio index 0
    IDC_RADIO_OPTION_BUZZER = 1002,   // radio index 1
    IDC_GROUP_EVENTS = 1003,          // frames the event rows; ends the radio group
    IDC_STATIC_ERROR = 1004,
    IDC_STATIC_AUTOCUT = 1005,
    IDC_STATIC_PULSE1 = 1006,
    IDC_STATIC_PULSE2 = 1007,
    IDC_COMBO_AUTOCUT_COUNT = 1008,
    IDC_COMBO_PULSE1_COUNT = 1009,
    IDC_COMBO_PULSE2_COUNT = 1010,
    IDC_COMBO_ERROR_COUNT = 1014,
    IDC_BUTTON_SET = 1015,
    IDC_RADIO_INTERNAL_BUZZER = 1016,  // radio index 2; hidden at the initial update
    IDC_COMBO_ERROR_PATTERN = 1017,    // hidden in the template
    IDC_COMBO_AUTOCUT_PATTERN = 1018,
    IDC_COMBO_PULSE1_PATTERN = 1019,
    IDC_COMBO_PULSE2_PATTERN = 1020,
    IDC_STATIC_PAPER_END = 1021,         // hidden in the template
    IDC_COMBO_PAPER_END_COUNT = 1022,    // hidden in the template
    IDC_COMBO_PAPER_END_PATTERN = 1023,  // hidden in the template
    IDC_STATIC_POWER_ON = 1024,          // hidden in the template
    IDC_COMBO_POWER_ON_COUNT = 1025,     // hidden in the template
    IDC_COMBO_POWER_ON_PATTERN = 1026,   // hidden in the template
    IDC_STATIC_BUZZER_TEST = 1027,
    IDC_COMBO_TEST_PATTERN = 1028,
    IDC_BUTTON_PLAY = 1029,
};

inline constexpr const char* kBuzzerPageTemplateName = "IDD_BUZZERSTG";

// The symbolic name of a control of the template, or null.
constexpr const char* BuzzerControlName(int id) {
    switch (id) {
        case IDC_RADIO_DISABLE_BUZZER:
            return "IDC_RADIO_DISABLE_BUZZER";
        case IDC_RADIO_OPTION_BUZZER:
            return "IDC_RADIO_OPTION_BUZZER";
        case IDC_GROUP_EVENTS:
            return "IDC_GROUP_EVENTS";
        case IDC_STATIC_ERROR:
            return "IDC_STATIC_ERROR";
        case IDC_STATIC_AUTOCUT:
            return "IDC_STATIC_AUTOCUT";
        case IDC_STATIC_PULSE1:
            return "IDC_STATIC_PULSE1";
        case IDC_STATIC_PULSE2:
            return "IDC_STATIC_PULSE2";
        case IDC_COMBO_AUTOCUT_COUNT:
            return "IDC_COMBO_AUTOCUT_COUNT";
        case IDC_COMBO_PULSE1_COUNT:
            return "IDC_COMBO_PULSE1_COUNT";
        case IDC_COMBO_PULSE2_COUNT:
            return "IDC_COMBO_PULSE2_COUNT";
        case IDC_COMBO_ERROR_COUNT:
            return "IDC_COMBO_ERROR_COUNT";
        case IDC_BUTTON_SET:
            return "IDC_BUTTON_SET";
        case IDC_RADIO_INTERNAL_BUZZER:
            return "IDC_RADIO_INTERNAL_BUZZER";
        case IDC_COMBO_ERROR_PATTERN:
            return "IDC_COMBO_ERROR_PATTERN";
        case IDC_COMBO_AUTOCUT_PATTERN:
            return "IDC_COMBO_AUTOCUT_PATTERN";
        case IDC_COMBO_PULSE1_PATTERN:
            return "IDC_COMBO_PULSE1_PATTERN";
        case IDC_COMBO_PULSE2_PATTERN:
            return "IDC_COMBO_PULSE2_PATTERN";
        case IDC_STATIC_PAPER_END:
            return "IDC_STATIC_PAPER_END";
        case IDC_COMBO_PAPER_END_COUNT:
            return "IDC_COMBO_PAPER_END_COUNT";
        case IDC_COMBO_PAPER_END_PATTERN:
            return "IDC_COMBO_PAPER_END_PATTERN";
        case IDC_STATIC_POWER_ON:
            return "IDC_STATIC_POWER_ON";
        case IDC_COMBO_POWER_ON_COUNT:
            return "IDC_COMBO_POWER_ON_COUNT";
        case IDC_COMBO_POWER_ON_PATTERN:
            return "IDC_COMBO_POWER_ON_PATTERN";
        case IDC_STATIC_BUZZER_TEST:
            return "IDC_STATIC_BUZZER_TEST";
        case IDC_COMBO_TEST_PATTERN:
            return "IDC_COMBO_TEST_PATTERN";
        case IDC_BUTTON_PLAY:
            return "IDC_BUTTON_PLAY";
        default:
            return nullptr;
    }
}
