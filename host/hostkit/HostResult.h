// HostResult: what every operation of the host that can fail answers: success,
// or a failure with its kind and one sentence for the person who has to act
// on it, naming the file, key, module, control or option and what is wrong.
// [[nodiscard]], so that a failure is handled or passed on, never dropped by
// accident.
//
// Where a result crosses to the plug-in, which takes numbers only, the
// crossing turns the kind into the plug-in's number (BatchSaveResult.h).
//
// Header only, so that the utility's pieces that tests compile on their own
// can use it. A value; any thread.
#pragma once

#include <ostream>
#include <string>
#include <utility>

enum class HostError {
    kNone,           // success
    kNotFound,       // no file, entry, key or control of that name
    kMalformed,      // a file or text that is not what it must be
    kUnreadable,     // a file that cannot be opened or read
    kUnwritable,     // a file or folder that cannot be written, flushed or put in place
    kTargetRefused,  // a file in the way holds something else, so it is left alone
    kInUse,          // another program holds the file
    kBadArgument,    // a value that does not fit: a bad key path, a text too long for its field, a bad address
    kNotText,        // a batch-save key that holds a number, an object, ..., not text
    kKeyExists,      // a batch-save key added a second time
    kPathBlocked,    // a batch-save key below a value that is not an object
    kReadOnly,       // a write through a batch-save accessor lent for reading
    kBadMode,        // a batch-save mode other than 0 (read) and 1 (write)
    kNotLent,        // a batch-save store given back that was not lent
    kKeysFailed,     // an export or import in which batch-save keys could not be written or read
    kOutOfMemory,
    kNotAModule,     // the plug-in module could not be loaded
    kMissingExport,  // the module lacks one of the plug-in's exports
    kPluginFailed,   // an export of the plug-in answered a failure
    kNotUsable,      // a control a person could not operate (hidden, disabled, of another kind)
    kNotStarted,     // the host has not started, or has no page
    kUnreachable,    // the printer did not answer
    kRejected,       // the printer did not take a request or setting
};

class [[nodiscard]] HostResult {
public:
    // Success.
    HostResult() = default;
    static HostResult Success() { return HostResult(); }
    static HostResult Failure(HostError error, std::string message) {
        HostResult result;
        result.error = error == HostError::kNone ? HostError::kBadArgument : error;
        result.message = std::move(message);
        return result;
    }

    bool Ok() const { return error == HostError::kNone; }
    explicit operator bool() const { return Ok(); }
    HostError Error() const { return error; }
    // Empty for success.
    const std::string& Message() const { return message; }

    // The same failure with `context` and ": " before its sentence.
    HostResult Within(const std::string& context) const {
        return Ok() ? *this : Failure(error, context + ": " + message);
    }

private:
    HostError error = HostError::kNone;
    std::string message;
};

// "ok", or the failure's sentence (for test output and logs).
inline std::ostream& operator<<(std::ostream& out, const HostResult& result) {
    return out << (result.Ok() ? std::string("ok") : result.Message());
}
