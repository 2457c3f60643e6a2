// BatchSaveJsonStore: the reference host's batch-save store (BatchSaveStore of
// batchsave/BatchSaveHost.h). It owns one BatchSaveDocument and the two
// accessors over it; OpenData(0) lends the reading one, OpenData(1) the
// writing one (which reads too). A page opens an accessor for every key and
// never gives one back, so the same two objects are lent again each time and
// nothing grows.
//
// The host replaces the document's contents (LoadFile) while the store is
// lent; the page keeps its store pointer for its whole life, so the store
// itself never moves.
//
// The plug-in's calls (here, on the accessors and on the manager) answer
// numbers only; the store keeps the HostResult of the last one that failed,
// so the host can tell the user what went wrong with which key.
//
// Threads: as the document (the host's user-interface thread).
#pragma once

#include <cstdint>

#include "batchsave/BatchSaveHost.h"
#include "host/hostkit/BatchSaveDocument.h"
#include "host/hostkit/BatchSaveJsonData.h"
#include "host/hostkit/HostResult.h"

class BatchSaveJsonStore final : public BatchSaveStore {
public:
    BatchSaveJsonStore();
    ~BatchSaveJsonStore() = default;

    BatchSaveJsonStore(const BatchSaveJsonStore&) = delete;
    BatchSaveJsonStore& operator=(const BatchSaveJsonStore&) = delete;

    // mode 0: an accessor for reading; 1: for reading and writing. 1 with
    // *data set; kBadMode (with *data null) for another mode; kBadArgument
    // for a null data.
    int32_t OpenData(int32_t mode, BatchSaveData** data) override;

    BatchSaveDocument& Document() { return document; }
    const BatchSaveDocument& Document() const { return document; }

    // The last failure of a call of the plug-in; success before the first.
    const HostResult& LastFailure() const { return lastFailure; }
    // What a call of the plug-in answers for `result`: its number, with a
    // failure kept as the last one.
    int32_t Answer(const HostResult& result);

    // How many OpenData calls succeeded, per mode; for tests and diagnostics.
    uint32_t ReadOpens() const { return readOpens; }
    uint32_t WriteOpens() const { return writeOpens; }

private:
    BatchSaveDocument document;
    BatchSaveJsonData reader;
    BatchSaveJsonData writer;
    uint32_t readOpens = 0;
    uint32_t writeOpens = 0;
    HostResult lastFailure;
};
