// Result codes of the plug-in host interface: the exports, the view
// controller and the plug-in data operations. They use 0 for success and
// negative codes for failures; the page hooks they pass through use 1 for
// success. Results of the host and the engine pass through unchanged.
#pragma once

#include <cstdint>

namespace PluginResult {
inline constexpr int32_t kOk = 0;
// The page hooks and GetDependPluginData answer 1 for success; so do function
// codes 6, 35 and 49, and ChangeMenuState(2)/(3) for a page shown or focused.
inline constexpr int32_t kPageOk = 1;
// No controller, no such data-manager entry, no active page, an unknown
// menu-state type, or a data type the plug-in does not own.
inline constexpr int32_t kNotFound = -1;
// Finalize before a successful Initialize.
inline constexpr int32_t kNotInitialized = -2;
// Initialize a second time, or with no host context.
inline constexpr int32_t kAlreadyDone = -3;
// OpenEngine gave no handle.
inline constexpr int32_t kNoEngine = -4;
// ApplyPluginDataDefaults with a null record.
inline constexpr int32_t kNullRecord = -5;
// LeavePage: the user chose to stay on the page.
inline constexpr int32_t kUserStays = -5;
// GetPluginInfo with a null record pointer.
inline constexpr int32_t kNullOutput = -6;
// CallFunction with a code the plug-in does not know, or a page code while no
// page is active.
inline constexpr int32_t kUnknownFunction = -9995;
}  // namespace PluginResult
