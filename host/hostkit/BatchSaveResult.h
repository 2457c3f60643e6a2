// The numbers the reference host's batch-save manager, store and accessors
// answer the plug-in. 1 is success and -5001 asks for a larger buffer, as the
// plug-in expects (batchsave/BatchSaveHost.h); the plug-in treats every other
// result as a failure of the key at hand and passes it through, so each kind
// of failure has its own number, and the store keeps the sentence of the last
// one for the user (BatchSaveJsonStore::LastFailure).
#pragma once

#include <cstdint>

#include "batchsave/BatchSaveHost.h"
#include "host/hostkit/HostResult.h"

namespace BatchSaveResult {
inline constexpr int32_t kOk = kBatchSaveOk;
inline constexpr int32_t kBufferTooSmall = kBatchSaveBufferTooSmall;
inline constexpr int32_t kNoSuchKey = -5002;       // the key path addresses nothing
inline constexpr int32_t kNotText = -5003;         // the key holds a number, object, ... not text
inline constexpr int32_t kKeyExists = -5004;       // AddValue of a key that is already there
inline constexpr int32_t kPathBlocked = -5005;     // a segment above the leaf is not an object
inline constexpr int32_t kBadArgument = -5006;     // null pointer, empty key or segment, not UTF-8
inline constexpr int32_t kReadOnly = -5007;        // a write through an accessor opened for reading
inline constexpr int32_t kBadMode = -5008;         // a mode other than 0 (read) and 1 (write)
inline constexpr int32_t kNotLent = -5009;         // ReleaseStore without a store lent
inline constexpr int32_t kFileUnreadable = -5010;  // the document file cannot be opened or read
inline constexpr int32_t kMalformed = -5011;       // the text is not a JSON object
inline constexpr int32_t kFileUnwritable = -5012;  // the new file could not be written or renamed
inline constexpr int32_t kTargetRefused = -5013;   // the file to be replaced is malformed or unreadable
inline constexpr int32_t kOutOfMemory = -10;
}  // namespace BatchSaveResult

// The number the plug-in is given for a result of the host.
constexpr int32_t BatchSaveResultOf(HostError error) {
    switch (error) {
        case HostError::kNone:
            return BatchSaveResult::kOk;
        case HostError::kNotFound:
            return BatchSaveResult::kNoSuchKey;
        case HostError::kNotText:
            return BatchSaveResult::kNotText;
        case HostError::kKeyExists:
            return BatchSaveResult::kKeyExists;
        case HostError::kPathBlocked:
            return BatchSaveResult::kPathBlocked;
        case HostError::kReadOnly:
            return BatchSaveResult::kReadOnly;
        case HostError::kBadMode:
            return BatchSaveResult::kBadMode;
        case HostError::kNotLent:
            return BatchSaveResult::kNotLent;
        case HostError::kUnreadable:
            return BatchSaveResult::kFileUnreadable;
        case HostError::kMalformed:
            return BatchSaveResult::kMalformed;
        case HostError::kUnwritable:
            return BatchSaveResult::kFileUnwritable;
        case HostError::kTargetRefused:
            return BatchSaveResult::kTargetRefused;
        case HostError::kOutOfMemory:
            return BatchSaveResult::kOutOfMemory;
        default:
            return BatchSaveResult::kBadArgument;
    }
}
