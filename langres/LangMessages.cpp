// The page names, message ids and built-in English texts the plug-in falls back to.
#include "langres/LangMessages.h"

#include "langres/CLangResInfoMgr.h"
#include "langres/LangResult.h"

std::u16string LookupMessage(const CLangResInfoMgr& holder, int32_t id, std::u16string_view builtinText) {
    std::u16string text(builtinText);
    if (GetResString(id, text, &holder.pageMessages) == kLangOk && text.empty()) text.assign(builtinText);
    return text;
}
