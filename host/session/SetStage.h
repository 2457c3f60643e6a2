// SetStage: the stage of a "Set" that a progress value of the page gives
// away, and the words for it, for every face that shows the progress (the
// terminal's box, the Windows host's dialog): below 40 the settings are being
// written; 40 to 49 the printer, which took them, restarts (the first wait);
// 50 to 59 the page asks whether it is back; from 60 it reads the settings
// back; 100, which the page reports at the end whatever the outcome, is the
// finish.
//
// No state; any thread.
#pragma once

#include "host/session/UtilityTexts.h"

namespace larkspur {

enum class SetStage { kWriting, kRestarting, kPolling, kReadingBack, kFinishing };

// The stage a progress value of "Set" belongs to.
SetStage StageOfProgress(int percent);
UiText StageText(SetStage stage);

}  // namespace larkspur
