// BatchSaveJsonData: the value accessor that the reference host's store lends
// to a page (BatchSaveData of batchsave/BatchSaveHost.h) over a
// BatchSaveDocument. An accessor opened for reading (mode 0) answers GetValue
// only; one opened for writing (mode 1) also stores values.
//
// Keys and values arrive as pointer and length without terminator; a null
// pointer with a length of 0 is empty text. Results are BatchSaveResult
// numbers; the store keeps the sentence of the last failure.
//
// Ownership: the store owns its accessors and keeps them for its own life,
// because the page never gives an accessor back. Threads: as the document.
#pragma once

#include <cstdint>

#include "batchsave/BatchSaveHost.h"

class BatchSaveJsonStore;

class BatchSaveJsonData final : public BatchSaveData {
public:
    enum class Access { Read, Write };

    // An accessor over the store's document.
    BatchSaveJsonData(BatchSaveJsonStore& store, Access access);
    ~BatchSaveJsonData() = default;

    BatchSaveJsonData(const BatchSaveJsonData&) = delete;
    BatchSaveJsonData& operator=(const BatchSaveJsonData&) = delete;

    // 1 with the value and a zero byte in buffer; -5001 with *requiredSize
    // (when given) set to the value's length plus one when buffer is null or
    // smaller than that; otherwise a failure (kNoSuchKey, kNotText, ...) with
    // *requiredSize left alone and the buffer untouched.
    int32_t GetValue(const char* key, uint32_t keyLength, char* buffer, uint32_t bufferSize,
                     uint32_t* requiredSize) override;
    int32_t SetValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) override;
    int32_t AddValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) override;

private:
    BatchSaveJsonStore& store;
    const Access access;
};
