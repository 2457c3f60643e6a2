// buzzer-page-rc: writes the resource script of the QUORLBUZZERSTG module to
// standard output, rendered from the dialog template the built module
// registers. Usage: buzzer-page-rc [MODULE]  (default: QUORLBUZZERSTG beside
// this program). Exit status 1 when the module or its template 10 is missing.
#include <cstdio>
#include <string>

#include "platform/TextConversion.h"
#include "platform/platform.h"
#include "resources/BuzzerPageIds.h"
#include "tests/page/ResourceScript.h"

int main(int argc, char** argv) {
    const std::u16string module = argc > 1 ? platform::Utf8ToUtf16(argv[1]) : std::u16string(u"QUORLBUZZERSTG");
    HMODULE handle = LoadLibraryW(module.c_str());
    if (!handle) {
        std::fprintf(stderr, "buzzer-page-rc: cannot load %s\n", platform::Utf16ToUtf8(module).c_str());
        return 1;
    }
    const platform::DialogTemplate* dialog = platform::FindModuleDialogTemplate(handle, kBuzzerPageTemplateId);
    if (!dialog) {
        std::fprintf(stderr, "buzzer-page-rc: the module registers no dialog template %u\n", kBuzzerPageTemplateId);
        FreeLibrary(handle);
        return 1;
    }
    const std::string script = RenderBuzzerResourceScript(*dialog);
    std::fwrite(script.data(), 1, script.size(), stdout);
    FreeLibrary(handle);
    return 0;
}
