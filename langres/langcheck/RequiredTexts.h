// What the plug-in asks of a language file about the buzzer page: its
// controls with their window classes, template captions and how the page
// uses them, and the item data each of its combo boxes must offer (the
// messages it shows by id are kRequiredMessages in langres/LangMessages.h).
// The checker that localisers run (langcheck) compares a file with
// these tables; the tests of the shipped files use them too.
//
// Nothing is written down here twice: the controls come from the page's
// dialog template (resources/BuzzerPageTemplate.h), how the page uses them
// and the codes of its combo boxes from the page (buzzer/BuzzerPageControls.h),
// Header data, built at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "buzzer/BuzzerPageControls.h"
#include "langres/LangMessages.h"
#include "resources/BuzzerPageTemplate.h"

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

constexpr PageControlUse PageUseOf(const platform::DialogControl& control) {
    for (BuzzerControlId id : kControlsHiddenByPage)
        if (id == control.id) return PageControlUse::HiddenByPage;
    return (control.style & WS_VISIBLE) != 0 ? PageControlUse::Shown : PageControlUse::NeverShown;
}

// The controls of the buzzer page, in template order.
inline constexpr auto kBuzzerPageControls = [] {
    std::array<PageControlInfo, std::size(kBuzzerPageTemplateControls)> controls{};
    for (size_t i = 0; i < controls.size(); ++i) {
        const platform::DialogControl& control = kBuzzerPageTemplateControls[i];
        controls[i] = {control.id, control.className, control.caption ? control.caption : u"", PageUseOf(control)};
    }
    return controls;
}();

// The control of the buzzer page with this id, or null.
constexpr const PageControlInfo* FindBuzzerPageControl(int32_t id) {
    for (const PageControlInfo& control : kBuzzerPageControls)
        if (control.id == id) return &control;
    return nullptr;
}

// Whether a language file must give the control a caption: every control
// whose template caption is not empty.
constexpr bool BuzzerControlNeedsCaption(const PageControlInfo& control) { return !control.templateCaption.empty(); }

// The combo box of the buzzer page that the page fills, or null (a box
// hidden in the template, or no combo box).
constexpr const BuzzerPageCombo* FindBuzzerPageCombo(int32_t id) {
    for (const BuzzerPageCombo& combo : kBuzzerPageCombos)
        if (combo.id == id) return &combo;
    return nullptr;
}

// Besides the codes of its values, whether an item with data 0 is usable in
// the box: only in the test pattern's box, where "Play" then does nothing.
constexpr bool BuzzerComboTakesZero(const BuzzerPageCombo& combo) { return combo.use == BuzzerComboUse::TestPattern; }
