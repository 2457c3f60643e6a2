// The host of the Windows suites: the assembled reference host (its real
// main window, container and modal progress dialog on the system's user32,
// the in-process printer simulator, the data manager in memory), with the
// plug-in module loaded by path through LoadLibraryW and its exports resolved
// by name, message boxes answered by the recorder's hook, and the plug-in's
// waits on the test's virtual clock: PageHostTest (tests/support), leak-checked
// as the other builds' suites are. The test thread is the host's
// user-interface thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

#include "engine/PrinterSimulator.h"
#include "host/hostkit/Host.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/hostkit/MessageBoxRecorder.h"
#include "host/hostkit/PluginDataManager.h"
#include "host/hostkit/PluginModule.h"
#include "host/hostkit/ProgressWindow.h"
#include "host/winhost/VirtualClock.h"
#include "tests/support/PageHostTest.h"
#include "tests/support/TempFolder.h"

namespace windows_test {

using winhost::VirtualClock;

// The page's vocabulary: its controls, texts and record words.
using namespace testsupport::page;
using testsupport::TempFolder;

inline std::u16string PluginPath() { return platform::Utf8ToUtf16(PLUGIN_MODULE_PATH); }

inline std::u16string TextOf(HWND window) {
    char16_t buffer[256] = {};
    const int length = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, length > 0 ? length : 0);
}

inline std::u16string ClassOf(HWND window) {
    char16_t buffer[64] = {};
    const int length = GetClassNameW(window, buffer, 64);
    return std::u16string(buffer, length > 0 ? length : 0);
}

// PageHostTest with the plug-in loaded from its build path and its waits
// (and the engine's) on the test's virtual clock, patched into their import
// tables once the plug-in has loaded the engine.
class WineHostTest : public testsupport::PageHostTest {
protected:
    void TearDown() override {
        clock.reset();
        PageHostTest::TearDown();
    }

    void Start(HostOptions options = {}, bool show = true) {
        options.pluginPath = PluginPath();
        PageHostTest::Start(std::move(options), show);
    }

    void PluginInitialized() override;

    std::unique_ptr<VirtualClock> clock;
};

}  // namespace windows_test
