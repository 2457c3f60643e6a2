// Linux only: on Windows the system's profile reader is this.
//
// The profile-section reader (grammar and results in ProfileReader.h), its
// file cache, and PathFileExistsW.
#include "platform/ProfileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/TextConversion.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

std::u16string_view Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::u16string_view CutAtNul(std::u16string_view s) {
    size_t n = s.find(u'\0');
    return n == std::u16string_view::npos ? s : s.substr(0, n);
}

// What identifies one version of a file: a file replaced by rename has
// another inode even when its size and times are the old one's, and a file
// rewritten in place has a new change time even when its modification time
// was set back.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    int64_t mtimeNs = -1;
    int64_t ctimeNs = -1;

    static FileIdentity Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size,
                static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }
    bool operator==(const FileIdentity&) const = default;
};

struct CachedFile {
    FileIdentity identity;
    std::vector<ProfileSection> sections;
};

std::mutex& CacheLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::string, CachedFile>& Cache() {
    static auto* cache = new std::map<std::string, CachedFile>;
    return *cache;
}

std::atomic<uint64_t> parseCount{0};

}  // namespace

std::u16string DecodeProfileBytes(std::string_view bytes) {
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::u16string out;
    if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
        bool little = byteAt(0) == 0xFF;
        out.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char16_t c = little ? static_cast<char16_t>(byteAt(i) | (byteAt(i + 1) << 8))
                                : static_cast<char16_t>((byteAt(i) << 8) | byteAt(i + 1));
            out.push_back(c);
        }
        return out;
    }
    if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) bytes.remove_prefix(3);
    return Utf8ToUtf16(bytes);
}

std::vector<ProfileSection> ParseProfileText(std::u16string_view text) {
    std::vector<ProfileSection> sections;
    if (text.empty()) return sections;
    // The lines before the first header, however few: the nameless section
    // is first even when empty, so a "[]" further on is never found.
    sections.push_back(ProfileSection{std::u16string(), {}});
    ProfileSection* current = &sections.back();
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::u16string_view raw = text.substr(pos, end - pos);
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        pos = end + 1;

        std::u16string_view line = Trim(raw);
        if (line.empty()) {
            if (end >= text.size()) break;
            continue;
        }
        if (line.front() == u';') continue;
        if (line.front() == u'[') {
            size_t close = line.rfind(u']');
            if (close != std::u16string_view::npos) {
                std::u16string_view name = Trim(CutAtNul(line.substr(1, close - 1)));
                sections.push_back(ProfileSection{std::u16string(name), {}});
                current = &sections.back();
                continue;
            }
        }
        size_t eq = line.find(u'=');
        std::u16string entry;
        if (eq != std::u16string_view::npos) {
            entry = std::u16string(Trim(CutAtNul(line.substr(0, eq))));
            entry += u'=';
            entry += Trim(CutAtNul(line.substr(eq + 1)));
        } else {
            entry = std::u16string(Trim(CutAtNul(line)));
            if (entry.empty()) continue;
        }
        current->entries.push_back(std::move(entry));
    }
    return sections;
}

std::vector<ProfileSection> ParseProfileBytes(std::string_view bytes) {
    std::vector<ProfileSection> sections = ParseProfileText(DecodeProfileBytes(bytes));
    if (!bytes.empty() && sections.empty()) sections.push_back(ProfileSection{std::u16string(), {}});
    return sections;
}

const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections, std::u16string_view name) {
    for (const auto& s : sections)
        if (detail::EqualsIgnoreAsciiCase(s.name, name)) return &s;
    return nullptr;
}

DWORD CopyProfileSection(const ProfileSection* section, WCHAR* buffer, DWORD size) {
    if (!buffer || size < 2) return 0;
    if (!section) {
        buffer[0] = 0;
        buffer[1] = 0;
        return 0;
    }
    // Copied straight into the caller's buffer: a read never allocates, so
    // it cannot fail once the file is parsed.
    size_t length = 0;  // L
    for (const auto& e : section->entries) length += e.size() + 1;
    if (size >= length + 2) {
        WCHAR* out = buffer;
        for (const auto& e : section->entries) {
            out = std::copy(e.begin(), e.end(), out);
            *out++ = 0;
        }
        *out = 0;
        return static_cast<DWORD>(length);
    }
    // The first size - 2 characters of the full result, then two NULs.
    const size_t keep = size - 2;
    size_t written = 0;
    for (const auto& e : section->entries) {
        if (written == keep) break;
        const size_t part = std::min(e.size(), keep - written);
        std::copy_n(e.begin(), part, buffer + written);
        written += part;
        if (written < keep) buffer[written++] = 0;
    }
    buffer[keep] = 0;
    buffer[keep + 1] = 0;
    return static_cast<DWORD>(keep);
}

void FlushProfileCache() {
    std::lock_guard<std::mutex> guard(CacheLock());
    Cache().clear();
}

uint64_t ProfileParseCount() { return parseCount.load(); }

}  // namespace platform

namespace {

// Reads a regular file whole, and the identity of what was read. False when
// it cannot be opened or read, or is not a regular file. Throws
// std::bad_alloc when its bytes do not fit in memory, or are more than
// kMaxProfileFileBytes.
bool ReadWholeFile(const std::string& path, platform::FileIdentity& identity, std::string& bytes) {
    // Not blocking: a FIFO put in the file's place must not hang the open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Refused unread: no language file comes near the size, and parsing one
    // costs several times its size in memory.
    if (static_cast<uint64_t>(st.st_size) > platform::kMaxProfileFileBytes) throw std::bad_alloc();
    identity = platform::FileIdentity::Of(st);
    // One byte more than the file holds, so that the read which finds its
    // end needs no more room; a file that grows meanwhile is read to its end.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > platform::kMaxProfileFileBytes) throw std::bad_alloc();  // it grew meanwhile
            bytes.resize(bytes.size() * 2);
        }
        ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    return true;
}

// The read behind GetPrivateProfileSectionW. Throws std::bad_alloc when the
// file cannot be held or parsed in memory; the cache is then as it was.
DWORD ReadProfileSection(std::u16string_view name, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    using namespace platform;
    std::string path = detail::PathToNative(fileName);
    std::string bytes;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return CopyProfileSection(nullptr, buffer, size);
    }
    std::lock_guard<std::mutex> guard(CacheLock());
    auto it = Cache().find(path);
    if (it == Cache().end() || it->second.identity != FileIdentity::Of(st)) {
        CachedFile parsed;
        if (!ReadWholeFile(path, parsed.identity, bytes)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return CopyProfileSection(nullptr, buffer, size);
        }
        parsed.sections = ParseProfileBytes(bytes);
        ++parseCount;
        if (it == Cache().end())
            it = Cache().emplace(path, std::move(parsed)).first;
        else
            it->second = std::move(parsed);
    }
    return CopyProfileSection(FindProfileSection(it->second.sections, name), buffer, size);
}

}  // namespace

extern "C" {

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    using namespace platform;
    if (!lpReturnedString || nSize < 2) return 0;
    if (!lpAppName || !lpFileName) return CopyProfileSection(nullptr, lpReturnedString, nSize);
    try {
        return ReadProfileSection(lpAppName, lpReturnedString, nSize, lpFileName);
    } catch (...) {
        // A file too large to hold in memory reads as a section not found,
        // and is tried again at the next read.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return CopyProfileSection(nullptr, lpReturnedString, nSize);
    }
}

BOOL WINAPI PathFileExistsW(LPCWSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    std::string path = platform::detail::PathToNative(pszPath);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
