// SetStage: the words of each stage of a "Set", for every face that shows the
// progress (the terminal's box, the Windows host's dialog). Which stage a
// progress value belongs to is the page's own business, beside its timings
// (formview/CommStages.h): below 40 the settings are being written; 40 to 49
// the printer, which took them, restarts (the first wait); 50 to 79 the page
// asks whether it is back and waits for it to be ready; from 80 it reads the
// settings back; 100, which the page reports at the end whatever the
// outcome, is the finish.
//
// No state; any thread.
#pragma once

#include "formview/CommStages.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

using ::SetStage;
using ::StageOfProgress;

UiText StageText(SetStage stage);

}  // namespace larkspur
