// The reference host's batch-save store: one document and the journal of what the page read and wrote through it.
#include "host/hostkit/BatchSaveJsonStore.h"

#include <algorithm>
#include <string>

#include "host/hostkit/BatchSaveResult.h"

// The accessors receive *this before lastFailure and journal are constructed, which works because
// their constructor only binds the reference.
BatchSaveJsonStore::BatchSaveJsonStore()
    : reader(*this, BatchSaveJsonData::Access::Read), writer(*this, BatchSaveJsonData::Access::Write) {}

int32_t BatchSaveJsonStore::Answer(const HostResult& result) {
    // A success leaves the previous failure in place, so lastFailure may be older than the latest
    // call.
    if (!result) lastFailure = result;
    return BatchSaveResultOf(result.Error());
}

// The pointer leads into the vector, so a later push_back or BeginJournal can invalidate it;
// callers use it at once and do not keep it.
BatchSaveJsonStore::KeyOutcome* BatchSaveJsonStore::JournalEntry(std::string_view keyPath) {
    // A plug-in that asks for thousands of different keys is not asking about
    // settings; the journal keeps the first ones.
    constexpr size_t kMaxJournal = 4096;
    auto outcome =
        std::find_if(journal.begin(), journal.end(), [&](const KeyOutcome& noted) { return noted.keyPath == keyPath; });
    if (outcome != journal.end()) return &*outcome;
    // Tested after the search, so keys already noted are still updated when the journal is full.
    if (journal.size() >= kMaxJournal) return nullptr;
    KeyOutcome fresh;
    fresh.keyPath = std::string(keyPath);
    journal.push_back(std::move(fresh));
    return &journal.back();
}

void BatchSaveJsonStore::NoteSizeAsked(std::string_view keyPath, size_t valueBytes) {
    if (KeyOutcome* outcome = JournalEntry(keyPath)) {
        outcome->sizeAsked = true;
        outcome->valueBytes = valueBytes;
    }
}

int32_t BatchSaveJsonStore::Answer(std::string_view keyPath, const HostResult& result, const std::string* readValue) {
    if (KeyOutcome* outcome = JournalEntry(keyPath)) {
        if (result) {
            // Success wipes the earlier failure, so the next one to come counts as the first
            // again.
            outcome->failure = HostResult::Success();
            if (readValue != nullptr) {
                outcome->read = true;
                outcome->readValue = *readValue;
            }
        } else if (outcome->failure) {
            outcome->failure = result;
        }
    }
    // Runs even without a journal entry, so a full journal loses neither the number nor the last
    // failure.
    return Answer(result);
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
