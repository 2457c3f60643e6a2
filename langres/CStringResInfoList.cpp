// An id-indexed list of strings or messages from a language file.
#include "langres/CStringResInfoList.h"

const CStringResInfo* CStringResInfoList::At(int32_t id) const {
    const auto found = records.find(id);
    return found == records.end() ? nullptr : found->second.get();
}

bool CStringResInfoList::Put(std::unique_ptr<CStringResInfo> record) {
    if (!record || record->id < 0) return false;
    // For a taken id try_emplace inserts nothing, so the assignment below destroys the earlier
    // record and true is returned.
    auto [slot, inserted] = records.try_emplace(record->id);
    slot->second = std::move(record);
    return !inserted;
}

int32_t CStringResInfoList::LargestId() const { return records.empty() ? -1 : records.rbegin()->first; }

void CStringResInfoList::RemoveAll() {
    while (!records.empty()) records.erase(records.begin());
}
