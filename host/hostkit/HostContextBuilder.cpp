// Fills the HostContext the plug-in reads from the host's options, at the record's documented offsets.
#include "host/hostkit/HostContextBuilder.h"

#include <cstdio>

#include "plugin/HostText.h"

namespace {

// Turns a refused write into a failure whose message covers both causes, length and an embedded
// NUL. The limit it quotes is one less than the field's room, which leaves a place for the
// terminator.
HostResult Store(HostContext* context, HostTextField field, const std::u16string& text, const char* name) {
    if (WriteHostText(context, field, text)) return HostResult::Success();
    return HostResult::Failure(HostError::kBadArgument,
                               std::string("the ") + name + " does not fit the host context (at most " +
                                   std::to_string(HostTextRoom(field) - 1) + " characters, no NUL)");
}

}  // namespace

std::u16string HostContextBuilder::LanguageCodeOf(uint32_t languageId) {
    char digits[16];
    // Pads to at least four uppercase hex digits, so 0x409 gives "0409". A 32-bit id needs at most
    // eight, well within the buffer.
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(languageId));
    return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

HostResult HostContextBuilder::Build(const HostContextOptions& options, std::unique_ptr<HostContext>& built) {
    // Cleared first, so after a failure the caller holds null and not an earlier context.
    built.reset();
    // Value-initialised: every byte the host does not fill below is zero.
    auto context = std::make_unique<HostContext>();
    context->languageId = options.languageId;
    const std::u16string code =
        options.languageCode.empty() ? LanguageCodeOf(options.languageId) : options.languageCode;
    // The first text that does not fit skips the later ones, and its message is the one returned.
    HostResult stored = Store(context.get(), HostTextField::LanguageCode, code, "language code");
    if (stored) stored = Store(context.get(), HostTextField::InterfaceName, options.interfaceName, "interface name");
    if (stored) stored = Store(context.get(), HostTextField::LanguageDir, options.languageDir, "language directory");
    if (!stored) return stored;
    context->interfaceKind = options.interfaceKind;
    context->portFlagA = options.portFlagA;
    context->portFlagB = options.portFlagB;
    context->modeWord = options.modeWord;
    // These pointers are borrowed: what they point at must outlive the plug-in's use of the
    // context.
    context->printerPort = options.printerPort;
    context->pluginDataMgr = options.pluginDataMgr;
    context->printerLock = options.printerLock;
    context->batchSaveMgr = options.batchSaveMgr;
    built = std::move(context);
    return HostResult::Success();
}
