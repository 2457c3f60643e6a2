// module-exports MODULE: lists a module's export table, "ordinal name" one a
// line, for the people who integrate the module. An entry without a name
// shows its ordinal alone.
#include <cstdio>
#include <string>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: module-exports MODULE\n");
        return 2;
    }
    std::u16string path = platform::Utf8ToUtf16(argv[1]);
    // A bare name would be looked up beside this program; a name given on the
    // command line means the current directory.
    if (path.find(u'/') == std::u16string::npos && path.find(u'\\') == std::u16string::npos) path = u"./" + path;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        std::fprintf(stderr, "module-exports: cannot load %s (error %u)\n", argv[1],
                     static_cast<unsigned>(GetLastError()));
        return 1;
    }
    for (const auto& e : platform::ListModuleExports(module)) {
        if (e.name.empty())
            std::printf("%u\n", static_cast<unsigned>(e.ordinal));
        else
            std::printf("%u %s\n", static_cast<unsigned>(e.ordinal), e.name.c_str());
    }
    FreeLibrary(module);
    return 0;
}
