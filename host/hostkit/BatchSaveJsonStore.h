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
// numbers only, and the plug-in may go on as if a key had worked; so the
// store keeps the HostResult of the last call that failed, and a journal of
// what became of each key since the host began an operation (BeginJournal):
// for every key the first failure since its last success (SetValue failing
// and AddValue then creating the key is a success), and the text a read gave.
// The host tells the user from it which keys failed and why.
//
// Threads: as the document (the host's user-interface thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // The same for a call about one key, noted in the journal; `readValue`
    // is the text a successful read gave (null for a write).
    int32_t Answer(std::string_view keyPath, const HostResult& result, const std::string* readValue = nullptr);

    // A read that only asked how large the key's value is (the buffer was
    // too small): noted, so that the host can tell a value the plug-in then
    // did not read from one that was never there.
    void NoteSizeAsked(std::string_view keyPath, size_t valueBytes);

    // What became of one key.
    struct KeyOutcome {
        std::string keyPath;
        HostResult failure;      // success when its last call worked
        bool read = false;       // a read gave its text
        std::string readValue;   // that text
        bool sizeAsked = false;  // a read asked for the size of its value
        size_t valueBytes = 0;   // the size it was told (without the zero byte)
    };
    // Empties the journal.
    void BeginJournal() { journal.clear(); }
    // The keys the plug-in asked for since BeginJournal, in the order of
    // their first call.
    const std::vector<KeyOutcome>& Journal() const { return journal; }

    // How many OpenData calls succeeded, per mode; for tests and diagnostics.
    uint32_t ReadOpens() const { return readOpens; }
    uint32_t WriteOpens() const { return writeOpens; }

private:
    // The key's entry, made when it is new; null once the journal is full.
    KeyOutcome* JournalEntry(std::string_view keyPath);

    BatchSaveDocument document;
    BatchSaveJsonData reader;
    BatchSaveJsonData writer;
    uint32_t readOpens = 0;
    uint32_t writeOpens = 0;
    HostResult lastFailure;
    std::vector<KeyOutcome> journal;
};
