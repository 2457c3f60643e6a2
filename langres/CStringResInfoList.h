// CStringResInfoList: an id-indexed list of strings or messages, as the
// holder keeps them for "CMN_STR", "CMN_MSG" and a page's STR and MSG
// sections.
//
// It behaves as a growable array whose element i holds the record of id i
// or null, as long as the largest id loaded; but it stores only the records,
// so its memory grows with the number of entries and not with the largest
// id (one entry "2147483647=x" costs one record, not 2^31 slots).
//
// The list owns its records. Putting a record at an id that already holds
// one destroys the earlier record, so the last entry of an id wins. Not
// locked: filled while the owner is initialised, read afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "langres/CStringResInfo.h"

class CStringResInfoList {
public:
    CStringResInfoList() = default;
    CStringResInfoList(const CStringResInfoList&) = delete;
    CStringResInfoList& operator=(const CStringResInfoList&) = delete;

    // The record at `id`, or null for an id without one (any id, also
    // negative or beyond the largest).
    const CStringResInfo* At(int32_t id) const;

    // Places the record at its `id` (0 or more), destroying the record that
    // held it before. Answers whether an earlier record was replaced. A null
    // record or a negative id is refused (false, nothing changes).
    bool Put(std::unique_ptr<CStringResInfo> record);

    // The largest id that holds a record, -1 when the list is empty; the
    // array the list stands for has LargestId() + 1 elements.
    int32_t LargestId() const;

    // Records held (non-null elements).
    size_t Count() const { return records.size(); }
    bool Empty() const { return records.empty(); }

    // Destroys every record, in id order.
    void RemoveAll();

    // Records in id order, for reports.
    using Map = std::map<int32_t, std::unique_ptr<CStringResInfo>>;
    Map::const_iterator begin() const { return records.begin(); }
    Map::const_iterator end() const { return records.end(); }

private:
    Map records;
};
