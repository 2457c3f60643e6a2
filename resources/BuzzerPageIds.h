// Identifiers of the buzzer settings page's dialog template (template 10) and
// of its controls, named as the template names them. The template itself is
// plain data in resources/BuzzerPageTemplate.h; the resource script
// resources/QUORLBUZZERSTG.rc is generated from that data and checked against it.
//
// Header only, so that the tools and tests that render or check the template
// share these names with the module.
#pragma once

inline constexpr unsigned kBuzzerPageTemplateId = 10;

// Every control of the template: its symbolic name and identifier. The enum
// and the names below are made from this one list.
#define BUZZER_PAGE_CONTROL_IDS(X)                                                      \
    X(IDC_RADIO_DISABLE_BUZZER, 1001) /* first of the radio group: radio index 0 */     \
    X(IDC_RADIO_OPTION_BUZZER, 1002)  /* radio index 1 */                               \
    X(IDC_GROUP_EVENTS, 1003)         /* frames the event rows; ends the radio group */ \
    X(IDC_STATIC_ERROR, 1004)                                                           \
    X(IDC_STATIC_AUTOCUT, 1005)                                                         \
    X(IDC_STATIC_PULSE1, 1006)                                                          \
    X(IDC_STATIC_PULSE2, 1007)                                                          \
    X(IDC_COMBO_AUTOCUT_COUNT, 1008)                                                    \
    X(IDC_COMBO_PULSE1_COUNT, 1009)                                                     \
    X(IDC_COMBO_PULSE2_COUNT, 1010)                                                     \
    X(IDC_COMBO_ERROR_COUNT, 1014)                                                      \
    X(IDC_BUTTON_SET, 1015)                                                             \
    X(IDC_RADIO_INTERNAL_BUZZER, 1016) /* radio index 2 */                              \
    X(IDC_COMBO_ERROR_PATTERN, 1017)                                                    \
    X(IDC_COMBO_AUTOCUT_PATTERN, 1018)                                                  \
    X(IDC_COMBO_PULSE1_PATTERN, 1019)                                                   \
    X(IDC_COMBO_PULSE2_PATTERN, 1020)                                                   \
    X(IDC_STATIC_PAPER_END, 1021)                                                       \
    X(IDC_COMBO_PAPER_END_COUNT, 1022)                                                  \
    X(IDC_COMBO_PAPER_END_PATTERN, 1023)                                                \
    X(IDC_STATIC_POWER_ON, 1024)                                                        \
    X(IDC_COMBO_POWER_ON_COUNT, 1025)                                                   \
    X(IDC_COMBO_POWER_ON_PATTERN, 1026)                                                 \
    X(IDC_STATIC_BUZZER_TEST, 1027)                                                     \
    X(IDC_COMBO_TEST_PATTERN, 1028)                                                     \
    X(IDC_BUTTON_PLAY, 1029)

enum BuzzerControlId : int {
#define BUZZER_PAGE_CONTROL_ID(name, id) name = id,
    BUZZER_PAGE_CONTROL_IDS(BUZZER_PAGE_CONTROL_ID)
#undef BUZZER_PAGE_CONTROL_ID
};

inline constexpr const char* kBuzzerPageTemplateName = "IDD_BUZZERSTG";

// The symbolic name of a control of the template, or null.
constexpr const char* BuzzerControlName(int id) {
    switch (id) {
#define BUZZER_PAGE_CONTROL_NAME(name, value) \
    case name:                                \
        return #name;
        BUZZER_PAGE_CONTROL_IDS(BUZZER_PAGE_CONTROL_NAME)
#undef BUZZER_PAGE_CONTROL_NAME
        default:
            return nullptr;
    }
}
