// Windows form; the Linux form is Modules.cpp.
//
// The module queries of platform.h on the system's loader: a module's export
// table is read from its image, as the loader itself reads it.
#include <map>

#include "platform/platform.h"
#include "platform/win32.h"

namespace platform {
namespace {

// The image's export directory, or null. The image is the one the loader
// mapped, so every address in it is an offset from the module's base.
const IMAGE_EXPORT_DIRECTORY* ExportDirectory(HMODULE module, const BYTE** base) {
    if (!module) return nullptr;
    const BYTE* image = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return nullptr;
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0 || entry.Size < sizeof(IMAGE_EXPORT_DIRECTORY)) return nullptr;
    *base = image;
    return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
}

}  // namespace

std::vector<ExportInfo> ListModuleExports(HMODULE module) {
    std::vector<ExportInfo> exports;
    const BYTE* base = nullptr;
    const IMAGE_EXPORT_DIRECTORY* directory = ExportDirectory(module, &base);
    if (!directory) return exports;
    const auto* functions = reinterpret_cast<const DWORD*>(base + directory->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    const auto* nameOrdinals = reinterpret_cast<const WORD*>(base + directory->AddressOfNameOrdinals);
    // The name table is sorted by name; each name points into the function
    // table, whose position plus the base is the ordinal.
    std::multimap<DWORD, std::string> namesByIndex;
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        namesByIndex.emplace(nameOrdinals[i], reinterpret_cast<const char*>(base + names[i]));
    for (DWORD index = 0; index < directory->NumberOfFunctions; ++index) {
        if (functions[index] == 0) continue;  // a gap in the ordinals
        const WORD ordinal = static_cast<WORD>(directory->Base + index);
        auto [first, last] = namesByIndex.equal_range(index);
        if (first == last) exports.push_back(ExportInfo{ordinal, std::string()});
        for (auto it = first; it != last; ++it) exports.push_back(ExportInfo{ordinal, it->second});
    }
    return exports;
}

std::u16string ModulePath(HMODULE module) {
    if (!module) return std::u16string();
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::u16string();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace platform
