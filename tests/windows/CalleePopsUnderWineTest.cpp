// The convention of the Windows modules at the binary level, on the system's
// loader: a 32-bit host calls the plug-in's eleven exports and the engine's
// seven operations as callee-pops functions, so each must take exactly its
// own arguments off the stack. The calls are made in machine code
// (tests/support/CalleePops.h) and the stack pointer is measured; a module
// whose functions were built caller-pops would leave the bytes behind and
// fail here, though a call through a C++ pointer of the right type would work.
//
// A function without arguments returns the same way under either
// convention; for those the measure still holds the export to its
// signature (one that took arguments would pop them).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "buzzer/BuzzerSettingEngine.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"
#include "plugin/PluginExports.h"
#include "tests/support/CalleePops.h"
#include "tests/windows/WineHost.h"

namespace windows_test {
namespace {

static_assert(testsupport::kHasCalleePopsConvention, "the Windows build is 32-bit x86 code");

uint32_t Word(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

const void* Address(HMODULE module, LPCSTR name) { return reinterpret_cast<const void*>(GetProcAddress(module, name)); }

// The measure itself, on functions of the system whose conventions are
// known: the C runtime's are caller-pops, kernel32's callee-pops. Were it
// unable to tell them apart, the module tests below would prove nothing.
TEST(CalleePopsMeasure, TellsTheSystemsConventionsApart) {
    HMODULE runtime = GetModuleHandleW(u"msvcrt.dll");
    HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(kernel, nullptr);
    const char text[] = "abc";
    const struct {
        HMODULE module;
        const char* name;
        std::initializer_list<uint32_t> arguments;
        uint32_t popped;
    } cases[] = {
        {runtime, "labs", {static_cast<uint32_t>(-5)}, 0},
        {runtime, "strlen", {Word(text)}, 0},
        {runtime, "strncmp", {Word(text), Word(text), 3}, 0},
        {kernel, "lstrlenA", {Word(text)}, 4},
        {kernel, "MulDiv", {6, 7, 2}, 12},
        {kernel, "GetCurrentThreadId", {}, 0},
    };
    for (const auto& c : cases) {
        const void* function = Address(c.module, c.name);
        ASSERT_NE(function, nullptr) << c.name;
        EXPECT_EQ(testsupport::ArgumentBytesPoppedByCallee(function, c.arguments), c.popped) << c.name;
    }
}

// The plug-in loaded by path, its exports found by name, called in the host's
// order with the assembled host's windows and context: the calls before
// initialisation, the engine, initialisation, the page shown and left,
// finalisation and what follows it. Each step checks what the call did, so
// the measure is of calls that really ran.
class CalleePopsUnderWine : public WineHostTest {
protected:
    void TearDown() override {
        if (plugin) FreeLibrary(plugin);
        if (engine) FreeLibrary(engine);
        WineHostTest::TearDown();
    }
    HMODULE plugin = nullptr;
    HMODULE engine = nullptr;
};

TEST_F(CalleePopsUnderWine, PluginExportsPopTheirArguments) {
    HostOptions options;
    options.loadPlugin = false;
    host = std::make_unique<Host>(options);
    plugin = LoadLibraryW(PluginPath().c_str());
    ASSERT_NE(plugin, nullptr) << GetLastError();
    const uint32_t mainWindow = Word(host->Main().Handle());
    const uint32_t container = Word(host->Container().Handle());
    const uint32_t context = Word(&host->Context());

    PluginInfo info{};
    int32_t answer = -1;
    const struct {
        const char* name;
        std::initializer_list<uint32_t> arguments;
        std::function<void()> check;
    } steps[] = {
        {PluginExportName::kGetPluginInfo,
         {Word(&info)},
         [&] {
             EXPECT_EQ(info.dataType, kBuzzerType);
             EXPECT_EQ(info.dataSize, 64u);
         }},
        {PluginExportName::kChangeMenuState, {99}, [&] { EXPECT_EQ(host->PageWindow(), nullptr); }},
        {PluginExportName::kGetDependPluginData, {7, Word(&answer)}, [&] { EXPECT_EQ(answer, 0); }},
        {PluginExportName::kCallFunction, {static_cast<uint32_t>(FunctionCode::kNoAction6), 0}, [] {}},
        {PluginExportName::kCheckMenuState, {}, [] {}},
        {PluginExportName::kGetActiveView, {}, [] {}},
        {PluginExportName::kFinalize, {}, [] {}},
        {PluginExportName::kInitializeEngine,
         {context},
         [&] { EXPECT_NE(GetModuleHandleW(u"BuzzerSettingEngine.dll"), nullptr) << "the engine was opened"; }},
        {PluginExportName::kInitialize,
         {mainWindow, container, context},
         [&] {
             ASSERT_NE(host->PageWindow(), nullptr);
             EXPECT_FALSE(IsWindowVisible(host->PageWindow()));
         }},
        {PluginExportName::kSetDefaltDataToPluginDataMgr,
         {kBuzzerType},
         [&] { EXPECT_EQ(WordsOf(Stored()), kDefaultWords); }},
        {PluginExportName::kChangeMenuState,
         {static_cast<uint32_t>(MenuState::kShow)},
         [&] { EXPECT_TRUE(IsWindowVisible(host->PageWindow())); }},
        {PluginExportName::kChangeMenuState,
         {static_cast<uint32_t>(MenuState::kLeave)},
         [&] { EXPECT_FALSE(IsWindowVisible(host->PageWindow())); }},
        {PluginExportName::kFinalize, {}, [&] { EXPECT_EQ(host->PageWindow(), nullptr); }},
        {PluginExportName::kReadPrinterSettings, {}, [&] { EXPECT_TRUE(host->MessageBoxes().Boxes().empty()); }},
    };
    std::set<std::string> called;
    for (const auto& step : steps) {
        const void* function = Address(plugin, step.name);
        ASSERT_NE(function, nullptr) << step.name;
        EXPECT_EQ(testsupport::ArgumentBytesPoppedByCallee(function, step.arguments), 4 * step.arguments.size())
            << step.name;
        step.check();
        called.insert(step.name);
    }
    for (const char* name : kPluginExportNames) EXPECT_EQ(called.count(name), 1u) << name << " was not measured";
}

// The engine loaded by path, its operations found by ordinal, with the null
// port and the "no engine" handle they refuse.
TEST_F(CalleePopsUnderWine, EngineOperationsPopTheirArguments) {
    engine = LoadLibraryW(platform::Utf8ToUtf16(ENGINE_MODULE_PATH).c_str());
    ASSERT_NE(engine, nullptr) << GetLastError();
    EngineHandle none = 0;
    uint8_t block[36] = {};
    const struct {
        WORD ordinal;
        std::initializer_list<uint32_t> arguments;
    } cases[] = {
        {kOrdinalOpenEngine, {0}},
        {kOrdinalCloseEngine, {Word(&none)}},
        {kOrdinalSetProgressCallback, {0, 0, 0}},
        {kOrdinalClearProgressCallback, {0}},
        {kOrdinalReadBuzzerSettings, {0, Word(block)}},
        {kOrdinalWriteBuzzerSettings, {0, Word(block)}},
        {kOrdinalTestBuzzer, {0, Word(block)}},
    };
    std::set<WORD> ordinals;
    for (const auto& c : cases) {
        const void* function = Address(engine, MAKEINTRESOURCEA(c.ordinal));
        ASSERT_NE(function, nullptr) << "ordinal " << c.ordinal;
        EXPECT_EQ(testsupport::ArgumentBytesPoppedByCallee(function, c.arguments), 4 * c.arguments.size())
            << "ordinal " << c.ordinal;
        ordinals.insert(c.ordinal);
    }
    EXPECT_EQ(ordinals, (std::set<WORD>{2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace windows_test
