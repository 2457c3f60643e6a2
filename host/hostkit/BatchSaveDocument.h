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
// JSON object; otherwise the document stays as it was and LastError says what
// is wrong and where (line and column). SaveFile writes a temporary file in the
// target's directory, flushes it to the disk and renames it over the target,
// so a crash leaves either the old or the new file; it refuses to replace a
// target that exists but cannot be read or is not a JSON object, because such
// a file holds something the user has not yet looked at.
//
// Every failing operation leaves its message in LastError (key path or file
// name first). Nothing throws.
//
// Threads: not thread-safe; the host uses it from its user-interface thread,
// where the plug-in's batch operations run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class BatchSaveDocument {
public:
    BatchSaveDocument();

    BatchSaveDocument(const BatchSaveDocument&) = delete;
    BatchSaveDocument& operator=(const BatchSaveDocument&) = delete;

    // Reads the text of keyPath into value: kOk, kNoSuchKey, kNotText or
    // kBadArgument. value is emptied on failure.
    int32_t Get(std::string_view keyPath, std::string& value) const;
    // Replaces the text of an existing key: kOk, kNoSuchKey, kNotText, kBadArgument.
    int32_t Set(std::string_view keyPath, std::string_view value);
    // Creates a key (and the objects above it): kOk, kKeyExists, kPathBlocked,
    // kBadArgument.
    int32_t Add(std::string_view keyPath, std::string_view value);
    // True when keyPath addresses a member of any kind.
    bool Contains(std::string_view keyPath) const;

    // Empties the document (an empty object).
    void Clear();

    // Replaces the document by the JSON object in text: kOk or kMalformed
    // (sourceName names the text in the message).
    int32_t LoadText(std::string_view text, std::string_view sourceName = "document");
    // Replaces the document by the file's: kOk, kFileUnreadable or kMalformed.
    int32_t LoadFile(const std::string& path);
    // Writes the document atomically: kOk, kTargetRefused or kFileUnwritable.
    int32_t SaveFile(const std::string& path) const;

    // The document as indented JSON text, ended by a line feed.
    std::string ToText() const;

    // The message of the last failure; empty before the first one.
    const std::string& LastError() const { return lastError; }
    // Keeps message as the last failure and returns result; the accessors use
    // it for the failures they find themselves.
    int32_t Fail(int32_t result, std::string message) const;

private:
    // Finds the text value at the key path for Get and Set: kOk with *node
    // set, or the failure (notTextNote ends the message of a non-text value).
    int32_t FindText(std::string_view keyPath, const std::vector<std::string>& segments, std::string_view notTextNote,
                     const nlohmann::ordered_json** node) const;

    nlohmann::ordered_json root;
    mutable std::string lastError;
};
