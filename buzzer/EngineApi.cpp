#include "buzzer/EngineApi.h"

#include <cstring>

namespace EngineApi {
namespace {

template <typename Fn>
Fn Resolve(HMODULE module, WORD ordinal)
{
    return reinterpret_cast<Fn>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

// Owns the engine module for the plug-in's life: the plug-in's static
// objects are destroyed when the plug-in is unloaded, after its
// ExitInstance has closed the engine for the last time.
class EngineModule {
public:
    EngineModule()
    {
        functions_.module = LoadLibraryW(reinterpret_cast<LPCWSTR>(kEngineModuleName));
        if (functions_.module == nullptr)
            return;
        HMODULE m = functions_.module;
        functions_.openEngine = Resolve<OpenEngineFn>(m, kOrdinalOpenEngine);
        functions_.closeEngine = Resolve<CloseEngineFn>(m, kOrdinalCloseEngine);
        functions_.setProgressCallback = Resolve<SetProgressCallbackFn>(m, kOrdinalSetProgressCallback);
        functions_.clearProgressCallback = Resolve<ClearProgressCallbackFn>(m, kOrdinalClearProgressCallback);
        functions_.readBuzzerSettings = Resolve<ReadBuzzerSettingsFn>(m, kOrdinalReadBuzzerSettings);
        functions_.writeBuzzerSettings = Resolve<WriteBuzzerSettingsFn>(m, kOrdinalWriteBuzzerSettings);
        functions_.testBuzzer = Resolve<TestBuzzerFn>(m, kOrdinalTestBuzzer);
    }
    ~EngineModule()
    {
        if (functions_.module != nullptr)
            FreeLibrary(functions_.module);
    }
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    const Functions& functions() const { return functions_; }

private:
    Functions functions_;
};

}  // namespace

const Functions& Get()
{
    static const EngineModule engine;
    return engine.functions();
}

bool IsAvailable()
{
    const Functions& f = Get();
    return f.module != nullptr && f.openEngine && f.closeEngine && f.setProgressCallback &&
           f.clearProgressCallback && f.readBuzzerSettings && f.writeBuzzerSettings && f.testBuzzer;
}

EngineHandle OpenEngine(PrinterPort* port)
{
    const Functions& f = Get();
    return f.openEngine != nullptr ? f.openEngine(port) : 0;
}

void CloseEngine(EngineHandle* handle)
{
    if (handle == nullptr || *handle == 0)
        return;
    const Functions& f = Get();
    if (f.closeEngine != nullptr)
        f.closeEngine(handle);
    // The plug-in treats any nonzero handle as open; whatever the engine did,
    // this one is closed now.
    *handle = 0;
}

void SetProgressCallback(EngineHandle handle, EngineProgressCallback callback, void* context)
{
    const Functions& f = Get();
    if (f.setProgressCallback != nullptr)
        f.setProgressCallback(handle, callback, context);
}

void ClearProgressCallback(EngineHandle handle)
{
    const Functions& f = Get();
    if (f.clearProgressCallback != nullptr)
        f.clearProgressCallback(handle);
}

int32_t ReadBuzzerSettings(EngineHandle handle, uint8_t* block)
{
    const Functions& f = Get();
    return f.readBuzzerSettings != nullptr ? f.readBuzzerSettings(handle, block) : kEngineUnavailable;
}

int32_t WriteBuzzerSettings(EngineHandle handle, uint8_t* block)
{
    const Functions& f = Get();
    return f.writeBuzzerSettings != nullptr ? f.writeBuzzerSettings(handle, block) : kEngineUnavailable;
}

int32_t TestBuzzer(EngineHandle handle, uint8_t* block)
{
    const Functions& f = Get();
    return f.testBuzzer != nullptr ? f.testBuzzer(handle, block) : kEngineUnavailable;
}

void FillSettingsBlock(const BuzzerSettingData& record, uint8_t (&block)[kEngineSettingsBlockSize])
{
    std::memset(block, 0, sizeof block);
    std::memcpy(block, reinterpret_cast<const uint8_t*>(&record) + kBuzzerSettingsOffset, kBuzzerSettingsBytes);
    const uint32_t marker = kEngineBlockMarker;
    std::memcpy(block + kBuzzerSettingsBytes, &marker, sizeof marker);
}

void FillTestBlock(uint8_t pattern, uint8_t (&block)[kEngineTestBlockSize])
{
    block[0] = pattern;
    block[1] = 1;
}

}  // namespace EngineApi
