// HostContext: the record through which the host shares its state with the
// plug-in. The host owns it; the plug-in keeps a pointer for its whole life and
// reads it on demand. This header is shared by the plug-in and the host.
//
// Layout: in a 32-bit process every documented field sits at its documented
// offset. In a 64-bit process the pointers take 8 bytes; every other field keeps
// its 32-bit offset, and the pointers sit at printerPort 0x2308,
// pluginDataMgr 0x2310, printerLock 0x2F40 and batchSaveMgr 0x2FB8. Both are
// checked at compile time below. Bytes outside the named fields are the host's.
//
// Wide text is UTF-16 and zero-terminated; each text field's room runs up to
// the next documented field, and readers must not look beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

class PrinterPort;
struct PluginDataMgr;
class BatchSaveMgr;

#pragma pack(push, 1)
struct HostContext {
    uint32_t languageId;                  // 0x0000
    char16_t languageCode[260];           // 0x0004 (520 bytes)
    int32_t interfaceKind;                // 0x020C
    uint8_t deviceInfo[0x0628 - 0x0210];  // 0x0210, the host's printer description
    int32_t portFlagA;                    // 0x0628
    uint8_t reserved1[0x0E68 - 0x062C];
    char16_t interfaceName[(0x1890 - 0x0E68) / 2];  // 0x0E68
    int32_t portFlagB;                              // 0x1890
    int32_t modeWord;                               // 0x1894
    uint8_t reserved2[0x2308 - 0x1898];
    PrinterPort* printerPort;      // 0x2308
    PluginDataMgr* pluginDataMgr;  // 0x230C (0x2310 in 64-bit)
    uint8_t reserved3[0x2928 - 0x2308 - 2 * sizeof(void*)];
    char16_t languageDir[(0x2F40 - 0x2928) / 2];  // 0x2928
    CRITICAL_SECTION* printerLock;                // 0x2F40
    uint8_t reserved4[0x2FB8 - 0x2F40 - sizeof(void*)];
    BatchSaveMgr* batchSaveMgr;  // 0x2FB8
    uint8_t reserved5[0x3000 - 0x2FB8 - sizeof(void*)];
};
#pragma pack(pop)

static_assert(offsetof(HostContext, languageId) == 0x0000);
static_assert(offsetof(HostContext, languageCode) == 0x0004);
static_assert(offsetof(HostContext, interfaceKind) == 0x020C);
static_assert(offsetof(HostContext, deviceInfo) == 0x0210);
static_assert(offsetof(HostContext, portFlagA) == 0x0628);
static_assert(offsetof(HostContext, interfaceName) == 0x0E68);
static_assert(offsetof(HostContext, portFlagB) == 0x1890);
static_assert(offsetof(HostContext, modeWord) == 0x1894);
static_assert(offsetof(HostContext, printerPort) == 0x2308);
static_assert(offsetof(HostContext, languageDir) == 0x2928);
static_assert(offsetof(HostContext, printerLock) == 0x2F40);
static_assert(offsetof(HostContext, batchSaveMgr) == 0x2FB8);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(HostContext, pluginDataMgr) == 0x230C);
#else
static_assert(offsetof(HostContext, pluginDataMgr) == 0x2310);
#endif
static_assert(sizeof(HostContext) == 0x3000);

// Room, in characters, of each wide text field (terminator included).
inline constexpr size_t kLanguageCodeChars = sizeof(HostContext::languageCode) / sizeof(char16_t);
inline constexpr size_t kInterfaceNameChars = sizeof(HostContext::interfaceName) / sizeof(char16_t);
inline constexpr size_t kLanguageDirChars = sizeof(HostContext::languageDir) / sizeof(char16_t);

// English, the language a page falls back to when the host's language has no file.
inline constexpr uint32_t kLanguageIdEnglish = 0x0409;
// The modeWord in which "Set" stores the settings without writing them to the printer.
inline constexpr int32_t kModeWordStoreOnly = 4;
