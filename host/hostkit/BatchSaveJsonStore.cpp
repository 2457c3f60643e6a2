#include "host/hostkit/BatchSaveJsonStore.h"

#include <string>

#include "host/hostkit/BatchSaveResult.h"

BatchSaveJsonStore::BatchSaveJsonStore()
    : reader(document, BatchSaveJsonData::Access::Read), writer(document, BatchSaveJsonData::Access::Write) {}

int32_t BatchSaveJsonStore::OpenData(int32_t mode, BatchSaveData** data) {
    if (data == nullptr) return document.Fail(BatchSaveResult::kBadArgument, "OpenData: null accessor pointer");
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
            return document.Fail(BatchSaveResult::kBadMode, "OpenData: unknown mode " + std::to_string(mode));
    }
}
