// RecordingBatchSave: a host-side batch-save manager for tests. It lends the
// real JSON store of the reference host (BatchSaveJsonMgr) through itself,
// writing down every call the plug-in makes with its arguments and results,
// and lets a test make single keys answer as an odd host would: a size query
// that already answers 1, a size of 0 or of gigabytes, a SetValue that
// refuses, an OpenData that fails. Everything it does not override is the
// real store's answer.
//
// One object plays the manager, the store and the accessor (their operations
// have distinct names); OpenData hands out itself and remembers which real
// accessor stands behind the call.
//
// Threads: the test's thread, which is the host's user-interface thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batchsave/BatchSaveHost.h"
#include "host/hostkit/BatchSaveJsonMgr.h"

class RecordingBatchSave final : public BatchSaveMgr, public BatchSaveStore, public BatchSaveData {
public:
    struct Call {
        std::string op;    // "Acquire", "Release", "OpenData", "GetValue", "SetValue", "AddValue"
        int32_t mode = 0;  // Acquire, Release, OpenData
        std::string key;
        std::string value;        // SetValue, AddValue
        uint32_t bufferSize = 0;  // GetValue
        int32_t result = 0;
    };
    // The answer of GetValue's size query (null buffer) for one key.
    struct SizeAnswer {
        int32_t result;
        uint32_t requiredSize;
    };

    RecordingBatchSave() = default;
    RecordingBatchSave(const RecordingBatchSave&) = delete;
    RecordingBatchSave& operator=(const RecordingBatchSave&) = delete;

    BatchSaveJsonMgr& Real() { return real; }
    BatchSaveDocument& Document() { return real.Document(); }
    const std::vector<Call>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    std::vector<Call> CallsOf(const std::string& op) const {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.op == op) found.push_back(call);
        return found;
    }

    // Overrides, all off by default.
    std::map<std::string, SizeAnswer> sizeAnswers;
    std::optional<int32_t> setValueAnswer;   // SetValue answers this without storing
    std::optional<int32_t> openDataFailure;  // OpenData(0) answers this, no accessor
    std::optional<int32_t> acquireFailure;   // AcquireStore answers this, store left null...
    bool failureHandsStore = false;          // ...or set to this object all the same

    int32_t AcquireStore(int32_t mode, BatchSaveStore** store) override {
        int32_t result;
        if (acquireFailure) {
            if (store != nullptr) *store = failureHandsStore ? static_cast<BatchSaveStore*>(this) : nullptr;
            result = *acquireFailure;
        } else {
            BatchSaveStore* realStore = nullptr;
            result = real.AcquireStore(mode, &realStore);
            if (store != nullptr) *store = result == kBatchSaveOk ? static_cast<BatchSaveStore*>(this) : nullptr;
        }
        calls.push_back({"Acquire", mode, {}, {}, 0, result});
        return result;
    }

    int32_t ReleaseStore(int32_t mode) override {
        const int32_t result = real.ReleaseStore(mode);
        calls.push_back({"Release", mode, {}, {}, 0, result});
        return result;
    }

    int32_t OpenData(int32_t mode, BatchSaveData** data) override {
        int32_t result;
        if (mode == 0 && openDataFailure) {
            result = *openDataFailure;
        } else {
            result = real.Store().OpenData(mode, &inner);
            if (result == kBatchSaveOk && data != nullptr) *data = this;
        }
        calls.push_back({"OpenData", mode, {}, {}, 0, result});
        return result;
    }

    int32_t GetValue(const char* key, uint32_t keyLength, char* buffer, uint32_t bufferSize,
                     uint32_t* requiredSize) override {
        const std::string keyText(key, keyLength);
        int32_t result;
        const auto answer = sizeAnswers.find(keyText);
        if (buffer == nullptr && answer != sizeAnswers.end()) {
            result = answer->second.result;
            *requiredSize = answer->second.requiredSize;
        } else {
            result = inner->GetValue(key, keyLength, buffer, bufferSize, requiredSize);
        }
        calls.push_back({"GetValue", 0, keyText, {}, bufferSize, result});
        return result;
    }

    int32_t SetValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) override {
        const int32_t result = setValueAnswer ? *setValueAnswer : inner->SetValue(key, keyLength, value, valueLength);
        calls.push_back({"SetValue", 0, std::string(key, keyLength), std::string(value, valueLength), 0, result});
        return result;
    }

    int32_t AddValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) override {
        const int32_t result = inner->AddValue(key, keyLength, value, valueLength);
        calls.push_back({"AddValue", 0, std::string(key, keyLength), std::string(value, valueLength), 0, result});
        return result;
    }

private:
    BatchSaveJsonMgr real;
    BatchSaveData* inner = nullptr;
    std::vector<Call> calls;
};
