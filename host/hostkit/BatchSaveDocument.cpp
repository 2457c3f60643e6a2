#include "host/hostkit/BatchSaveDocument.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/hostkit/BatchSaveResult.h"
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

// Parses text that must hold one JSON object; on failure message says what is
// wrong and where.
bool ParseDocument(std::string_view text, std::string_view sourceName, Json& parsed, std::string& message) {
    try {
        Json value = Json::parse(text.begin(), text.end());
        if (!value.is_object()) {
            message =
                std::string(sourceName) + ": the top level is " + value.type_name() + ", not an object of settings";
            return false;
        }
        parsed = std::move(value);
        return true;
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
        message = std::string(sourceName) + ": not valid JSON at line " + std::to_string(line) + ", column " +
                  std::to_string(column) + ": " + detail;
        return false;
    } catch (const std::bad_alloc&) {
        message = std::string(sourceName) + ": too large to read";
        return false;
    } catch (const std::exception& error) {
        message = std::string(sourceName) + ": not valid JSON: " + error.what();
        return false;
    }
}

// Reads a whole regular file; on failure message names the file and the reason.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& message) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message = path + ": cannot open: " + SystemError(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        message = path + ": cannot read: " + SystemError(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        message = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    if (info.st_size > kMaxDocumentBytes) {
        message = path + ": larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
        ::close(fd);
        return false;
    }
    text.clear();
    char chunk[16384];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            message = path + ": cannot read: " + SystemError(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > static_cast<size_t>(kMaxDocumentBytes)) {
            message = path + ": larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

BatchSaveDocument::BatchSaveDocument() : root(Json::object()) {}

int32_t BatchSaveDocument::Fail(int32_t result, std::string message) const {
    lastError = std::move(message);
    return result;
}

int32_t BatchSaveDocument::FindText(std::string_view keyPath, const std::vector<std::string>& segments,
                                    std::string_view notTextNote, const Json** found) const {
    const Json* node = &root;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto member = node->find(segments[i]);
        if (member == node->end()) return Fail(BatchSaveResult::kNoSuchKey, std::string(keyPath) + ": no such key");
        node = &*member;
        if (i + 1 < segments.size() && !node->is_object())
            return Fail(BatchSaveResult::kNoSuchKey, std::string(keyPath) + ": no such key (" + Quoted(segments[i]) +
                                                         " holds " + node->type_name() + ", not an object)");
    }
    if (!node->is_string())
        return Fail(BatchSaveResult::kNotText,
                    std::string(keyPath) + ": holds " + node->type_name() + ", not text" + std::string(notTextNote));
    *found = node;
    return BatchSaveResult::kOk;
}

int32_t BatchSaveDocument::Get(std::string_view keyPath, std::string& value) const {
    value.clear();
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return Fail(BatchSaveResult::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        const Json* node = nullptr;
        if (const int32_t found = FindText(keyPath, segments, "", &node); found != BatchSaveResult::kOk) return found;
        value = node->get_ref<const std::string&>();
        return BatchSaveResult::kOk;
    } catch (const std::bad_alloc&) {
        value.clear();
        return Fail(BatchSaveResult::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

int32_t BatchSaveDocument::Set(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return Fail(BatchSaveResult::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return Fail(BatchSaveResult::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        const Json* found = nullptr;
        if (const int32_t result = FindText(keyPath, segments, "; left unchanged", &found);
            result != BatchSaveResult::kOk)
            return result;
        // The node lies inside root, which this non-const member may change.
        *const_cast<Json*>(found) = std::string(value);
        return BatchSaveResult::kOk;
    } catch (const std::bad_alloc&) {
        return Fail(BatchSaveResult::kOutOfMemory, std::string(keyPath) + ": out of memory");
    }
}

int32_t BatchSaveDocument::Add(std::string_view keyPath, std::string_view value) {
    try {
        std::vector<std::string> segments;
        if (!SplitKeyPath(keyPath, segments))
            return Fail(BatchSaveResult::kBadArgument, Quoted(keyPath) + ": not a valid key path");
        if (!platform::IsValidUtf8(value))
            return Fail(BatchSaveResult::kBadArgument, std::string(keyPath) + ": the value is not UTF-8 text");
        // Check the whole path before creating anything, so that a refused
        // Add leaves no empty objects behind.
        const Json* probe = &root;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto member = probe->find(segments[i]);
            if (member == probe->end()) break;
            if (i + 1 == segments.size())
                return Fail(BatchSaveResult::kKeyExists, std::string(keyPath) + ": already exists");
            if (!member->is_object())
                return Fail(BatchSaveResult::kPathBlocked, std::string(keyPath) + ": cannot be added, " +
                                                               Quoted(segments[i]) + " holds " + member->type_name() +
                                                               ", not an object");
            probe = &*member;
        }
        Json* node = &root;
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            Json& next = (*node)[segments[i]];
            if (next.is_null()) next = Json::object();
            node = &next;
        }
        (*node)[segments.back()] = std::string(value);
        return BatchSaveResult::kOk;
    } catch (const std::bad_alloc&) {
        return Fail(BatchSaveResult::kOutOfMemory, std::string(keyPath) + ": out of memory");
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

int32_t BatchSaveDocument::LoadText(std::string_view text, std::string_view sourceName) {
    Json parsed;
    std::string message;
    if (!ParseDocument(text, sourceName, parsed, message)) return Fail(BatchSaveResult::kMalformed, std::move(message));
    root = std::move(parsed);
    return BatchSaveResult::kOk;
}

int32_t BatchSaveDocument::LoadFile(const std::string& path) {
    std::string text;
    std::string message;
    if (!ReadWholeFile(path, text, message)) return Fail(BatchSaveResult::kFileUnreadable, std::move(message));
    return LoadText(text, path);
}

int32_t BatchSaveDocument::SaveFile(const std::string& path) const {
    std::string text;
    try {
        text = ToText();
    } catch (const std::exception& error) {
        return Fail(BatchSaveResult::kFileUnwritable, path + ": cannot be written: " + error.what());
    }

    // A file that is already there is replaced only when it is a document
    // this host can read: anything else may be the user's only copy of
    // something, and is left alone.
    mode_t fileMode = 0644;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        std::string existing;
        std::string message;
        Json parsed;
        if (!ReadWholeFile(path, existing, message) || !ParseDocument(existing, path, parsed, message))
            return Fail(BatchSaveResult::kTargetRefused, "not replaced: " + message);
        fileMode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Fail(BatchSaveResult::kTargetRefused, "not replaced: " + path + ": " + SystemError(errno));
    }

    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Fail(BatchSaveResult::kFileUnwritable,
                    path + ": cannot create a temporary file in " + DirectoryOf(path) + ": " + SystemError(errno));
    auto abandon = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(BatchSaveResult::kFileUnwritable, path + ": " + what + ": " + SystemError(error));
    };
    if (::fchmod(fd, fileMode) != 0) return abandon("cannot set the file mode");
    if (!WriteAll(fd, text)) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot flush to the disk");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(BatchSaveResult::kFileUnwritable, path + ": cannot write: " + SystemError(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(BatchSaveResult::kFileUnwritable, path + ": cannot replace: " + SystemError(error));
    }
    // The rename itself lives in the directory; flush it too so the new name
    // survives a power loss. A directory that cannot be opened for this
    // (some file systems) still holds the complete new file.
    const int directory = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return BatchSaveResult::kOk;
}

std::string BatchSaveDocument::ToText() const { return root.dump(2) + "\n"; }
