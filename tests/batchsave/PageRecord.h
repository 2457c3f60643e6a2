// The buzzer page's current record, reached through the page pointer that
// FORMVIEWDLL_GetActiveView gives the host. The tests look at it where no
// export shows it (a restore that did not reach the data manager).
//
// The page class's type information stays inside the plug-in module (its
// only dynamic symbol is the export table), so the sanitizer's dynamic-type
// check of the downcast cannot be made here; the cast itself is exact, since
// the active view is always a CBUZZERSTGView.
#pragma once

#include "buzzer/BuzzerSettingData.h"
#include "buzzer/CBUZZERSTGView.h"
#include "formview/CCommonFormView.h"

namespace BatchSaveTest {

__attribute__((no_sanitize("vptr"))) inline BuzzerSettingData& CurrentRecordOf(void* activeView) {
    auto* page = static_cast<CCommonFormView*>(activeView);
    return static_cast<CBUZZERSTGView*>(page)->currentData;
}

}  // namespace BatchSaveTest
