// BatchSaveDocument: the reference host's batch-save document, a JSON object
// whose nested objects are addressed by key paths. The path
// "Setting/Buzzer/Select" names the member "Select" of the object "Buzzer" of
// the object "Setting" at the top. Every segment must be non-empty UTF-8; a
// leading, trailing or doubled "/" makes the path invalid.
//
// Values are text (JSON strings). A member that holds anything else (a
// number, a boolean, null, an array or an object) is reported as kNotText
// when it is read or set; it is never turned into text by guessing, and it is
// never replaced.
//
// Set changes only a key that already holds text; Add creates a key that is
// not there yet, together with any missing objects above it. Members keep the
// order in which they were added, so a saved file reads in export order.
//
// Files: LoadFile replaces the document only when the whole file parses as a
// JSON object within the limits below; otherwise the document stays as it
// was and the result says what is wrong and where (line and column). SaveFile
// writes the file atomically (AtomicFile.h: through symbolic links, regular
// files only), so a crash leaves either the old or the new file; it refuses to
// replace a target that exists but cannot be read or is not a JSON object,
// because such a file holds something the user has not yet looked at. The
// file the document was loaded from, unchanged since, is not read again.
//
// Limits. A document, read or written, has at most kMaxDepth levels of
// objects and arrays (the top-level object is the first), at most kMaxMembers
// members in one object or elements in one array, kMaxValues values in all
// (objects and arrays count, keys do not), no key twice in one object (a document with two
// answers for one setting has no right one), and at most kMaxDocumentBytes
// bytes. A settings document holds a dozen values; the limits keep what a
// hostile one costs to read small (members are looked up one by one, and the
// parser looks through a container whenever one inside it ends). Reading checks nesting, members and keys while
// the parser goes, so a deeper level is never built; a key path has at most kMaxDepth segments, so Add never makes a
// document deeper than a file may be; SaveFile refuses a text that would be larger than LoadFile reads.
//
// Every operation answers a HostResult whose sentence starts with the key path
// or the file name. Nothing throws.
//
// Threads: not thread-safe; the host uses it from its user-interface thread,
// where the plug-in's batch operations run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/hostkit/HostResult.h"

class BatchSaveDocument {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxMembers = 1000;
    static constexpr size_t kMaxValues = 100000;
    static constexpr size_t kMaxDocumentBytes = 64 * 1024 * 1024;

    BatchSaveDocument();
    // A document that reads and writes at most maxDocumentBytes, one bound
    // for both ways; the host's documents take kMaxDocumentBytes, a smaller
    // bound lets a test reach it without tens of megabytes.
    explicit BatchSaveDocument(size_t maxDocumentBytes);

    BatchSaveDocument(const BatchSaveDocument&) = delete;
    BatchSaveDocument& operator=(const BatchSaveDocument&) = delete;

    // Reads the text of keyPath into value; fails with kNotFound (no such
    // key), kPathBlocked (a segment above the leaf holds something other than
    // an object), kNotText or kBadArgument (value emptied).
    HostResult Get(std::string_view keyPath, std::string& value) const;
    // Replaces the text of an existing key; fails as Get does.
    HostResult Set(std::string_view keyPath, std::string_view value);
    // Creates a key (and the objects above it); fails with kKeyExists,
    // kPathBlocked or kBadArgument (also when its object already holds
    // kMaxMembers members, or the document kMaxValues values).
    HostResult Add(std::string_view keyPath, std::string_view value);
    // True when keyPath addresses a member of any kind.
    bool Contains(std::string_view keyPath) const;

    // Empties the document (an empty object).
    void Clear();

    // Replaces the document by the JSON object in text; fails with kMalformed
    // (sourceName names the text in the message).
    HostResult LoadText(std::string_view text, std::string_view sourceName = "document");
    // Replaces the document by the file's; fails with kUnreadable or kMalformed.
    HostResult LoadFile(const std::string& path);
    // Writes the document atomically; fails with kTargetRefused or kUnwritable
    // (also when its text would exceed kMaxDocumentBytes).
    HostResult SaveFile(const std::string& path) const;

    // The document as indented JSON text, ended by a line feed.
    std::string ToText() const;

    // The bound of LoadFile and SaveFile, in bytes of text.
    size_t MaxDocumentBytes() const { return maxBytes; }

private:
    // Finds the text value at the key path for Get and Set: success with *node
    // set, or the failure (notTextNote ends the message of a non-text value).
    HostResult FindText(std::string_view keyPath, const std::vector<std::string>& segments,
                        std::string_view notTextNote, const nlohmann::ordered_json** node) const;

    // What tells one state of a file from another: the file (device and
    // inode), its size, and the times of its last change of bytes and of
    // anything.
    struct FileIdentity {
        uint64_t device;
        uint64_t inode;
        uint64_t size;
        int64_t modified;
        int64_t changed;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> IdentityOf(const std::string& path);

    nlohmann::ordered_json root;
    size_t maxBytes = kMaxDocumentBytes;
    // The file LoadFile last read the document from, as it was then: SaveFile
    // need not read it again to know that it is a document this host reads.
    std::optional<FileIdentity> loadedFile;
};
