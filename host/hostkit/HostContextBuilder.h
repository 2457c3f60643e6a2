// HostContextBuilder: fills a HostContext on the heap from the host's
// options: language id and code, language directory, interface kind and name,
// mode word, port flags, and the host objects the plug-in reaches through it
// (printer port, plug-in data manager, printer lock, batch-save manager).
// Bytes outside the named fields are zero.
//
// Texts are stored within the room of their field, always terminated; a text
// that does not fit is refused (kBadArgument naming the field), so a host
// never hands the plug-in a cut path without knowing.
//
// The built context is the host's: it must outlive the plug-in's use of it
// (until FORMVIEWDLL_Finalize and the unload), and so must the objects it
// points to. Stateless; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/hostkit/HostResult.h"
#include "platform/win32.h"
#include "plugin/HostContext.h"

struct HostContextOptions {
    uint32_t languageId = kLanguageIdEnglish;
    // Empty: the identifier as four upper-case hexadecimal digits ("0409").
    std::u16string languageCode;
    std::u16string languageDir;
    int32_t interfaceKind = 0;
    std::u16string interfaceName;
    int32_t modeWord = 0;
    int32_t portFlagA = 0;
    int32_t portFlagB = 0;
    PrinterPort* printerPort = nullptr;
    PluginDataMgr* pluginDataMgr = nullptr;
    CRITICAL_SECTION* printerLock = nullptr;
    BatchSaveMgr* batchSaveMgr = nullptr;
};

class HostContextBuilder {
public:
    // A zeroed context with every option stored, in `context`; null when a text
    // does not fit its field.
    static HostResult Build(const HostContextOptions& options, std::unique_ptr<HostContext>& context);

    // "%04X" of the identifier: four upper-case hexadecimal digits, more for a
    // larger value.
    static std::u16string LanguageCodeOf(uint32_t languageId);
};
