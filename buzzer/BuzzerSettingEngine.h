// The engine library BuzzerSettingEngine: seven operations exported by
// ordinal only (2 to 8), each with a signed 32-bit result, callee-pops on
// 32-bit x86. Shared by the plug-in (which imports them by ordinal) and the
// engine (which exports them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formview/EngineTypes.h"
#include "platform/win32.h"

class PrinterPort;

inline constexpr size_t kEngineSettingsBlockSize = 36;  // bytes 0-15 the eight words, 16-19 = 255, 20-35 zero
inline constexpr size_t kEngineTestBlockSize = 2;       // pattern code 1-5, then 1
inline constexpr uint32_t kEngineBlockMarker = 255;

inline constexpr int32_t kEngineOk = 1;

enum EngineOrdinal : WORD {
    kOrdinalOpenEngine = 2,
    kOrdinalCloseEngine = 3,
    kOrdinalSetProgressCallback = 4,
    kOrdinalClearProgressCallback = 5,
    kOrdinalReadBuzzerSettings = 6,
    kOrdinalWriteBuzzerSettings = 7,
    kOrdinalTestBuzzer = 8,
};

using OpenEngineFn = EngineHandle(WINAPI*)(PrinterPort* port);  // 0 = failure
using CloseEngineFn = int32_t(WINAPI*)(EngineHandle* handle);   // clears it; ignores 0
using SetProgressCallbackFn = int32_t(WINAPI*)(EngineHandle handle, EngineProgressCallback callback, void* context);
using ClearProgressCallbackFn = int32_t(WINAPI*)(EngineHandle handle);
using ReadBuzzerSettingsFn = int32_t(WINAPI*)(EngineHandle handle, uint8_t* block);   // 36 bytes; 1 = read
using WriteBuzzerSettingsFn = int32_t(WINAPI*)(EngineHandle handle, uint8_t* block);  // 36 bytes; 1 = written
using TestBuzzerFn = int32_t(WINAPI*)(EngineHandle handle, uint8_t* block);           // 2 bytes; 1 = sounded
