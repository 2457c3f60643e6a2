// Renders a dialog template as the text of a resource script (a DIALOGEX
// statement with one CONTROL line per control, and #defines for the ids), the
// form in which resources/QUORLBUZZERSTG.rc is kept. The buzzer-page-rc
// program writes that file from the module's template; the page tests render
// the template again and compare, so the script never drifts from the data.
#pragma once

#include <string>

#include "platform/platform.h"

// Style bits as the script names them, for a control of the given class.
std::string RenderControlStyle(const char16_t* className, DWORD style);
// The whole script for the buzzer page's template.
std::string RenderBuzzerResourceScript(const platform::DialogTemplate& dialogTemplate);
