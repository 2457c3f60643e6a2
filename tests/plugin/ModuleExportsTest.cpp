// The module's export table as a host and an integrator see it: exactly the
// eleven names, the checked-menu-state function only under its decorated
// name, and no dynamic symbol but the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/hostkit/PluginModule.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"
#include "plugin/PluginExports.h"
#include "tests/support/PluginExportNames.h"

namespace {

// Runs a command and answers its standard output and exit status.
std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The eleven names as every host spells them (tests/support says why they are
// written out).
constexpr const auto& kNamesHostsLookUp = testsupport::kPluginExportNames;

// The loader's slot holds what the module exports under `name`.
template <typename Fn>
void ExpectSlotResolves(HMODULE module, const char* name, Fn slot) {
    ASSERT_NE(slot, nullptr) << name;
    EXPECT_EQ(reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))), slot) << name;
}

}  // namespace

// The module's table holds exactly the names hosts look up.
TEST(ModuleExports, TableHoldsTheNamesHostsLookUp) {
    HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(PLUGIN_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr);
    std::set<std::string> listed;
    for (const platform::ExportInfo& e : platform::ListModuleExports(module)) listed.insert(e.name);
    EXPECT_EQ(listed, std::set<std::string>(std::begin(kNamesHostsLookUp), std::end(kNamesHostsLookUp)));
    EXPECT_TRUE(FreeLibrary(module));
}

// The host's loader fills each of its slots from the name hosts look up.
TEST(ModuleExports, HostLoaderResolvesEachSlotByTheNameHostsLookUp) {
    std::unique_ptr<PluginModule> plugin;
    const HostResult loaded = PluginModule::Load(platform::Utf8ToUtf16(PLUGIN_MODULE_PATH), plugin);
    ASSERT_TRUE(loaded) << loaded;
    ASSERT_NE(plugin, nullptr);
    const HMODULE m = plugin->Handle();
    const PluginExportTable& t = plugin->Exports();
    const char* const* n = kNamesHostsLookUp;
    ExpectSlotResolves(m, n[0], t.Initialize);
    ExpectSlotResolves(m, n[1], t.InitializeEngine);
    ExpectSlotResolves(m, n[2], t.Finalize);
    ExpectSlotResolves(m, n[3], t.GetActiveView);
    ExpectSlotResolves(m, n[4], t.ChangeMenuState);
    ExpectSlotResolves(m, n[5], t.GetPluginInfo);
    ExpectSlotResolves(m, n[6], t.ReadPrinterSettings);
    ExpectSlotResolves(m, n[7], t.SetDefaltDataToPluginDataMgr);
    ExpectSlotResolves(m, n[8], t.GetDependPluginData);
    ExpectSlotResolves(m, n[9], t.CallFunction);
    ExpectSlotResolves(m, n[10], t.CheckMenuState);
}

// module-exports lists the eleven names and nothing else.
TEST(ModuleExports, ListsExactlyTheElevenNames) {
    int status = 0;
    const std::string output =
        RunCommand(std::string("'") + MODULE_EXPORTS_PROGRAM + "' '" + PLUGIN_MODULE_PATH + "'", &status);
    ASSERT_EQ(status, 0) << output;
    std::set<std::string> names;
    for (const std::string& line : Lines(output)) {
        // "ordinal name"
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        names.insert(line.substr(space + 1));
    }
    const std::set<std::string> expected(std::begin(kPluginExportNames), std::end(kPluginExportNames));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Lines(output).size(), kPluginExportCount);
}

// Every name resolves through the module layer; the plain name of the
// checked-menu-state function does not.
TEST(ModuleExports, NamesResolveAndThePlainNameDoesNot) {
    HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(PLUGIN_MODULE_PATH).c_str());
    ASSERT_NE(module, nullptr);
    for (const char* name : kPluginExportNames) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(module, "FORMVIEWDLL_CheckMenuState"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "CQUORLBUZZERSTGApp"), nullptr);
    EXPECT_EQ(platform::ListModuleExports(module).size(), kPluginExportCount);
    EXPECT_TRUE(FreeLibrary(module));
}

// The ELF dynamic symbol table defines the module table and nothing else.
TEST(ModuleExports, OnlyDynamicSymbolIsTheTable) {
    int status = 0;
    const std::string output =
        RunCommand(std::string("nm -D --defined-only '") + PLUGIN_MODULE_PATH + "' 2>/dev/null", &status);
    if (status != 0) GTEST_SKIP() << "nm is not available";
    std::vector<std::string> symbols;
    for (const std::string& line : Lines(output)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        if (name.empty())  // absolute symbols such as version tags have no address column
            name = kind;
        symbols.push_back(name);
    }
    // Sanitizer builds add their runtime's hooks to every binary; they are
    // not the module's own.
    std::vector<std::string> own;
    for (const std::string& s : symbols)
        if (s.rfind("__asan", 0) != 0 && s.rfind("__ubsan", 0) != 0 && s.rfind("__tsan", 0) != 0 &&
            s.rfind("__sanitizer", 0) != 0)
            own.push_back(s);
    EXPECT_EQ(own, std::vector<std::string>{"PlatformModuleTable"}) << output;
}
