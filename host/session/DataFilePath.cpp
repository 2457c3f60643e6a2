// The Linux form of DataFilePath (the Windows form is win/DataFilePath.cpp).
#include "host/session/DataFilePath.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace larkspur {

// Works out where the utility's data file lies, makes typed file names absolute and creates the
// folders a file needs. The forms that take environment values work on their arguments alone; the
// short forms read the process's environment and current folder and pass them on. An XDG_DATA_HOME
// of "/srv/data/" gives "/srv/data/larkspur/buzzer.dat".
std::string DefaultDataPath(const char* xdgDataHome, const char* home) {
    std::string base;
    // The rules ignore a relative XDG_DATA_HOME, as it would depend on where
    // the program happened to be started.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        return "larkspur-buzzer.dat";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/larkspur/buzzer.dat";
}

std::string DefaultDataPath() { return DefaultDataPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

std::string AbsoluteFilePath(const std::string& typed, const char* home, const std::string& currentFolder) {
    if (typed.empty()) return typed;
    if (home && home[0] != '\0' && (typed == "~" || typed.rfind("~/", 0) == 0)) {
        std::string base = home;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base + typed.substr(1);
    }
    // With no known current folder a relative name goes back as typed. "~bob/x" counts as relative
    // too, since just "~" and "~/" stand for home.
    if (typed.front() == '/' || currentFolder.empty()) return typed;
    std::string base = currentFolder;
    if (base.back() != '/') base += '/';
    return base + (typed.rfind("./", 0) == 0 ? typed.substr(2) : typed);
}

std::string AbsoluteFilePath(const std::string& typed) {
    std::string folder;
    // Given a null buffer, getcwd allocates the text itself, so it must be freed here.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        folder = cwd;
        std::free(cwd);
    }
    return AbsoluteFilePath(typed, std::getenv("HOME"), folder);
}

HostResult EnsureParentFolder(const std::string& filePath) {
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0) return HostResult::Success();  // the current folder, or the root
    std::string folder = filePath.substr(0, slash);
    // Makes each leading folder in turn: for "/a/b/c.dat" first "/a" (i = 2), then "/a/b" (i = 4).
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/') continue;
        std::string part = folder.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return HostResult::Failure(HostError::kUnwritable,
                                       "cannot create the folder " + part + ": " + std::strerror(errno));
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file of that name as well, so the last part is looked at
    // again.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return HostResult::Failure(HostError::kUnwritable, folder + " is not a folder");
    return HostResult::Success();
}

}  // namespace larkspur
