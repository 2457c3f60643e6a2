// The host's batch-save manager, store and value accessor, as the plug-in
// sees them. They belong to the host (hostkit implements them over a JSON
// document). The operations are listed in the order of each object's table;
// the host may add further operations after them. Results: 1 = success.
// Keys and values are 8-bit text passed as pointer and length, no terminator.
// Shared by the plug-in and the host.
#pragma once

#include <cstdint>

inline constexpr int32_t kBatchSaveOk = 1;
inline constexpr int32_t kBatchSaveBufferTooSmall = -5001;  // requiredSize holds the size needed

class BatchSaveData {
public:
    // Copies the value, ended by a zero byte, into buffer: 1. Buffer too small
    // (or null): -5001 with requiredSize set to the size needed, zero included.
    // Any other result is a failure (for example, no such key).
    virtual int32_t GetValue(const char* key, uint32_t keyLength, char* buffer, uint32_t bufferSize,
                             uint32_t* requiredSize) = 0;
    // Stores the value of an existing key: 1.
    virtual int32_t SetValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) = 0;
    // Adds the key with its value: 1.
    virtual int32_t AddValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) = 0;

protected:
    ~BatchSaveData() = default;
};

class BatchSaveStore {
public:
    // mode 0 reads keys, 1 writes them. *data is valid only when the result is 1.
    virtual int32_t OpenData(int32_t mode, BatchSaveData** data) = 0;

protected:
    ~BatchSaveStore() = default;
};

class BatchSaveMgr {
public:
    virtual int32_t AcquireStore(int32_t mode, BatchSaveStore** store) = 0;
    virtual int32_t ReleaseStore(int32_t mode) = 0;

protected:
    ~BatchSaveMgr() = default;
};
