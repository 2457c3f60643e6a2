// The Windows modules' real export tables, as the system's loader reads them:
// the plug-in's is exactly the eleven names written out below (the menu-state
// check only under its decorated name), the engine's the ordinals 2 to 8.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/winhost/ImportPatch.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/support/PluginExportNames.h"
#include "tests/windows/ChildProgram.h"

namespace {

// The eleven names a host looks up, written out (tests/support says why).
const std::set<std::string> kElevenNames(std::begin(testsupport::kPluginExportNames),
                                         std::end(testsupport::kPluginExportNames));

struct Listing {
    DWORD exitCode = 1;
    std::vector<std::pair<unsigned, std::string>> entries;  // "ordinal name", the name may be empty
    std::string output;
};

// Runs module-exports on `module` and parses what it prints.
Listing RunModuleExports(const std::string& module) {
    Listing listing;
    const ChildRun run = RunChildProgram(u"\"" + platform::Utf8ToUtf16(MODULE_EXPORTS_PROGRAM) + u"\" \"" +
                                         platform::Utf8ToUtf16(module) + u"\"");
    listing.exitCode = run.exitCode;
    listing.output = run.output;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        const std::string name = space == std::string::npos ? std::string() : line.substr(space + 1);
        listing.entries.emplace_back(static_cast<unsigned>(std::stoul(line.substr(0, space))), name);
    }
    return listing;
}

TEST(ExportTable, PluginListsExactlyTheElevenNames) {
    const Listing listing = RunModuleExports(PLUGIN_MODULE_PATH);
    ASSERT_EQ(listing.exitCode, 0u) << listing.output;
    std::set<std::string> names;
    for (const auto& [ordinal, name] : listing.entries) names.insert(name);
    EXPECT_EQ(names, kElevenNames) << listing.output;
    EXPECT_EQ(listing.entries.size(), kElevenNames.size()) << listing.output;
}

// The loader resolves each of the eleven, and nothing under the plain name of
// the menu-state check or of anything else the module holds.
TEST(ExportTable, LoaderResolvesTheNamesAndNothingElse) {
    HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(PLUGIN_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    for (const std::string& name : kElevenNames) EXPECT_NE(GetProcAddress(module, name.c_str()), nullptr) << name;
    for (const char* absent : {"FORMVIEWDLL_CheckMenuState", "FORMVIEWDLL_CheckMenuState@0", "DllMain",
                               "FORMVIEWDLL_Initialize@12", "PlatformModuleTable"})
        EXPECT_EQ(GetProcAddress(module, absent), nullptr) << absent;
    std::set<std::string> listed;
    for (const platform::ExportInfo& e : platform::ListModuleExports(module)) listed.insert(e.name);
    EXPECT_EQ(listed, kElevenNames);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ExportTable, EngineExportsOrdinalsTwoToEight) {
    const Listing listing = RunModuleExports(ENGINE_MODULE_PATH);
    ASSERT_EQ(listing.exitCode, 0u) << listing.output;
    std::vector<unsigned> ordinals;
    for (const auto& [ordinal, name] : listing.entries) ordinals.push_back(ordinal);
    EXPECT_EQ(ordinals, (std::vector<unsigned>{2, 3, 4, 5, 6, 7, 8})) << listing.output;

    HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(ENGINE_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    for (WORD ordinal = 2; ordinal <= 8; ++ordinal)
        EXPECT_NE(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(9)), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

// Each module stands alone beside the program that loads it: the compiler's
// runtime is inside it, so it imports from the system's libraries and the
// toolkit's platform.dll only, never from a runtime DLL that might be missing
// or of another version on the user's machine.
TEST(ExportTable, ModulesImportOnlyTheSystemAndTheToolkit) {
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll",    "msvcrt.dll",
                                           "shlwapi.dll",  "winmm.dll",  "advapi32.dll", "platform.dll"};
    for (const char* path : {PLUGIN_MODULE_PATH, ENGINE_MODULE_PATH}) {
        SCOPED_TRACE(path);
        HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        const std::vector<std::string> imported = winhost::ImportedLibraries(module);
        EXPECT_FALSE(imported.empty());
        for (std::string name : imported) {
            for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            EXPECT_TRUE(allowed.count(name)) << name;
        }
        EXPECT_TRUE(FreeLibrary(module));
    }
}

}  // namespace
