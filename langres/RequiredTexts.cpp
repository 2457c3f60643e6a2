/*
 * Searches the constant tables of the buzzer page by id; the pointers returned refer to the table
 * entries themselves, and an unknown id gives null.
 */
#include "langres/RequiredTexts.h"

const PageControlInfo* FindBuzzerPageControl(int32_t id) {
    for (const PageControlInfo& control : kBuzzerPageControls)
        if (control.id == id) return &control;
    return nullptr;
}

bool BuzzerControlNeedsCaption(const PageControlInfo& control) { return !control.templateCaption.empty(); }

const RequiredComboItems* FindBuzzerPageCombo(int32_t id) {
    for (const RequiredComboItems& combo : kBuzzerPageCombos)
        if (combo.id == id) return &combo;
    return nullptr;
}
