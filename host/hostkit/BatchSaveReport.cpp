// What an export or an import came to, in sentences for the user, built from the store's journal.
#include "host/hostkit/BatchSaveReport.h"

#include <algorithm>
#include <string_view>

#include "host/hostkit/LineEscape.h"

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

// A value as the warnings quote it: escaped, so that it stays on its line
// whatever it holds (a line break, a zero byte, a terminal's escape
// sequence), and cut after a few dozen bytes, since no value name is longer.
std::string Quoted(const std::string& value) {
    constexpr size_t kShown = 48;
    size_t end = std::min(value.size(), kShown);
    // Cut at the start of a character, not inside one.
    while (end < value.size() && end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    std::string quoted = "\"";
    for (char c : std::string_view(value).substr(0, end)) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted = EscapeControls(quoted) + "\"";
    if (end < value.size()) quoted += "... (" + std::to_string(value.size()) + " bytes)";
    return quoted;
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
            if (outcome.failure.Error() == HostError::kNotFound) {
                missing.push_back(outcome.keyPath);
            } else {
                anyFound = true;
                report.failures.push_back(outcome.failure.Message());
            }
            continue;
        }
        const BatchSaveKey* key = FindKey(keys, outcome.keyPath);
        if (!outcome.read) {
            // The page asked how long the value is and then did not read it
            // (it reads no text longer than its longest name): it takes
            // what it takes for a name it does not know.
            if (outcome.sizeAsked && key != nullptr) {
                anyFound = true;
                report.warnings.push_back(outcome.keyPath + ": a value of " + std::to_string(outcome.valueBytes) +
                                          " bytes, which the page did not read; the page takes " + TakenInstead(*key) +
                                          " instead");
            }
            continue;
        }
        anyFound = true;
        if (key == nullptr) continue;
        // The page reads the value as a C string: a zero byte ends it.
        const std::string taken = outcome.readValue.substr(0, outcome.readValue.find('\0'));
        const bool cut = taken.size() != outcome.readValue.size();
        if (key->leaf == BuzzerBatchKeys::kSelect.leaf && taken == BuzzerBatchKeys::kSelectStandsAlone)
            standsAlone = true;
        const std::string what = outcome.keyPath + ": " + Quoted(outcome.readValue);
        if (Knows(*key, taken)) {
            if (cut)
                report.warnings.push_back(what + " holds a zero byte; the page reads the text before it and takes " +
                                          Quoted(taken));
        } else if (cut) {
            report.warnings.push_back(what + " holds a zero byte, and the text before it, " + Quoted(taken) +
                                      ", is not one of its values (" + ValueNames(*key) + "); the page takes " +
                                      TakenInstead(*key) + " instead");
        } else {
            report.warnings.push_back(what + " is not one of its values (" + ValueNames(*key) + "); the page takes " +
                                      TakenInstead(*key) + " instead");
        }
    }
    if (!anyFound && !missing.empty()) {
        report.failures.push_back("the document holds none of the page's settings (" + missing.front() +
                                  (missing.size() > 1 ? ", ..." : "") + ")");
    } else if (!standsAlone) {
        for (const std::string& keyPath : missing)
            report.warnings.push_back(keyPath + ": not in the document; the page took its default");
    }
    return report;
}
