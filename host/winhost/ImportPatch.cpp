// Windows form only: points one import of a loaded module at another function through its import address table.
#include "host/winhost/ImportPatch.h"

#include <cstring>

namespace winhost {
namespace {

template <typename Visit>
void ForEachImportSlot(HMODULE module, const char* library, const char* function, Visit visit) {
    if (!module) return;
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
        // The lookup table names what each slot of the address table holds.
        const DWORD lookup = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lookup);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                visit(reinterpret_cast<ULONG_PTR*>(&slots->u1.Function));
        }
    }
}

void Write(ULONG_PTR* slot, ULONG_PTR value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
}

}  // namespace

ImportPatch::ImportPatch(HMODULE module, const char* library, const char* function, const void* replacement) {
    ForEachImportSlot(module, library, function, [&](ULONG_PTR* slot) {
        slots.push_back(Slot{slot, *slot});
        if (!original) original = reinterpret_cast<const void*>(*slot);
        Write(slot, reinterpret_cast<ULONG_PTR>(replacement));
    });
}

ImportPatch::~ImportPatch() {
    for (const Slot& s : slots) Write(s.address, s.previous);
}

bool ImportsFunction(HMODULE module, const char* library, const char* function) {
    bool found = false;
    ForEachImportSlot(module, library, function, [&](ULONG_PTR*) { found = true; });
    return found;
}

std::vector<std::string> ImportedLibraries(HMODULE module) {
    std::vector<std::string> names;
    if (!module) return names;
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return names;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name; ++d)
        names.emplace_back(reinterpret_cast<const char*>(base + d->Name));
    return names;
}

}  // namespace winhost
