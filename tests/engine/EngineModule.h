// The engine module as a host loads it: LoadLibraryW by path, every operation
// found by ordinal with GetProcAddress(MAKEINTRESOURCEA(n)). Shared by the
// engine test suites. The module is freed when the object goes.
#pragma once

#include <cstring>
#include <string>

#include "buzzer/BuzzerSettingEngine.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

#ifndef ENGINE_MODULE_PATH
#error "ENGINE_MODULE_PATH must name the built BuzzerSettingEngine module"
#endif

class EngineModule {
public:
    EngineModule() {
        module = LoadLibraryW(reinterpret_cast<LPCWSTR>(platform::Utf8ToUtf16(ENGINE_MODULE_PATH).c_str()));
        if (!module) return;
        Open = reinterpret_cast<OpenEngineFn>(Find(kOrdinalOpenEngine));
        Close = reinterpret_cast<CloseEngineFn>(Find(kOrdinalCloseEngine));
        SetCallback = reinterpret_cast<SetProgressCallbackFn>(Find(kOrdinalSetProgressCallback));
        ClearCallback = reinterpret_cast<ClearProgressCallbackFn>(Find(kOrdinalClearProgressCallback));
        Read = reinterpret_cast<ReadBuzzerSettingsFn>(Find(kOrdinalReadBuzzerSettings));
        Write = reinterpret_cast<WriteBuzzerSettingsFn>(Find(kOrdinalWriteBuzzerSettings));
        Test = reinterpret_cast<TestBuzzerFn>(Find(kOrdinalTestBuzzer));
    }
    ~EngineModule() {
        if (module) FreeLibrary(module);
    }
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    bool Complete() const { return module && Open && Close && SetCallback && ClearCallback && Read && Write && Test; }
    FARPROC Find(WORD ordinal) const { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); }
    HMODULE Handle() const { return module; }

    OpenEngineFn Open = nullptr;
    CloseEngineFn Close = nullptr;
    SetProgressCallbackFn SetCallback = nullptr;
    ClearProgressCallbackFn ClearCallback = nullptr;
    ReadBuzzerSettingsFn Read = nullptr;
    WriteBuzzerSettingsFn Write = nullptr;
    TestBuzzerFn Test = nullptr;

private:
    HMODULE module = nullptr;
};

// A settings block as the plug-in builds it: the eight words, 255, zeros.
struct SettingsBlock {
    uint8_t bytes[kEngineSettingsBlockSize] = {};

    static SettingsBlock Of(const uint16_t (&words)[8]) {
        SettingsBlock b;
        for (int i = 0; i < 8; ++i) {
            b.bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
            b.bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
        }
        b.bytes[16] = 255;
        return b;
    }
    // What the plug-in hands to a read: zeros and 255 at byte 16.
    static SettingsBlock ForRead() {
        SettingsBlock b;
        b.bytes[16] = 255;
        return b;
    }
    bool operator==(const SettingsBlock& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    bool SameSettings(const SettingsBlock& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }
    bool SameTail(const SettingsBlock& o) const { return std::memcmp(bytes + 16, o.bytes + 16, 20) == 0; }
};
