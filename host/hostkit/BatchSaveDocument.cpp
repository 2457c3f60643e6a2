#include "host/hostkit/BatchSaveDocument.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/hostkit/AtomicFile.h"
#include "platform/TextConversion.h"

namespace {

using Json = nlohmann::ordered_json;

// A document file larger than this is not something this host wrote; reading
// it whole would only exhaust memory.
constexpr off_t kMaxDocumentBytes = 64 * 1024 * 1024;

// Splits a key path into its segments; false when the path is empty, has an
// empty segment or is not UTF-8.
bool SplitKeyPath(std::string_view keyPath, std::vector<std::string>& segments) {
    segments.clear();
    if (keyPath.empty() || !platform::IsValidUtf8(keyPath)) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = keyPath.find('/', start);
        const std::string_view segment =
            keyPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) return false;
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text);
    quoted += '"';
    return quoted;
}

std::string SystemError(int error) { return std::strerror(error); }

// Parses text that must hold one JSON object; kMalformed says what is wrong
// and where.
HostResult ParseDocument(std::string_view text, std::string_view sourceName, Json& parsed) {
    auto malformed = [](std::string message) { return HostResult::Failure(HostError::kMalformed, std::move(message)); };
    try {
        Json value = Json::parse(text.begin(), text.end());
        if (!value.is_object())
            return malformed(std::string(sourceName) + ": the top level is " + value.type_name() +
                             ", not an object of settings");
        parsed = std::move(value);
        return HostResult::Success();
    } catch (const Json::parse_error& error) {
        // The library counts the byte it stopped at from 1; turn it into the
        // line and column a person looks for in an editor.
        size_t line = 1;
        size_t column = 1;
        const size_t stop = error.byte == 0 ? 0 : std::min<size_t>(error.byte - 1, text.size());
        for (size_t i = 0; i < stop; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string detail = error.what();
        const size_t columnWord = detail.find("column");
        const size_t colon = columnWord == std::string::npos ? std::string::npos : detail.find(": ", columnWord);
        if (colon != std::string::npos) detail.erase(0, colon + 2);
        return malformed(std::string(sourceName) + ": not valid JSON at line " + std::to_string(line) + ", column " +
                         std::to_string(column) + ": " + detail);
    } catch (const std::bad_alloc&) {
        return malformed(std::string(sourceName) + ": too large to read");
    } catch (const std::exception& error) {
        return malformed(std::string(sourceName) + ": not valid JSON: " + error.what());
    }
}

// Reads a whole regular file; kUnreadable names the file and the reason.
HostResult ReadWholeFile(const std::string& path, std::string& text) {
    auto unreadable = [&](const std::string& why) {
        return HostResult::Failure(HostError::kUnreadable, path + ": " + why);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unreadable("cannot open: " + SystemError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return unreadable("cannot read: " + SystemError(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return unreadable("not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
    if (info.st_size > kMaxDocumentBytes) {
        ::close(fd);
        return unreadable(tooLarge);
    }
    text.clear();
    char chunk[16384];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return unreadable("cannot read: " + SystemError(error));
        }
        if (got == 0) break;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > static_cast<size_t>(kMaxDocumentBytes)) {
            ::close(fd);
            return unreadable(tooLarge);
        }
    }
    ::close(fd);
    return HostResult::Success();
}

}  // namespace

BatchSaveDocument::BatchSaveDocument() : root(Json::object()) {}

HostResult BatchSaveDocument::FindText(std::string_view keyPath, const std::vector<std::string>& segments,
                                       std::string_view notTextNote, const Json** found) const {
    const Json* node = &root;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto member = node->find(segments[i]);
        if (member == node->end())
            return HostResult::Failure(HostError::kNotFound, std::string(keyPath) + ": no such key");
        node = &*member;
        if (i + 1 < segments.size() && !node->is_object())
            return HostResult::Failure(HostError::kNotFound, std::string(keyPath) + ": no such key (" +
                                                                 Quoted(segments[i]) + " holds " + node->type_name() +
                                                                 ", not an object)");
    }
    if (!node->is_string())
        return HostResult::Failure(HostError::kNotText, std::string(keyPath) + ": holds " + node->type_name() +
                                                            ", not text" + std::string(notTextNote));
    *found = node;
    return HostResult::Success();
}

HostResult BatchSaveDocument::Get(std::string_view keyPath, std::string& value) const {
    value.clear();
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        const Json* node = nullptr;
        if (HostResult found = FindText(keyPath, segments, "", &node); !found) return found;
        value = node->get_ref<const std::string&>();
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        value.clear();
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

HostResult BatchSaveDocument::Set(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        const Json* found = nullptr;
        if (HostResult result = FindText(keyPath, segments, "; left unchanged", &found); !result) return result;
        // The node lies inside root, which this non-const member may change.
        *const_cast<Json*>(found) = std::string(value);
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

HostResult BatchSaveDocument::Add(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return HostResult::Failure(HostError::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return HostResult::Failure(HostError::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        // Check the whole path before creating anything, so that a refused
        // Add leaves no empty objects behind.
        const Json* probe = &root;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto member = probe->find(segments[i]);
            if (member == probe->end()) break;
            if (i + 1 == segments.size())
                return HostResult::Failure(HostError::kKeyExists, std::string(keyPath) + ": already exists");
            if (!member->is_object())
                return HostResult::Failure(HostError::kPathBlocked, std::string(keyPath) + ": cannot be added, " +
                                                                        Quoted(segments[i]) + " holds " +
                                                                        member->type_name() + ", not an object");
            probe = &*member;
        }
        Json* node = &root;
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            Json& next = (*node)[segments[i]];
            if (next.is_null()) next = Json::object();
            node = &next;
        }
        (*node)[segments.back()] = std::string(value);
        return HostResult::Success();
    } catch (const std::bad_alloc&) {
        return HostResult::Failure(HostError::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

bool BatchSaveDocument::Contains(std::string_view keyPath) const {
    std::vector<std::string> segments;
    if (!SplitKeyPath(keyPath, segments)) return false;
    const Json* node = &root;
    for (const std::string& segment : segments) {
        if (!node->is_object()) return false;
        const auto member = node->find(segment);
        if (member == node->end()) return false;
        node = &*member;
    }
    return true;
}

void BatchSaveDocument::Clear() { root = Json::object(); }

HostResult BatchSaveDocument::LoadText(std::string_view text, std::string_view sourceName) {
    Json parsed;
    if (HostResult parse = ParseDocument(text, sourceName, parsed); !parse) return parse;
    root = std::move(parsed);
    return HostResult::Success();
}

HostResult BatchSaveDocument::LoadFile(const std::string& path) {
    std::string text;
    if (HostResult read = ReadWholeFile(path, text); !read) return read;
    return LoadText(text, path);
}

HostResult BatchSaveDocument::SaveFile(const std::string& path) const {
    std::string text;
    try {
        text = ToText();
    } catch (const std::exception& error) {
        return HostResult::Failure(HostError::kUnwritable, path + ": cannot be written: " + error.what());
    }

    // A file that is already there is replaced only when it is a document
    // this host can read: anything else may be the user's only copy of
    // something, and is left alone. A replaced file keeps its mode.
    mode_t fileMode = 0644;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        std::string existing;
        Json parsed;
        HostResult readable = ReadWholeFile(path, existing);
        if (readable) readable = ParseDocument(existing, path, parsed);
        if (!readable) return HostResult::Failure(HostError::kTargetRefused, "not replaced: " + readable.Message());
        fileMode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return HostResult::Failure(HostError::kTargetRefused, "not replaced: " + path + ": " + SystemError(errno));
    }
    return WriteFileAtomically(path, text, fileMode);
}

std::string BatchSaveDocument::ToText() const { return root.dump(2) + "\n"; }
