// BatchSaveReport: what an export or an import through the host's batch-save
// store came to, in sentences for the user, from the store's journal
// (BatchSaveJsonStore::Journal) of the plug-in's calls. The plug-in goes on
// past a key that failed (it takes the key's default, or leaves the key
// unwritten) and still answers success; the host does not, and says which
// keys and why.
//
// An export failed when any key could not be written. An import failed when
// a key the page asked for could not be read for a reason other than its
// absence (it holds a number, an object above it is text, ...), or when the
// document holds none of the page's keys at all. A key that is absent from a
// document that holds others is a warning (the page takes its default),
// except where the document is complete without it (Select holding the value
// that stands alone); a value the page does not know is a warning that names
// it, the values the key takes and the one the page takes instead. The
// warnings say what the page really took: it reads a value as a C string (a
// zero byte ends it), and does not read a value it finds too long after
// asking its size. Quoted values are escaped and cut short, so a warning is
// one line whatever the document holds.
//
// Stateless; any thread.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "batchsave/BatchSaveKeys.h"
#include "host/hostkit/BatchSaveJsonStore.h"

struct BatchSaveReport {
    std::vector<std::string> failures;  // "KEY: why"; none when it worked
    std::vector<std::string> warnings;

    bool Failed() const { return !failures.empty(); }
    // The failures joined with "; ".
    std::string FailureText() const;
};

BatchSaveReport ReportExport(const BatchSaveJsonStore& store);

// `keys`: the keys the page reads (their value names checked), all under
// "Setting/Buzzer".
BatchSaveReport ReportImport(const BatchSaveJsonStore& store, std::span<const BatchSaveKey> keys);
