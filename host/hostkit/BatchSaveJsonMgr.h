// BatchSaveJsonMgr: the reference host's batch-save manager (BatchSaveMgr of
// batchsave/BatchSaveHost.h), the object the HostContext field batchSaveMgr
// points at. It owns one BatchSaveJsonStore, which it lends to every page that
// asks (AcquireStore) and takes back (ReleaseStore); it counts the loans so
// that a release without a loan is refused and the host can see that each
// page gave its store back.
//
// Modes: 0 lends the store for reading, 1 for reading and writing; the store
// is the same object in both, and the accessor a page opens decides what it
// may do. Other modes are refused with kBadMode.
//
// Files: the document of the store is what the host loads from and saves to
// a file (Document().LoadFile / SaveFile); see BatchSaveDocument.
//
// Ownership: the host owns the manager; it must outlive every page that holds
// the store (the host unloads the plug-in first). Threads: the host's
// user-interface thread.
#pragma once

#include <cstdint>

#include "batchsave/BatchSaveHost.h"
#include "host/hostkit/BatchSaveDocument.h"
#include "host/hostkit/BatchSaveJsonStore.h"

class BatchSaveJsonMgr final : public BatchSaveMgr {
public:
    BatchSaveJsonMgr() = default;
    ~BatchSaveJsonMgr() = default;

    BatchSaveJsonMgr(const BatchSaveJsonMgr&) = delete;
    BatchSaveJsonMgr& operator=(const BatchSaveJsonMgr&) = delete;

    // 1 with *store set; kBadArgument for a null store, kBadMode for a mode
    // other than 0 and 1 (*store null).
    int32_t AcquireStore(int32_t mode, BatchSaveStore** store) override;
    // 1 when a loan of that mode was outstanding; kNotLent otherwise,
    // kBadMode for an unknown mode.
    int32_t ReleaseStore(int32_t mode) override;

    BatchSaveJsonStore& Store() { return store; }
    BatchSaveDocument& Document() { return store.Document(); }

    // Loans outstanding, and the totals since construction.
    uint32_t Outstanding() const { return lent[0] + lent[1]; }
    uint32_t Acquisitions() const { return acquisitions; }
    uint32_t Releases() const { return releases; }

private:
    BatchSaveJsonStore store;
    uint32_t lent[2] = {0, 0};
    uint32_t acquisitions = 0;
    uint32_t releases = 0;
};
