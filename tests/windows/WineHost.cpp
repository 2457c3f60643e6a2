#include "tests/windows/WineHost.h"

namespace windows_test {

void WineHostTest::PluginInitialized() {
    // The plug-in loaded the engine when it opened it.
    clock = std::make_unique<VirtualClock>(host->Plugin()->Handle(), GetModuleHandleW(u"BuzzerSettingEngine.dll"),
                                           GetModuleHandleW(u"platform.dll"));
    ASSERT_TRUE(clock->CoversPlugin()) << "the plug-in's time imports could not all be patched";
}

}  // namespace windows_test
