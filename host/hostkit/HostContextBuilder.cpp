#include "host/hostkit/HostContextBuilder.h"

#include <cstdio>

#include "plugin/HostText.h"

namespace {

bool Store(HostContext* context, HostTextField field, const std::u16string& text, const char* name,
           std::string* error) {
    if (WriteHostText(context, field, text)) return true;
    if (error != nullptr)
        *error = std::string("the ") + name + " does not fit the host context (at most " +
                 std::to_string(HostTextRoom(field) - 1) + " characters, no NUL)";
    return false;
}

}  // namespace

std::u16string HostContextBuilder::LanguageCodeOf(uint32_t languageId) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(languageId));
    return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

std::unique_ptr<HostContext> HostContextBuilder::Build(const HostContextOptions& options, std::string* error) {
    // Value-initialised: every byte the host does not fill below is zero.
    auto context = std::make_unique<HostContext>();
    context->languageId = options.languageId;
    const std::u16string code =
        options.languageCode.empty() ? LanguageCodeOf(options.languageId) : options.languageCode;
    if (!Store(context.get(), HostTextField::LanguageCode, code, "language code", error) ||
        !Store(context.get(), HostTextField::InterfaceName, options.interfaceName, "interface name", error) ||
        !Store(context.get(), HostTextField::LanguageDir, options.languageDir, "language directory", error))
        return nullptr;
    context->interfaceKind = options.interfaceKind;
    context->portFlagA = options.portFlagA;
    context->portFlagB = options.portFlagB;
    context->modeWord = options.modeWord;
    context->printerPort = options.printerPort;
    context->pluginDataMgr = options.pluginDataMgr;
    context->printerLock = options.printerLock;
    context->batchSaveMgr = options.batchSaveMgr;
    if (error != nullptr) error->clear();
    return context;
}
