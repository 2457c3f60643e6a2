#include "host/hostkit/BatchSaveJsonStore.h"

#include <string>

#include "host/hostkit/BatchSaveResult.h"

BatchSaveJsonStore::BatchSaveJsonStore()
    : reader(*this, BatchSaveJsonData::Access::Read), writer(*this, BatchSaveJsonData::Access::Write) {}

int32_t BatchSaveJsonStore::Answer(const HostResult& result) {
    if (!result) lastFailure = result;
    return BatchSaveResultOf(result.Error());
}

int32_t BatchSaveJsonStore::OpenData(int32_t mode, BatchSaveData** data) {
    if (data == nullptr) return Answer(HostResult::Failure(HostError::kBadArgument, "OpenData: null accessor pointer"));
    *data = nullptr;
    switch (mode) {
        case 0:
            ++readOpens;
            *data = &reader;
            return BatchSaveResult::kOk;
        case 1:
            ++writeOpens;
            *data = &writer;
            return BatchSaveResult::kOk;
        default:
            return Answer(HostResult::Failure(HostError::kBadMode, "OpenData: unknown mode " + std::to_string(mode)));
    }
}
