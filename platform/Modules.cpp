// Linux form (our own loader's side); the Windows form of platform.h's module queries is win/Modules.cpp.
//
// Module loading: LoadLibraryW, GetProcAddress through the module's export
// table, FreeLibrary with the attach and detach hooks, GetModuleFileNameW.
//
// The loader lock is recursive and held for the whole of a load or a final
// release, hooks included, so a module's InitInstance may load other modules
// while two threads never attach the same module twice.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/TextConversion.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

// A loaded library in the kernel handle table. CloseHandle refuses this kind, so a module's handle
// leaves the table through FreeLibrary or a failed attach. The table pointer aims into the mapped
// library and is valid only until dlclose.
struct ModuleObject : detail::KernelObject {
    ModuleObject() : KernelObject(detail::ObjectKind::Module) {}
    void* dl = nullptr;
    std::string path;  // resolved
    const ModuleTable* table = nullptr;
    // Successful LoadLibraryW calls not yet matched by FreeLibrary; changed with the loader lock
    // held.
    int references = 0;
    HMODULE handle = nullptr;
};

std::recursive_mutex& LoaderLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Keyed by resolved path, so a symlink and its target share one entry. Touched only with the
// loader lock held.
std::map<std::string, std::shared_ptr<ModuleObject>>& Loaded() {
    static auto* loaded = new std::map<std::string, std::shared_ptr<ModuleObject>>;
    return *loaded;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so one byte of the buffer is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return std::string();
    buffer[n] = 0;
    return buffer;
}

// stat follows symlinks: a link to a regular file counts, a directory does not.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Resolve(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) return buffer;
    return path;
}

// Takes the kernel lock itself. That mutex is not recursive, so a caller must not already hold it.
// The kind check is what makes the static cast valid.
std::shared_ptr<ModuleObject> LookupModule(HMODULE h) {
    std::lock_guard<std::mutex> guard(detail::KernelLock());
    auto o = detail::LookupHandleLocked(h);
    if (!o || o->kind != detail::ObjectKind::Module) return nullptr;
    return std::static_pointer_cast<ModuleObject>(o);
}

