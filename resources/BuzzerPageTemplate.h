// Dialog template 10 of the module: the buzzer settings page, as plain data.
// This is the one source of the page's layout. The module registers it as its
// dialog resource 10; resources/QUORLBUZZERSTG.rc is generated from it (the
// page tests render the registered template and compare it with that script),
// and the page's window tree is made from it by the form view.
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "platform/win32.h"

#include "resources/BuzzerPageIds.h"

// Dialog styles of a child form (Win32 values; the platform header does not
// need them, the resource script names them).
inline constexpr DWORD kDialogStyleSetFont = 0x00000040;  // DS_SETFONT
inline constexpr DWORD kDialogStyleControl = 0x00000400;  // DS_CONTROL

extern const platform::DialogTemplate kBuzzerPageTemplate;
