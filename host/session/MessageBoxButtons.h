// MessageBoxButtons: the buttons a message box of a given MB_ type shows, in
// the order it shows them, which one is the default, and their names. Both
// front ends present boxes from this, so a script's `answer no` and a key
// press choose among the same buttons.
//
// No state; any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace larkspur {

// IDOK, IDCANCEL, IDYES, ... in display order; an unknown type shows OK.
std::vector<int> ButtonsOf(UINT type);
// The default button (MB_DEFBUTTON1..3 within the buttons shown).
int DefaultButtonOf(UINT type);
// "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore".
std::string ButtonName(int id);
bool HasButton(UINT type, int id);

}  // namespace larkspur
