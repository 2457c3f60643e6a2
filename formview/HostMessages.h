// Window messages exchanged between the plug-in and its host, and the ready
// printer states. Shared by the plug-in and the host.
#pragma once

#include <cstdint>

#include "platform/win32.h"

inline constexpr UINT UWM_CREATE_PROGRESS = WM_USER + 100;  // 1124 -> progress window handle, 0 = none
inline constexpr UINT UWM_RUN_PROGRESS = WM_USER + 101;  // 1125, wParam = ProgressWaitBlock*, lParam = worker parameter
inline constexpr UINT UWM_SET_PROGRESS = WM_USER + 103;  // 1127, wParam = percent, to the progress window
inline constexpr UINT UWM_GET_PRINTER_STATE = WM_USER + 201;  // 1225, wParam = int32_t* state
inline constexpr UINT UWM_SETTINGS_SAVED = WM_USER + 2001;    // 3025

static_assert(UWM_CREATE_PROGRESS == 1124 && UWM_RUN_PROGRESS == 1125 && UWM_SET_PROGRESS == 1127 &&
              UWM_GET_PRINTER_STATE == 1225 && UWM_SETTINGS_SAVED == 3025);

// The child id of the page window that the plug-in creates in the host's container window.
inline constexpr int32_t kHostPageWindowId = 10;
// The caption of the plug-in's message boxes: the utility's name, which the host shows as its title.
inline constexpr const char16_t* kUtilityName = u"Larkspur Utility";

// The printer states that count as ready; any other number is not ready.
inline constexpr int32_t kReadyStates[] = {0, 18, 19, 20, 21, 100};

constexpr bool IsReadyState(int32_t state) {
    for (int32_t s : kReadyStates)
        if (s == state) return true;
    return false;
}

// Handed to the host with UWM_RUN_PROGRESS and kept alive until that message
// returns. In a 32-bit build it is 16 bytes: two addresses, then 1 and 100.
struct ProgressWaitBlock {
    HANDLE* threadHandle;   // the host reads the worker's thread handle through it
    HANDLE* progressEvent;  // set at every progress report
    int32_t one;            // 1
    int32_t hundred;        // 100
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ProgressWaitBlock) == 16);
#endif
