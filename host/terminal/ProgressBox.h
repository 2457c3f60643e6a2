// ProgressBox: the box the terminal front end shows over the page while "Set"
// runs: a sentence that says what the printer is doing, a bar and a
// percentage.
//
// The sentence follows the page's stages, which its progress values give
// away (formview/CommStages.h, the bands; SetStage.h, their sentences). The
// page reports 100 at the end whatever the outcome, so 100 does not fill the
// bar: it keeps its place and the box says it is finishing; the box closes
// when the run ends, before any message about a failure appears.
//
// No state; any thread.
#pragma once

#include "host/session/SetStage.h"
#include "host/session/UtilityTexts.h"
#include "host/terminal/CellCanvas.h"

namespace larkspur {

// What the box shows: the bar's value and the stage.
struct ProgressView {
    int bar = 0;
    SetStage stage = SetStage::kWriting;
    // The sentence: the stage's, or what the session knows beyond the value
    // (LarkspurSession::ProgressWords).
    UiText words = UiText::kStageWriting;
};

// The view after the page reported `percent` (0 to 100), with the words of
// its stage.
ProgressView AdvanceProgress(ProgressView view, int percent);

// Draws the box in the middle of the canvas.
void DrawProgressBox(CellCanvas& canvas, const ProgressView& view);

}  // namespace larkspur
