/*
 * Gives the benchmarks a temporary folder tied to an object's lifetime, options for a scripted
 * session, and whole-file input and output on plain POSIX calls, whose failures show in the return
 * value.
 */
#include "bench/host/BenchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace bench {

ScratchFolder::ScratchFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern then holds the real name; on failure path
    // stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

larkspur::LarkspurOptions SessionOptions(const std::string& dataFile) {
    larkspur::LarkspurOptions options;
    options.languageDir = LANG_SOURCE_DIR;
    options.dataPath = dataFile;
    options.clock = larkspur::ClockKind::Virtual;
    options.mode = larkspur::RunMode::Script;
    return options;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Drops the zero-filled tail: if fstat gave 100 bytes but reading stopped after 60, 60 are
        // returned.
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

bool WriteDurably(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    // A write may be partial: after 60 of 100 bytes, the next starts at offset 60.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close comes first so the descriptor is released even when ok is already false.
    return ::close(fd) == 0 && ok;
}

}  // namespace bench
