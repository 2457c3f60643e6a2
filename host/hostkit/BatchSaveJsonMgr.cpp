// The reference host's batch-save manager: binds the document to a file, lends stores to pages, and saves the document
// after an export.
#include "host/hostkit/BatchSaveJsonMgr.h"

#include <string>

#include "host/hostkit/BatchSaveResult.h"

int32_t BatchSaveJsonMgr::AcquireStore(int32_t mode, BatchSaveStore** storeOut) {
    if (storeOut == nullptr)
        return store.Answer(HostResult::Failure(HostError::kBadArgument, "AcquireStore: null store pointer"));
    *storeOut = nullptr;
    if (mode != 0 && mode != 1)
        return store.Answer(
            HostResult::Failure(HostError::kBadMode, "AcquireStore: unknown mode " + std::to_string(mode)));
    // The mode serves as the array index, so the range check must come first.
    ++lent[mode];
    ++acquisitions;
    *storeOut = &store;
    return BatchSaveResult::kOk;
}

int32_t BatchSaveJsonMgr::ReleaseStore(int32_t mode) {
    if (mode != 0 && mode != 1)
        return store.Answer(
            HostResult::Failure(HostError::kBadMode, "ReleaseStore: unknown mode " + std::to_string(mode)));
    // The counters are unsigned: without this test, a release at 0 would wrap to 4294967295 loans.
    if (lent[mode] == 0)
        return store.Answer(
            HostResult::Failure(HostError::kNotLent, "ReleaseStore: no store lent in mode " + std::to_string(mode)));
    --lent[mode];
    ++releases;
    return BatchSaveResult::kOk;
}
