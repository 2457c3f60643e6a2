// EngineApi: the plug-in's view of the engine library BuzzerSettingEngine.
// The engine exports its seven operations by ordinal only; the plug-in loads
// the module once, by its bare name (found beside the plug-in module), and
// resolves ordinals 2 to 8 with GetProcAddress(MAKEINTRESOURCEA(n)).
//
// When the module or one of its ordinals cannot be found, the plug-in still
// works as far as it can: OpenEngine answers 0 (so Initialize and
// InitializeEngine report -4), CloseEngine clears the handle, the callback
// operations do nothing, and the settings and test operations answer
// kEngineUnavailable, which the page treats as any other engine failure.
//
// Loading happens at the first call (thread safe); the engine module stays
// loaded until Unload, which the plug-in's application object calls when the
// plug-in is detached. The wrappers add no locking around the engine's calls:
// the plug-in never calls the engine from two threads at once.
#pragma once

#include <cstdint>

#include "buzzer/BuzzerSettingData.h"
#include "buzzer/BuzzerSettingEngine.h"
#include "platform/win32.h"

class PrinterPort;

namespace EngineApi {

// The module's name, without extension.
inline constexpr const char16_t* kEngineModuleName = u"BuzzerSettingEngine";

// What the settings and test operations answer when the engine is missing.
inline constexpr int32_t kEngineUnavailable = -4;

// The resolved operations; a member is null when its ordinal was not found.
struct Functions {
    HMODULE module = nullptr;
    OpenEngineFn openEngine = nullptr;
    CloseEngineFn closeEngine = nullptr;
    SetProgressCallbackFn setProgressCallback = nullptr;
    ClearProgressCallbackFn clearProgressCallback = nullptr;
    ReadBuzzerSettingsFn readBuzzerSettings = nullptr;
    WriteBuzzerSettingsFn writeBuzzerSettings = nullptr;
    TestBuzzerFn testBuzzer = nullptr;
};

// Loads the engine at the first call and answers the table (the same object
// for the plug-in's life).
const Functions& Get();

// Releases the engine module; the next call loads it again. Only for the
// plug-in's detach, when no engine handle is open any more.
void Unload();

// Ordinal 2: an engine handle for the port, 0 on failure (also without an
// engine module or with a null port, which the engine refuses itself).
EngineHandle OpenEngine(PrinterPort* port);
// Ordinal 3: closes the engine and sets *handle to 0; ignores a null pointer
// and a handle of 0.
void CloseEngine(EngineHandle* handle);
// Ordinals 4 and 5.
void SetProgressCallback(EngineHandle handle, EngineProgressCallback callback, void* context);
void ClearProgressCallback(EngineHandle handle);
// Ordinals 6, 7, 8: 1 (kEngineOk) for success; the engine's failures pass
// through; kEngineUnavailable without an engine.
int32_t ReadBuzzerSettings(EngineHandle handle, uint8_t* block);
int32_t WriteBuzzerSettings(EngineHandle handle, uint8_t* block);
int32_t TestBuzzer(EngineHandle handle, uint8_t* block);

// The 36-byte settings block of a record: its eight words, 255 as a 32-bit
// word at byte 16, zero from byte 20.
void FillSettingsBlock(const BuzzerSettingData& record, uint8_t (&block)[kEngineSettingsBlockSize]);
// The 2-byte test block: the pattern code, then 1.
void FillTestBlock(uint8_t pattern, uint8_t (&block)[kEngineTestBlockSize]);

}  // namespace EngineApi
