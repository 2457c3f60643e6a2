// The value accessor a page gets from the host's batch-save store: one key's value read or written, with every access
// noted in the store's journal.
#include "host/hostkit/BatchSaveJsonData.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "host/hostkit/BatchSaveDocument.h"
#include "host/hostkit/BatchSaveJsonStore.h"
#include "host/hostkit/BatchSaveResult.h"

namespace {

// A null pointer is acceptable only for empty text.
bool ToView(const char* text, uint32_t length, std::string_view& view) {
    // A null pointer with length 0 becomes an empty view, while a null pointer with length 5 is
    // refused, so no view over a null pointer ever claims bytes to read.
    if (text == nullptr) {
        view = {};
        return length == 0;
    }
    view = std::string_view(text, length);
    return true;
}

}  // namespace

namespace {

HostResult BadArgument(std::string message) { return HostResult::Failure(HostError::kBadArgument, std::move(message)); }

}  // namespace

// Only a reference to the store is kept and nothing is called on it, because the store builds its
// accessors while its own construction is still running.
BatchSaveJsonData::BatchSaveJsonData(BatchSaveJsonStore& owner, Access access) : store(owner), access(access) {}

int32_t BatchSaveJsonData::GetValue(const char* key, uint32_t keyLength, char* buffer, uint32_t bufferSize,
                                    uint32_t* requiredSize) {
    // The caller is another module: nothing may escape from here.
    try {
        std::string_view keyPath;
        // No key text exists yet, so the failure goes to the one-argument Answer and leaves no
        // journal entry.
        if (!ToView(key, keyLength, keyPath)) return store.Answer(BadArgument("GetValue: null key"));
        std::string value;
        if (HostResult found = store.Document().Get(keyPath, value); !found) return store.Answer(keyPath, found);
        // Values longer than a 32-bit size cannot be described to the caller.
        if (value.size() >= UINT32_MAX)
            return store.Answer(
                keyPath, HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": value too long"));
        // The added byte is the terminator. The size check above keeps the sum from wrapping to 0,
        // which would let any buffer pass the next test.
        const auto needed = static_cast<uint32_t>(value.size() + 1);
        // For the value "On", needed is 3, so a buffer of 2 is refused whole instead of receiving
        // cut text. An empty value still needs 1 byte.
        if (buffer == nullptr || bufferSize < needed) {
            // Asking for the size goes around Answer, so it neither replaces the last failure nor
            // clears one already noted for this key.
            store.NoteSizeAsked(keyPath, value.size());
            if (requiredSize != nullptr) *requiredSize = needed;
            return BatchSaveResult::kBufferTooSmall;
        }
        std::memcpy(buffer, value.data(), value.size());
        buffer[value.size()] = '\0';
        if (requiredSize != nullptr) *requiredSize = needed;
        // The journal copies the text during this call, so passing the address of a local is
        // enough.
        return store.Answer(keyPath, HostResult::Success(), &value);
    } catch (const std::exception&) {
        // Returns the bare number, since going through the store would build strings and journal
        // entries and could throw again inside the handler.
        return BatchSaveResult::kOutOfMemory;
    }
}

int32_t BatchSaveJsonData::SetValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) {
    try {
        std::string_view keyPath;
        std::string_view text;
        // Arguments are checked before access, so a null key on a reading accessor answers
        // kBadArgument, not kReadOnly.
        if (!ToView(key, keyLength, keyPath) || !ToView(value, valueLength, text))
            return store.Answer(BadArgument("SetValue: null key or value"));
        // Both accessors reach the same document, which knows nothing of modes, so this test is
        // what keeps a reading one from changing it.
        if (access != Access::Write)
            return store.Answer(keyPath, HostResult::Failure(HostError::kReadOnly,
                                                             std::string(keyPath) +
                                                                 ": not written, the accessor was opened for reading"));
        return store.Answer(keyPath, store.Document().Set(keyPath, text));
    } catch (const std::exception&) {
        return BatchSaveResult::kOutOfMemory;
    }
}

// Follows the steps of SetValue but ends in Add. When Set has failed because the key is absent, a
// successful Add on the same key path clears that failure in the journal.
int32_t BatchSaveJsonData::AddValue(const char* key, uint32_t keyLength, const char* value, uint32_t valueLength) {
    try {
        std::string_view keyPath;
        std::string_view text;
        if (!ToView(key, keyLength, keyPath) || !ToView(value, valueLength, text))
            return store.Answer(BadArgument("AddValue: null key or value"));
        if (access != Access::Write)
            return store.Answer(keyPath, HostResult::Failure(HostError::kReadOnly,
                                                             std::string(keyPath) +
                                                                 ": not added, the accessor was opened for reading"));
        return store.Answer(keyPath, store.Document().Add(keyPath, text));
    } catch (const std::exception&) {
        return BatchSaveResult::kOutOfMemory;
    }
}
