/*
 * Sorts the store's journal into failures, which make the export or import count as failed, and
 * warnings, which do not. ReportExport copies the message of each key whose last call failed.
 * ReportImport passes once over the journal and settles the absent keys only afterwards, since
 * what an absence means depends on what else was found.
 */
#include "host/hostkit/BatchSaveReport.h"

#include <algorithm>

namespace {

using Outcome = BatchSaveJsonStore::KeyOutcome;

// The result points into the caller's span, so it is valid only as long as those keys are.
const BatchSaveKey* FindKey(std::span<const BatchSaveKey> keys, const std::string& keyPath) {
    for (const BatchSaveKey& key : keys)
        if (BuzzerBatchKeys::KeyPath(key) == keyPath) return &key;
    return nullptr;
}

std::string ValueNames(const BatchSaveKey& key) {
    std::string names;
    for (const BuzzerValue& value : key.values) names += (names.empty() ? "" : ", ") + std::string(value.name);
    return names;
}

bool Knows(const BatchSaveKey& key, const std::string& value) {
    return std::any_of(key.values.begin(), key.values.end(),
                       [&](const BuzzerValue& known) { return known.name == value; });
}

// What the page makes of a name it does not know: code 0.
std::string TakenInstead(const BatchSaveKey& key) {
    for (const BuzzerValue& value : key.values)
        if (value.code == 0) return "\"" + std::string(value.name) + "\"";
    return "no value of the list (code 0)";
}

}  // namespace

std::string BatchSaveReport::FailureText() const {
    std::string text;
    for (const std::string& failure : failures) text += (text.empty() ? "" : "; ") + failure;
    return text;
}

BatchSaveReport ReportExport(const BatchSaveJsonStore& store) {
    BatchSaveReport report;
    for (const Outcome& outcome : store.Journal())
        if (!outcome.failure) report.failures.push_back(outcome.failure.Message());
    return report;
}

BatchSaveReport ReportImport(const BatchSaveJsonStore& store, std::span<const BatchSaveKey> keys) {
    BatchSaveReport report;
    std::vector<std::string> missing;
    bool anyFound = false;
    bool standsAlone = false;
    for (const Outcome& outcome : store.Journal()) {
        if (!outcome.failure) {
            // Absence is held back here, as it may end as a failure, a warning or nothing.
            if (outcome.failure.Error() == HostError::kNotFound) {
                missing.push_back(outcome.keyPath);
            } else {
                // A key that is there but cannot be read still counts as found, so the import
                // fails for that reason and not for an empty document.
                anyFound = true;
                report.failures.push_back(outcome.failure.Message());
            }
            continue;
        }
        // A key that was only written successfully has no text to check.
        if (!outcome.read) continue;
        anyFound = true;
        const BatchSaveKey* key = FindKey(keys, outcome.keyPath);
        // A key outside the list counts as found, but there are no value names to check its text
        // against.
        if (key == nullptr) continue;
        if (key->leaf == BuzzerBatchKeys::kSelect.leaf && outcome.readValue == BuzzerBatchKeys::kSelectStandsAlone)
            standsAlone = true;
        if (!Knows(*key, outcome.readValue))
            report.warnings.push_back(outcome.keyPath + ": \"" + outcome.readValue + "\" is not one of its values (" +
                                      ValueNames(*key) + "); the page takes " + TakenInstead(*key) + " instead");
    }
    // With A and B absent and nothing found, one failure names A followed by ", ..." and there are
    // no warnings; had C been read, A and B would get a warning each. An empty journal gives
    // neither.
    if (!anyFound && !missing.empty()) {
        report.failures.push_back("the document holds none of the page's settings (" + missing.front() +
                                  (missing.size() > 1 ? ", ..." : "") + ")");
    } else if (!standsAlone) {
        for (const std::string& keyPath : missing)
            report.warnings.push_back(keyPath + ": not in the document; the page took its default");
    }
    return report;
}
