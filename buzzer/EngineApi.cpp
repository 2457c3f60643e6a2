// The engine module loaded once by its bare name and its ordinals resolved, the
// seven operations called through them, and the blocks they take built from
// the record and the test pattern.
#include <cstring>
#include <mutex>

#include "buzzer/EngineApi.h"

namespace EngineApi {
namespace {

template <typename Fn>
Fn Resolve(HMODULE module, WORD ordinal) {
    return reinterpret_cast<Fn>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

// The engine module is loaded at the first use and released by Unload, which
// the application object calls at the plug-in's detach, after the controller
// has closed the engine for the last time (rather than in a static destructor,
// which would nest the engine's unload inside the plug-in's own).
//
// The module loader takes its own lock, and Unload runs while the loader
// holds it (inside the plug-in's detach), so this lock is never held across a
// call into the loader: that would order the two locks both ways.
std::mutex& StateLock() {
    static std::mutex lock;
    return lock;
}
Functions loadedFunctions;
bool loadAttempted = false;

Functions LoadFunctions() {
    Functions f;
    HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>(kEngineModuleName));
    if (m == nullptr) return f;
    f.module = m;
    f.openEngine = Resolve<OpenEngineFn>(m, kOrdinalOpenEngine);
    f.closeEngine = Resolve<CloseEngineFn>(m, kOrdinalCloseEngine);
    f.setProgressCallback = Resolve<SetProgressCallbackFn>(m, kOrdinalSetProgressCallback);
    f.clearProgressCallback = Resolve<ClearProgressCallbackFn>(m, kOrdinalClearProgressCallback);
    f.readBuzzerSettings = Resolve<ReadBuzzerSettingsFn>(m, kOrdinalReadBuzzerSettings);
    f.writeBuzzerSettings = Resolve<WriteBuzzerSettingsFn>(m, kOrdinalWriteBuzzerSettings);
    f.testBuzzer = Resolve<TestBuzzerFn>(m, kOrdinalTestBuzzer);
    return f;
}

}  // namespace

const Functions& Get() {
    {
        std::lock_guard<std::mutex> guard(StateLock());
        if (loadAttempted) return loadedFunctions;
    }
    Functions fresh = LoadFunctions();
    {
        std::lock_guard<std::mutex> guard(StateLock());
        if (!loadAttempted) {
            loadedFunctions = fresh;
            loadAttempted = true;
            return loadedFunctions;
        }
    }
    // Another thread published its load first; give back this reference.
    if (fresh.module != nullptr) FreeLibrary(fresh.module);
    std::lock_guard<std::mutex> guard(StateLock());
    return loadedFunctions;
}

void Unload() {
    Functions old;
    {
        std::lock_guard<std::mutex> guard(StateLock());
        old = loadedFunctions;
        loadedFunctions = Functions{};
        loadAttempted = false;
    }
    if (old.module != nullptr) FreeLibrary(old.module);
}

EngineHandle OpenEngine(PrinterPort* port) {
    const Functions& f = Get();
    return f.openEngine != nullptr ? f.openEngine(port) : 0;
}

void CloseEngine(EngineHandle* handle) {
    if (handle == nullptr || *handle == 0) return;
    const Functions& f = Get();
    if (f.closeEngine != nullptr) f.closeEngine(handle);
    // The plug-in treats any nonzero handle as open; whatever the engine did,
    // this one is closed now.
    *handle = 0;
}

void SetProgressCallback(EngineHandle handle, EngineProgressCallback callback, void* context) {
    const Functions& f = Get();
    if (f.setProgressCallback != nullptr) f.setProgressCallback(handle, callback, context);
}

void ClearProgressCallback(EngineHandle handle) {
    const Functions& f = Get();
    if (f.clearProgressCallback != nullptr) f.clearProgressCallback(handle);
}

int32_t ReadBuzzerSettings(EngineHandle handle, uint8_t* block) {
    const Functions& f = Get();
    return f.readBuzzerSettings != nullptr ? f.readBuzzerSettings(handle, block) : kEngineUnavailable;
}

int32_t WriteBuzzerSettings(EngineHandle handle, uint8_t* block) {
    const Functions& f = Get();
    return f.writeBuzzerSettings != nullptr ? f.writeBuzzerSettings(handle, block) : kEngineUnavailable;
}

int32_t TestBuzzer(EngineHandle handle, uint8_t* block) {
    const Functions& f = Get();
    return f.testBuzzer != nullptr ? f.testBuzzer(handle, block) : kEngineUnavailable;
}

void FillSettingsBlock(const BuzzerSettingData& record, uint8_t (&block)[kEngineSettingsBlockSize]) {
    std::memset(block, 0, sizeof block);
    std::memcpy(block, reinterpret_cast<const uint8_t*>(&record) + kBuzzerSettingsOffset, kBuzzerSettingsBytes);
    const uint32_t marker = kEngineBlockMarker;
    std::memcpy(block + kBuzzerSettingsBytes, &marker, sizeof marker);
}

void FillTestBlock(uint8_t pattern, uint8_t (&block)[kEngineTestBlockSize]) {
    block[0] = pattern;
    block[1] = 1;
}

}  // namespace EngineApi
