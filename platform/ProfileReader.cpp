// The profile-section reader (grammar and results in ProfileReader.h), its
// file cache, and PathFileExistsW.
#include "platform/ProfileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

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

struct CachedFile {
    off_t size = -1;
    int64_t mtimeNs = -1;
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
    ProfileSection* current = nullptr;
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
        if (!current) {
            sections.push_back(ProfileSection{std::u16string(), {}});
            current = &sections.back();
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
    std::u16string full;
    for (const auto& e : section->entries) {
        full += e;
        full += u'\0';
    }
    size_t length = full.size();  // L
    if (size >= length + 2) {
        std::copy(full.begin(), full.end(), buffer);
        buffer[length] = 0;
        return static_cast<DWORD>(length);
    }
    full += u'\0';
    size_t keep = size - 2;
    std::copy_n(full.begin(), keep, buffer);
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

extern "C" {

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    using namespace platform;
    if (!lpReturnedString || nSize < 2) return 0;
    if (!lpAppName || !lpFileName) return CopyProfileSection(nullptr, lpReturnedString, nSize);
    std::string path = detail::PathToNative(lpFileName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return CopyProfileSection(nullptr, lpReturnedString, nSize);
    }
    int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    std::lock_guard<std::mutex> guard(CacheLock());
    CachedFile& cached = Cache()[path];
    if (cached.size != st.st_size || cached.mtimeNs != mtimeNs) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        cached.sections = ParseProfileText(DecodeProfileBytes(bytes.str()));
        cached.size = st.st_size;
        cached.mtimeNs = mtimeNs;
        ++parseCount;
    }
    std::u16string_view name(lpAppName);
    return CopyProfileSection(FindProfileSection(cached.sections, name), lpReturnedString, nSize);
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
