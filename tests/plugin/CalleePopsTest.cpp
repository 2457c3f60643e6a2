// The convention of the plug-in's exports and of the engine's operations at
// the binary level: a 32-bit host calls them as callee-pops functions, so
// each must take its own arguments off the stack. The calls are made in
// machine code (tests/support/CalleePops.h) and the stack pointer is
// measured; a module built with the convention missing leaves the bytes
// behind and fails here, though every call through a C++ pointer would work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "buzzer/BuzzerSettingEngine.h"
#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"
#include "plugin/PluginExports.h"
#include "tests/support/CalleePops.h"

namespace {

#if defined(__i386__)

uint32_t Word(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

class CalleePopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = LoadLibraryW(platform::Utf8ToUtf16(PLUGIN_MODULE_PATH).c_str());
        ASSERT_NE(plugin, nullptr) << GetLastError();
        engine = LoadLibraryW(u"BuzzerSettingEngine");
        ASSERT_NE(engine, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (engine) FreeLibrary(engine);
        if (plugin) FreeLibrary(plugin);
    }
    static const void* Address(HMODULE module, LPCSTR name) {
        return reinterpret_cast<const void*>(GetProcAddress(module, name));
    }
    HMODULE plugin = nullptr;
    HMODULE engine = nullptr;
};

// Every export that a host can call before it has initialised the plug-in,
// with arguments it accepts then: each pops 4 bytes per argument.
TEST_F(CalleePopsTest, PluginExportsPopTheirArguments) {
    PluginInfo info{};
    int32_t answer = -1;
    const struct {
        const char* name;
        std::initializer_list<uint32_t> arguments;
    } cases[] = {
        {PluginExportName::kGetPluginInfo, {Word(&info)}},
        {PluginExportName::kChangeMenuState, {99}},
        {PluginExportName::kSetDefaltDataToPluginDataMgr, {0x1000A}},
        {PluginExportName::kGetDependPluginData, {7, Word(&answer)}},
        {PluginExportName::kCallFunction, {static_cast<uint32_t>(FunctionCode::kNoAction6), 0}},
        {PluginExportName::kCheckMenuState, {}},
        {PluginExportName::kGetActiveView, {}},
    };
    for (const auto& c : cases) {
        const void* function = Address(plugin, c.name);
        ASSERT_NE(function, nullptr) << c.name;
        EXPECT_EQ(testsupport::ArgumentBytesPoppedByCallee(function, c.arguments), 4 * c.arguments.size()) << c.name;
    }
    // The calls really ran: the record and the answer were written.
    EXPECT_EQ(info.dataType, 0x1000Au);
    EXPECT_EQ(info.dataSize, 64u);
    EXPECT_EQ(answer, 0);
}

// The engine's operations, by ordinal, with the null port and the "no
// engine" handle they refuse.
TEST_F(CalleePopsTest, EngineOperationsPopTheirArguments) {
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
    for (const auto& c : cases) {
        const void* function = Address(engine, MAKEINTRESOURCEA(c.ordinal));
        ASSERT_NE(function, nullptr) << c.ordinal;
        EXPECT_EQ(testsupport::ArgumentBytesPoppedByCallee(function, c.arguments), 4 * c.arguments.size())
            << "ordinal " << c.ordinal;
    }
}

#else

TEST(CalleePopsTest, OnlyThirtyTwoBitX86HasTwoConventions) {
    GTEST_SKIP() << "this target has one calling convention; the 32-bit stage measures the exports";
}

#endif

}  // namespace
