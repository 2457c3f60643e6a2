// A host that ends its process with the plug-in loaded: it opens the engine,
// shows the page and runs a "Set", then ends without FORMVIEWDLL_Finalize and
// without FreeLibrary, by ExitProcess ("exit-process") or by returning from
// main through the C runtime's exit ("exit"). Its exit status is 0 when the
// process ended as it asked; 10 and up name a step that failed before.
#include <cstdlib>
#include <cstring>

#include "host/hostkit/Host.h"
#include "platform/TextConversion.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
    const bool viaExitProcess = argc > 1 && std::strcmp(argv[1], "exit-process") == 0;
    HostOptions options;
    options.pluginPath = platform::Utf8ToUtf16(PLUGIN_MODULE_PATH);
    auto* host = new Host(options);  // never destroyed: the process just ends
    if (host->Plugin() == nullptr) return 10;
    if (host->Initialize() != 0) return 11;
    if (host->ChangeMenuState(2) != 1) return 12;
    if (viaExitProcess) ExitProcess(0);
    std::exit(0);
}
