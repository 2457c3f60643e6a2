// Reads the settings a printer holds through the engine's own read, on the host's port, without the page and without
// writing.
#include "host/session/PrinterRead.h"

#include <cstring>

#include "batchsave/BatchSaveKeys.h"
#include "buzzer/BuzzerSettingEngine.h"
#include "formview/PrinterPort.h"
#include "platform/win32.h"

namespace larkspur {

namespace {

// What a missing engine module or ordinal answers, as the plug-in's own
// wrappers answer it.
constexpr int32_t kEngineUnavailable = -4;

template <typename Fn>
Fn Resolve(HMODULE module, WORD ordinal) {
    return reinterpret_cast<Fn>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

// The module is held only for the read: the plug-in holds its own reference
// for as long as it runs, so this load finds the module already there.
class EngineModule {
public:
    explicit EngineModule(const std::u16string& path) : module(LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()))) {
        if (module == nullptr) return;
        open = Resolve<OpenEngineFn>(module, kOrdinalOpenEngine);
        close = Resolve<CloseEngineFn>(module, kOrdinalCloseEngine);
        read = Resolve<ReadBuzzerSettingsFn>(module, kOrdinalReadBuzzerSettings);
    }
    ~EngineModule() {
        if (module != nullptr) FreeLibrary(module);
    }
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    bool Usable() const { return open != nullptr && close != nullptr && read != nullptr; }

    HMODULE module;
    OpenEngineFn open = nullptr;
    CloseEngineFn close = nullptr;
    ReadBuzzerSettingsFn read = nullptr;
};

}  // namespace

bool PrinterSettings::Read() const { return result == kEngineOk; }

std::u16string EngineModuleBeside(const std::u16string& pluginPath) {
#if defined(_WIN32)
    constexpr const char16_t* kEngineFile = u"BuzzerSettingEngine.dll";
#else
    constexpr const char16_t* kEngineFile = u"BuzzerSettingEngine.so";
#endif
    // A bare name when the plug-in's folder is unknown: found beside the
    // program, where the build and a Windows installation keep both.
    const size_t slash = pluginPath.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return kEngineFile;
    return pluginPath.substr(0, slash + 1) + kEngineFile;
}

PrinterSettings ReadFromPrinter(PrinterPort* port, const std::u16string& enginePath) {
    PrinterSettings settings;
    settings.result = kEngineUnavailable;
    if (port == nullptr) return settings;
    EngineModule engine(enginePath);
    if (!engine.Usable()) return settings;
    // A port closed by a restart wait is opened again; a dropped connection
    // is reconnected by the port itself on the first send.
    if (port->IsOpen() != 1) (void)port->Open(0);
    EngineHandle handle = engine.open(port);
    if (handle == 0) return settings;
    // The block a read takes: the marker at byte 16 and zeros elsewhere, as
    // the page's read-back fills it.
    uint8_t block[kEngineSettingsBlockSize] = {};
    const uint32_t marker = kEngineBlockMarker;
    std::memcpy(block + kBuzzerSettingsBytes, &marker, sizeof marker);
    settings.result = engine.read(handle, block);
    if (settings.Read()) std::memcpy(settings.words.data(), block, settings.words.size());
    engine.close(&handle);
    return settings;
}

std::vector<SettingValue> DocumentValues(const std::array<uint8_t, kBuzzerSettingsBytes>& words) {
    std::vector<SettingValue> values;
    size_t offset = 0;
    for (const BatchSaveKey& key : BuzzerBatchKeys::kAll) {
        uint16_t code = 0;
        std::memcpy(&code, words.data() + offset, sizeof code);
        offset += sizeof code;
        std::string value = std::to_string(code);
        for (const BuzzerValue& known : key.values) {
            if (known.code == code) value = std::string(known.name);
        }
        values.push_back({BuzzerBatchKeys::KeyPath(key), std::move(value)});
    }
    return values;
}

}  // namespace larkspur
