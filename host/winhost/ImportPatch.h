// ImportPatch: points one import of a loaded module at another function, by
// rewriting the module's import address table, and puts it back when the
// patch ends. The module's code is not touched: every call it makes to the
// import goes through the table, so it reaches the replacement instead.
//
// Use on the thread that drives the module, while no call of the import is in
// flight (a call already inside the original finishes there).
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace winhost {

class ImportPatch {
public:
    // Patches every slot of `module` that imports `function` from `library`
    // (compared ignoring case). Patched() is false when there is none.
    ImportPatch(HMODULE module, const char* library, const char* function, const void* replacement);
    ~ImportPatch();

    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Patched() const { return !slots.empty(); }
    // The address the slots held before (the real function).
    const void* Original() const { return original; }

private:
    struct Slot {
        ULONG_PTR* address;
        ULONG_PTR previous;
    };
    std::vector<Slot> slots;
    const void* original = nullptr;
};

// Whether `module` imports `function` from `library` at all.
bool ImportsFunction(HMODULE module, const char* library, const char* function);
// The libraries `module` imports from, as its import table names them.
std::vector<std::string> ImportedLibraries(HMODULE module);

}  // namespace winhost
