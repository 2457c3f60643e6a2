// The engine handle and the progress callback as the form-view framework
// holds and forwards them: the controller keeps the handle its plug-in's
// engine gave it, every page's communication block a copy of it, and the
// block's progress callback is what the engine reports through. Shared by
// the plug-in, the host and the engine (buzzer/BuzzerSettingEngine.h builds
// its operations on these).
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Opaque 32-bit engine handle; 0 = no engine.
using EngineHandle = uint32_t;

// Progress callback: a whole percentage and the caller's context.
// Callee-pops on 32-bit x86, so the engine can call it.
using EngineProgressCallback = int32_t(WINAPI*)(int32_t percent, void* context);
