// A host that ends its process with the plug-in still loaded: it never calls
// FORMVIEWDLL_Finalize nor unloads the module, it just exits, while the
// engine is open and the page shown. The process must end cleanly: the
// plug-in's end at process exit calls into no module whose own end may have
// come first (the engine's table of handles, the window layer), so nothing
// is reported and the exit status is the host's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/hostkit/Host.h"
#include "platform/TextConversion.h"

namespace {

void RunHostAndExit(bool showPage) {
    HostOptions options;
    options.pluginPath = platform::Utf8ToUtf16(PLUGIN_MODULE_PATH);
    auto* host = new Host(options);  // never destroyed: the process just ends
    if (host->Plugin() == nullptr || host->Initialize() != 0) std::_Exit(10);
    if (showPage && host->ChangeMenuState(2) != 1) std::_Exit(11);
    std::exit(0);
}

TEST(ProcessExitDeathTest, EndsCleanlyWithTheEngineOpenAndThePageShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunHostAndExit(true), ::testing::ExitedWithCode(0), "^$");
}

TEST(ProcessExitDeathTest, EndsCleanlyWithTheEngineOpenAndThePageHidden) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunHostAndExit(false), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
