// Module loading: lookup by name and by ordinal through the export table, a
// "@" name, the module's load and unload hooks, reference counting, failures.
// Written against win32.h alone, so that they run on our layer and on the
// system's Win32 (under Wine) alike, with the test module in its form for
// each (TestModule.cpp here, a DLL from Win32TestModule.cpp there); the tests
// of what is our own (the bare-name lookup beside the calling module, the
// table as an ELF module's only dynamic symbol, module-exports on it, the
// dialog templates a module registers) are at the end, for our layer only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WineDiffers.h"
#if !defined(_WIN32)
#include <elf.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#endif

namespace {

// The module's own file name, as a bare name with its extension.
#if defined(_WIN32)
constexpr const char16_t* kModule1File = u"platform_test_module1.dll";
#else
constexpr const char16_t* kModule1File = u"platform_test_module1.so";
#endif

std::u16string Module1Path() { return std::filesystem::path(TEST_MODULE1_PATH).u16string(); }

// Casts an export to its type (through a generic pointer: Win32's FARPROC is
// a function type of its own).
template <typename Fn>
Fn As(FARPROC address) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

using IntFn = int(WINAPI*)();
using AddFn = int(WINAPI*)(int, int);
using SetCounterFn = void(WINAPI*)(int*);

// Loads by a bare name: found beside the program.
TEST(ModulesTest, ExportsResolveByNameAndOrdinal) {
    HMODULE m = LoadLibraryW(u"platform_test_module1");
    ASSERT_NE(m, nullptr) << GetLastError();
    auto byName = As<IntFn>(GetProcAddress(m, "TestModule_Number"));
    auto byOrdinal = As<IntFn>(GetProcAddress(m, MAKEINTRESOURCEA(1)));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
    EXPECT_EQ(byName(), 1);
    auto add = As<AddFn>(GetProcAddress(m, "_TestModule_Add@8"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
    auto ordinalOnly = As<IntFn>(GetProcAddress(m, MAKEINTRESOURCEA(9)));
    ASSERT_NE(ordinalOnly, nullptr);
    EXPECT_EQ(ordinalOnly(), 77);

    static const struct {
        LPCSTR name;
    } missing[] = {{"TestModule_Nothing"}, {"testmodule_number"}, {"TestModule_Add"},
                   {MAKEINTRESOURCEA(99)}, {MAKEINTRESOURCEA(0)}, {nullptr}};
    for (const auto& c : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(m, c.name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    // Symbols of the module itself are not reachable around the table.
    EXPECT_EQ(GetProcAddress(m, "PlatformModuleTable"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

// InitInstance runs once at the first load; ExitInstance at the last release.
TEST(ModulesTest, AttachAndDetachHooksRunOnceWithReferenceCounting) {
    const std::u16string path = Module1Path();
    HMODULE a = LoadLibraryW(path.c_str());
    HMODULE b = LoadLibraryW(kModule1File);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(As<IntFn>(GetProcAddress(a, "TestModule_InitCount"))(), 1);
    int exits = 0;
    As<SetCounterFn>(GetProcAddress(a, "TestModule_SetExitCounter"))(&exits);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(exits, 0);
    char16_t name[512];
    const DWORD length = GetModuleFileNameW(a, name, 512);
    const std::u16string full(name);
    EXPECT_EQ(length, full.size());
    const size_t slash = full.find_last_of(u"/\\");
    ASSERT_NE(slash, std::u16string::npos);
    EXPECT_EQ(full.substr(slash + 1), kModule1File);
    // Too small a buffer: truncated, terminated, the size answered.
    char16_t small[8];
    EXPECT_EQ(GetModuleFileNameW(a, small, 8), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small, 7), full.substr(0, 7));
    WINE_DIFFERS(
        "Wine leaves a truncated module file name unterminated, as Windows XP did; the documentation "
        "says the string is truncated to nSize characters including the terminating null") {
        EXPECT_EQ(small[7], u'\0');
    }
    EXPECT_GT(GetModuleFileNameW(nullptr, name, 512), 0u);  // the program
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(exits, 1);
    // The handle is gone with the module.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetProcAddress(a, "TestModule_Number"), nullptr);
    // Loading again starts it afresh.
    HMODULE c = LoadLibraryW(u"platform_test_module1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(As<IntFn>(GetProcAddress(c, "TestModule_InitCount"))(), 1);
    FreeLibrary(c);
}

TEST(ModulesTest, LoadFailures) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"platform_no_such_module"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/dir\\mod.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    // A module whose start fails (its InitInstance here, its entry point on
    // Windows) does not load.
    EXPECT_EQ(LoadLibraryW(u"platform_test_failing_module"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
}

#if !defined(_WIN32)

// ---------------------------------------------------------------------------
// Our layer only: the closed handle's error, the templates a module
// registers, the bare-name lookup beside the calling module (Win32 looks in
// the program's folder first), the export table as an ELF module's only
// dynamic symbol, and module-exports on it.
// ---------------------------------------------------------------------------

// After the last release the handle names nothing: ERROR_INVALID_HANDLE. The
// module's dialog templates are found through its handle while it is loaded.
TEST(ModulesTest, TheHandleOfAnUnloadedModuleIsInvalid) {
    HMODULE a = LoadLibraryW(Module1Path().c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(platform::FindModuleDialogTemplate(a, 10)->count, 3u);
    char16_t name[512];
    GetModuleFileNameW(a, name, 512);
    EXPECT_EQ(std::u16string(name), platform::ModulePath(a));
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(GetProcAddress(a, "TestModule_Number"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(platform::FindModuleDialogTemplate(a, 10), nullptr);
}

// A bare name is looked up beside the module that asks, before the program's
// folder: copies of the modules in another folder find each other there.
TEST(ModulesTest, BareNamesAreFoundBesideTheCallingModule) {
    const testsupport::TempFolder folder{"platform-modules"};
    const std::string dir = folder.Path().string();
    std::string original = TEST_MODULE1_PATH;
    std::string bin = original.substr(0, original.rfind('/'));
    for (const char* name : {"platform_test_module1.so", "platform_test_module2.so"}) {
        std::ifstream in(bin + "/" + name, std::ios::binary);
        std::ofstream(dir + "/" + name, std::ios::binary) << in.rdbuf();
    }
    HMODULE first = LoadLibraryW(platform::Utf8ToUtf16(dir + "/platform_test_module1.so").c_str());
    ASSERT_NE(first, nullptr);
    using LoadFn = HMODULE(WINAPI*)(LPCWSTR);
    auto loadSibling = reinterpret_cast<LoadFn>(GetProcAddress(first, "TestModule_LoadSibling"));
    ASSERT_NE(loadSibling, nullptr);
    HMODULE sibling = loadSibling(u"platform_test_module2");
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(platform::Utf16ToUtf8(platform::ModulePath(sibling)).substr(0, dir.size()), dir);
    // The program itself finds the one beside it.
    HMODULE mine = LoadLibraryW(u"platform_test_module2");
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, sibling);
    EXPECT_EQ(platform::Utf16ToUtf8(platform::ModulePath(mine)).substr(0, bin.size()), bin);
    FreeLibrary(mine);
    FreeLibrary(sibling);
    FreeLibrary(first);
}

// Reads the names of the defined symbols of an ELF file's dynamic symbol
// table.
std::vector<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) return names;
    auto collect = [&](auto ehdrTag, auto shdrTag, auto symTag) {
        using Ehdr = decltype(ehdrTag);
        using Shdr = decltype(shdrTag);
        using Sym = decltype(symTag);
        const auto* eh = reinterpret_cast<const Ehdr*>(bytes.data());
        const auto* sh = reinterpret_cast<const Shdr*>(bytes.data() + eh->e_shoff);
        for (int i = 0; i < eh->e_shnum; ++i) {
            if (sh[i].sh_type != SHT_DYNSYM) continue;
            const Shdr& strtab = sh[sh[i].sh_link];
            const auto* syms = reinterpret_cast<const Sym*>(bytes.data() + sh[i].sh_offset);
            size_t count = sh[i].sh_size / sizeof(Sym);
            for (size_t k = 1; k < count; ++k)
                if (syms[k].st_shndx != SHN_UNDEF)
                    names.emplace_back(bytes.data() + strtab.sh_offset + syms[k].st_name);
        }
    };
    if (bytes[EI_CLASS] == ELFCLASS64)
        collect(Elf64_Ehdr{}, Elf64_Shdr{}, Elf64_Sym{});
    else
        collect(Elf32_Ehdr{}, Elf32_Shdr{}, Elf32_Sym{});
    return names;
}

TEST(ModulesTest, TheExportTableIsTheOnlyDynamicSymbol) {
    EXPECT_EQ(DefinedDynamicSymbols(TEST_MODULE1_PATH), (std::vector<std::string>{"PlatformModuleTable"}));
}

// module-exports prints "ordinal name" per entry, in table order.
TEST(ModulesTest, ModuleExportsListsTheTable) {
    std::string command = std::string(MODULE_EXPORTS_PROGRAM) + " " + TEST_MODULE1_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(output,
              "1 TestModule_Number\n2 TestModule_AppIsOwn\n3 TestModule_App\n4 TestModule_InitCount\n"
              "5 TestModule_SetExitCounter\n6 TestModule_CreateForm\n0 _TestModule_Add@8\n"
              "10 TestModule_LoadSibling\n9\n");
    HMODULE m = LoadLibraryW(u"platform_test_module2");
    auto exports = platform::ListModuleExports(m);
    ASSERT_EQ(exports.size(), 9u);
    EXPECT_EQ(exports[6].name, "_TestModule_Add@8");
    FreeLibrary(m);
}

#endif  // !_WIN32

}  // namespace
