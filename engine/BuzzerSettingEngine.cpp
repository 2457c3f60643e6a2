// The BuzzerSettingEngine module: the seven operations of
// buzzer/BuzzerSettingEngine.h, exported by ordinal (2 to 8), over the host's
// printer port with the protocol of engine/PrinterProtocol.h.
//
// The port given to OpenEngine belongs to the host and must outlive the
// handles opened on it; the engine only borrows it for each operation.
//
// Handles are numbers issued by a process-wide table (never 0, not reused until
// the counter wraps); the table is guarded, so an operation on a handle that
// another thread closes meanwhile either finishes on the engine it found or
// answers kEngineNoSuchHandle. Calls on one engine are serialised. No exception
// leaves an export.
//
// Progress: while it has a callback, a read, write or test reports 0 when it
// starts and 100 when it ends, whatever the outcome, with the context it was
// given. The callback is called without any engine lock held.
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "buzzer/BuzzerSettingEngine.h"
#include "engine/EngineResult.h"
#include "engine/FrameExchange.h"
#include "engine/PortChannel.h"
#include "engine/PrinterProtocol.h"
#include "formview/PrinterPort.h"
#include "platform/platform.h"

namespace {

struct Engine {
    explicit Engine(PrinterPort* p) : port(p) {}

    PrinterPort* const port;
    std::mutex callMutex;  // one printer exchange at a time on this engine
    uint8_t nextSequence = 1;

    std::mutex callbackMutex;  // guards the two below; never held while calling out
    EngineProgressCallback callback = nullptr;
    void* context = nullptr;
};

class EngineTable {
public:
    EngineHandle Add(PrinterPort* port) {
        auto engine = std::make_shared<Engine>(port);
        std::lock_guard lock(mutex_);
        for (;;) {
            EngineHandle h = next_++;
            if (h == 0 || engines_.count(h)) continue;
            engines_.emplace(h, std::move(engine));
            return h;
        }
    }

    std::shared_ptr<Engine> Find(EngineHandle h) {
        std::lock_guard lock(mutex_);
        auto it = engines_.find(h);
        return it == engines_.end() ? nullptr : it->second;
    }

    bool Remove(EngineHandle h) {
        std::lock_guard lock(mutex_);
        return engines_.erase(h) != 0;
    }

private:
    std::mutex mutex_;
    std::unordered_map<EngineHandle, std::shared_ptr<Engine>> engines_;
    EngineHandle next_ = 1;
};

EngineTable& Table() {
    static EngineTable table;
    return table;
}

void Report(Engine& engine, int32_t percent) {
    EngineProgressCallback callback;
    void* context;
    {
        std::lock_guard lock(engine.callbackMutex);
        callback = engine.callback;
        context = engine.context;
    }
    if (callback) callback(percent, context);
}

// One request/reply with the printer on behalf of an export.
int32_t Run(EngineHandle handle, uint8_t command, std::span<const uint8_t> payload, uint8_t* replyOut,
            size_t replySize) {
    std::shared_ptr<Engine> engine = Table().Find(handle);
    if (!engine) return kEngineNoSuchHandle;
    Report(*engine, 0);
    int32_t result;
    {
        std::lock_guard lock(engine->callMutex);
        PortChannel channel(*engine->port);
        uint8_t sequence = engine->nextSequence++;
        if (engine->nextSequence == 0) engine->nextSequence = 1;
        ExchangeResult r = Exchange(channel, command, sequence, payload, kEngineReplyTimeoutMs);
        result = r.result;
        if (result == kEngineSuccess && replyOut) {
            if (r.data.size() == replySize)
                std::memcpy(replyOut, r.data.data(), replySize);
            else
                result = kEngineBadReply;
        }
    }
    Report(*engine, 100);
    return result;
}

}  // namespace

