// platform.dll's export table, as the system's loader reads it: the toolkit's
// classes, its free functions and our extensions of platform.h and
// TextConversion.h, each of them, and nothing else (no internals of the
// library, no code of the compiler runtime). The API is written out here,
// from the headers' declarations, rather than taken from the library, so that
// the test holds the library to its interface. Windows only: on Linux the
// library's symbols are its API and the Win32 functions of win32.h alike.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/platform.h"
#include "platform/win32.h"

namespace {

const std::set<std::string> kClasses = {"CObject", "CCmdTarget", "CWinApp",       "CGdiObject", "CBrush",    "CDC",
                                        "CWnd",    "CFormView",  "CDataExchange", "CButton",    "CComboBox", "CTime"};

const std::set<std::string> kFunctions = {
    "AfxWndProc",
    "DDX_Control",
    "DDX_Radio",
    "platform::NowTickMs",
    "platform::CalendarSeconds",
    "platform::RunModalLoop",
    "platform::WakeThread",
    "platform::PumpSentMessages",
    "platform::FindDialogTemplate",
    "platform::ListModuleExports",
    "platform::ModulePath",
    "platform::ClickButton",
    "platform::SelectComboItemAsUser",
    "platform::RequestControlColor",
    "platform::GetWindowRectInParent",
    "platform::WindowWrapperCount",
    "platform::ThreadAffinityChecked",
    "platform::Utf8ToUtf16",
    "platform::Utf16ToUtf8",
    "platform::Utf16ToCodePoints",
    "platform::CodePointsToUtf8",
    "platform::IsValidUtf8",
};

// The C++ name of an exported symbol (a stdcall one carries "@bytes").
std::string Demangled(std::string name) {
    const size_t at = name.rfind('@');
    if (at != std::string::npos && at > 0 && name.find_first_not_of("0123456789", at + 1) == std::string::npos)
        name.resize(at);
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (!text) return name;
    std::string out(text);
    std::free(text);
    return out;
}

// The part of the API an export belongs to (a class of kClasses or a
// function of kFunctions), or "" when it belongs to none.
std::string PartOf(const std::string& symbol) {
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
        const std::string p = prefix;
        if (symbol.compare(0, p.size(), p) == 0) {
            const std::string cls = symbol.substr(p.size());
            return kClasses.count(cls) ? cls : std::string();
        }
    }
    std::string head = symbol.substr(0, symbol.find('('));
    const size_t tag = head.find("[abi:");
    if (tag != std::string::npos) head.resize(tag);
    if (kFunctions.count(head)) return head;
    const size_t scope = head.find("::");
    if (scope != std::string::npos && kClasses.count(head.substr(0, scope))) return head.substr(0, scope);
    return std::string();
}

std::vector<std::string> ExportedSymbols() {
    std::vector<std::string> symbols;
    for (const platform::ExportInfo& e : platform::ListModuleExports(GetModuleHandleW(u"platform.dll")))
        symbols.push_back(Demangled(e.name));
    return symbols;
}

TEST(PlatformExports, EveryExportIsPartOfTheToolkitsInterface) {
    const std::vector<std::string> symbols = ExportedSymbols();
    ASSERT_FALSE(symbols.empty());
    for (const std::string& symbol : symbols) EXPECT_NE(PartOf(symbol), "") << symbol;
}

TEST(PlatformExports, EveryPartOfTheInterfaceIsExported) {
    std::set<std::string> parts;
    for (const std::string& symbol : ExportedSymbols()) parts.insert(PartOf(symbol));
    for (const std::string& cls : kClasses) EXPECT_TRUE(parts.count(cls)) << cls;
    for (const std::string& fn : kFunctions) EXPECT_TRUE(parts.count(fn)) << fn;
}

}  // namespace