HMODULE LoadFrom(const std::u16string& name, const void* caller) {
    std::string file = detail::PathToNative(name.c_str());
    if (file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t slash = file.rfind('/');
    std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last path component decides: "../foo" becomes "../foo.so", while "foo.bar" stays as
    // it is.
    if (leaf.find('.') == std::string::npos) file += ".so";

    std::string found;
    // A bare name is sought beside the calling module first, then beside the executable; the
    // current directory is not tried. A name with a slash is used as given.
    if (slash == std::string::npos) {
        std::vector<std::string> dirs;
        Dl_info info{};
        if (caller && dladdr(caller, &info) && info.dli_fname && info.dli_fname[0]) {
            std::string callerPath = info.dli_fname;
            // For the main program dladdr may report the bare name it was started with, which says
            // nothing about its directory.
            if (callerPath.find('/') == std::string::npos) callerPath = ExecutablePath();
            dirs.push_back(DirectoryOf(Resolve(callerPath)));
        }
        dirs.push_back(DirectoryOf(ExecutablePath()));
        for (const auto& d : dirs) {
            if (FileExists(d + "/" + file)) {
                found = d + "/" + file;
                break;
            }
        }
    } else if (FileExists(file)) {
        found = file;
    }
    if (found.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string resolved = Resolve(found);

    std::lock_guard<std::recursive_mutex> loader(LoaderLock());
    auto it = Loaded().find(resolved);
    if (it != Loaded().end()) {
        // A repeated load returns the same handle and does not run the attach hook again.
        ++it->second->references;
        return it->second->handle;
    }
    void* dl = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto module = std::make_shared<ModuleObject>();
    module->dl = dl;
    module->path = resolved;
    module->references = 1;
    // The table must be the module's own, not one found in a library the
    // module depends on.
    if (void* sym = dlsym(dl, PLATFORM_MODULE_TABLE_SYMBOL_NAME)) {
        Dl_info info{};
        if (dladdr(sym, &info) && info.dli_fname && Resolve(info.dli_fname) == resolved) {
            auto* table = static_cast<const ModuleTable*>(sym);
            // A table with another magic or version is ignored, not refused: the module still
            // loads, but without hooks, and GetProcAddress finds nothing in it.
            if (table->magic == kModuleTableMagic && table->version == kModuleTableVersion) module->table = table;
        }
    }
    {
        // The kernel lock covers just the insertion. Holding it across the attach hook would
        // deadlock as soon as the hook looked up a handle.
        std::lock_guard<std::mutex> guard(detail::KernelLock());
        module->handle = static_cast<HMODULE>(detail::AddHandleLocked(module));
    }
    if (!module->handle) {
        dlclose(dl);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Entered before attach runs, so a hook that loads its own module again finds this entry
    // instead of attaching twice.
    Loaded()[resolved] = module;
    if (module->table && module->table->attach) {
        BOOL ok = FALSE;
        try {
            ok = module->table->attach(module->table->state, module->handle);
        } catch (...) {
            ok = FALSE;
        }
        if (!ok) {
            Loaded().erase(resolved);
            {
                std::lock_guard<std::mutex> guard(detail::KernelLock());
                detail::RemoveHandleLocked(module->handle);
            }
            // Unmapped last, since the table and the hook lie inside the library. The detach hook
            // is not called after a failed attach.
            dlclose(dl);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    // Clears whatever error the attach hook left behind on this thread.
    SetLastError(ERROR_SUCCESS);
    return module->handle;
}

}  // namespace

std::vector<ExportInfo> ListModuleExports(HMODULE module) {
    std::vector<ExportInfo> out;
    auto m = LookupModule(module);
    if (!m || !m->table) return out;
    for (size_t i = 0; i < m->table->exportCount; ++i) {
        const ExportEntry& e = m->table->exports[i];
        // Names are copied, so the list stays usable after the module is unloaded.
        out.push_back(ExportInfo{e.ordinal, e.name ? std::string(e.name) : std::string()});
    }
    return out;
}

std::u16string ModulePath(HMODULE module) {
    auto m = LookupModule(module);
    return m ? Utf8ToUtf16(m->path) : std::u16string();
}

const DialogTemplate* FindModuleDialogTemplate(HMODULE module, UINT id) {
    auto m = LookupModule(module);
    if (!m || !m->table) return nullptr;
    return FindDialogTemplate(m->table->state, id);
}

}  // namespace platform

extern "C" {

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The return address must be read here: taken inside LoadFrom it would point into this
    // library, not into the caller.
    return platform::LoadFrom(lpLibFileName, __builtin_return_address(0));
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    auto m = platform::LookupModule(hModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (m->table && lpProcName) {
        // A pointer value below 0x10000 is an ordinal, so the value 5 asks for ordinal 5. For a
        // real name the ordinal below is just the pointer's low 16 bits and goes unused.
        bool byOrdinal = IS_INTRESOURCE(lpProcName);
        WORD ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpProcName));
        for (size_t i = 0; i < m->table->exportCount; ++i) {
            const platform::ExportEntry& e = m->table->exports[i];
            if (byOrdinal ? (ordinal != 0 && e.ordinal == ordinal) : (e.name && std::strcmp(e.name, lpProcName) == 0))
                return e.address;
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    // Taken before the lookup, so the count cannot change between finding the module and lowering
    // it. The order is loader lock, then kernel lock.
    std::lock_guard<std::recursive_mutex> loader(platform::LoaderLock());
    auto m = platform::LookupModule(hLibModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A count going from 2 to 1 stops here; from 1 to 0 it unloads.
    if (--m->references > 0) return TRUE;
    if (m->table && m->table->detach) {
        try {
            // Runs while the handle still resolves, so the hook can use it. An exception does not
            // stop the unload.
            m->table->detach(m->table->state);
        } catch (...) {}
    }
    // The local shared pointer keeps the object alive past this erase and the handle's removal, so
    // its dl can still be closed below.
    platform::Loaded().erase(m->path);
    {
        std::lock_guard<std::mutex> guard(platform::detail::KernelLock());
        platform::detail::RemoveHandleLocked(hLibModule);
    }
    dlclose(m->dl);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path;
    if (!hModule) {
        path = platform::Utf8ToUtf16(platform::ExecutablePath());
    } else {
        auto m = platform::LookupModule(hModule);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = platform::Utf8ToUtf16(m->path);
    }
    // The terminator needs a place too. With a 10-character path, a size of 11 fits and returns
    // 10; a size of 10 stores 9 characters and a NUL and also returns 10. Only the last error
    // tells the two apart.
    if (path.size() >= nSize) {
        std::copy_n(path.data(), nSize - 1, lpFilename);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::copy(path.begin(), path.end(), lpFilename);
    lpFilename[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

}  // extern "C"