extern "C" {

EngineHandle WINAPI OpenEngine(PrinterPort* port) {
    if (!port) return 0;
    try {
        return Table().Add(port);
    } catch (...) {
        return 0;
    }
}

int32_t WINAPI CloseEngine(EngineHandle* handle) {
    if (!handle) return kEngineBadArgument;
    EngineHandle h = *handle;
    *handle = 0;
    if (h == 0) return kEngineSuccess;
    try {
        return Table().Remove(h) ? kEngineSuccess : kEngineNoSuchHandle;
    } catch (...) {
        return kEngineInternalError;
    }
}

int32_t WINAPI SetProgressCallback(EngineHandle handle, EngineProgressCallback callback, void* context) {
    try {
        std::shared_ptr<Engine> engine = Table().Find(handle);
        if (!engine) return kEngineNoSuchHandle;
        std::lock_guard lock(engine->callbackMutex);
        engine->callback = callback;
        engine->context = callback ? context : nullptr;
        return kEngineSuccess;
    } catch (...) {
        return kEngineInternalError;
    }
}

int32_t WINAPI ClearProgressCallback(EngineHandle handle) { return SetProgressCallback(handle, nullptr, nullptr); }

int32_t WINAPI ReadBuzzerSettings(EngineHandle handle, uint8_t* block) {
    if (!block) return kEngineBadArgument;
    try {
        // The printer echoes bytes 16..35 as it holds them; the caller compares.
        uint8_t reply[kEngineSettingsBlockSize];
        int32_t r =
            Run(handle, PrinterProtocol::kReadSettings,
                std::span<const uint8_t>(block + PrinterProtocol::kSettingsSize, PrinterProtocol::kSettingsTailSize),
                reply, sizeof reply);
        if (r == kEngineSuccess) std::memcpy(block, reply, sizeof reply);
        return r;
    } catch (...) {
        return kEngineInternalError;
    }
}

int32_t WINAPI WriteBuzzerSettings(EngineHandle handle, uint8_t* block) {
    if (!block) return kEngineBadArgument;
    try {
        return Run(handle, PrinterProtocol::kWriteSettings, std::span<const uint8_t>(block, kEngineSettingsBlockSize),
                   nullptr, 0);
    } catch (...) {
        return kEngineInternalError;
    }
}

int32_t WINAPI TestBuzzer(EngineHandle handle, uint8_t* block) {
    if (!block) return kEngineBadArgument;
    try {
        return Run(handle, PrinterProtocol::kTestBuzzer, std::span<const uint8_t>(block, kEngineTestBlockSize), nullptr,
                   0);
    } catch (...) {
        return kEngineInternalError;
    }
}

}  // extern "C"

static_assert(kEngineSettingsBlockSize == PrinterProtocol::kSettingsBlockSize);
static_assert(kEngineTestBlockSize == PrinterProtocol::kTestBlockSize);

// The signatures must be exactly those the plug-in imports.
static_assert(std::is_same_v<decltype(&OpenEngine), OpenEngineFn>);
static_assert(std::is_same_v<decltype(&CloseEngine), CloseEngineFn>);
static_assert(std::is_same_v<decltype(&SetProgressCallback), SetProgressCallbackFn>);
static_assert(std::is_same_v<decltype(&ClearProgressCallback), ClearProgressCallbackFn>);
static_assert(std::is_same_v<decltype(&ReadBuzzerSettings), ReadBuzzerSettingsFn>);
static_assert(std::is_same_v<decltype(&WriteBuzzerSettings), WriteBuzzerSettingsFn>);
static_assert(std::is_same_v<decltype(&TestBuzzer), TestBuzzerFn>);

PLATFORM_BEGIN_EXPORTS()
PLATFORM_EXPORT(kOrdinalOpenEngine, "OpenEngine", OpenEngine)
PLATFORM_EXPORT(kOrdinalCloseEngine, "CloseEngine", CloseEngine)
PLATFORM_EXPORT(kOrdinalSetProgressCallback, "SetProgressCallback", SetProgressCallback)
PLATFORM_EXPORT(kOrdinalClearProgressCallback, "ClearProgressCallback", ClearProgressCallback)
PLATFORM_EXPORT(kOrdinalReadBuzzerSettings, "ReadBuzzerSettings", ReadBuzzerSettings)
PLATFORM_EXPORT(kOrdinalWriteBuzzerSettings, "WriteBuzzerSettings", WriteBuzzerSettings)
PLATFORM_EXPORT(kOrdinalTestBuzzer, "TestBuzzer", TestBuzzer)
PLATFORM_END_EXPORTS()
