// ProgressBox: the box the terminal front end shows over the page while "Set"
// runs: a bar and the percentage the plug-in's worker last reported.
//
// No state; any thread.
#pragma once

#include "host/larkspur/CellCanvas.h"

namespace larkspur {

// Draws the box in the middle of the canvas; percent from 0 to 100.
void DrawProgressBox(CellCanvas& canvas, int percent);

}  // namespace larkspur
