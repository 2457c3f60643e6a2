// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Window classes: the built-in ones ("Button", "ComboBox", "Static" and the
// toolkit's own) and those a program registers, found by name ignoring ASCII
// case.
#include <map>

#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Classes live in one map in the window table, keyed by the lowered name, while each entry keeps
// its name as written. Lookup and registration both put the built-ins in first, so these need no
// start-up call and their names are taken before a program can claim them. Both sides must build
// keys through LowerKey, or a name would miss its entry.
std::u16string LowerKey(std::u16string_view name) {
    std::u16string key(name);
    for (auto& c : key) c = AsciiLower(c);
    return key;
}

void RegisterBuiltInsLocked() {
    WindowTable& w = Windows();
    // The empty map is the sign that the built-ins are still to be added, so nothing else may be
    // put in before them.
    if (!w.classes.empty()) return;
    auto add = [&](const char16_t* name, WNDPROC proc) {
        auto cls = std::make_shared<WindowClass>();
        cls->name = name;
        cls->proc = proc;
        cls->atom = w.nextAtom++;
        cls->builtIn = true;
        w.classes[LowerKey(name)] = cls;
    };
    add(u"Button", ButtonProc);
    add(u"ComboBox", ComboBoxProc);
    add(u"Static", StaticProc);
    add(kFormViewClass, DefWindowProcW);
    add(kToolkitWindowClass, DefWindowProcW);
}

}  // namespace

std::shared_ptr<WindowClass> FindClassLocked(const char16_t* name) {
    RegisterBuiltInsLocked();
    if (!name) return nullptr;
    auto it = Windows().classes.find(LowerKey(name));
    return it == Windows().classes.end() ? nullptr : it->second;
}

}  // namespace platform::detail

using namespace platform::detail;

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(KernelLock());
    RegisterBuiltInsLocked();
    std::u16string key = LowerKey(lpWndClass->lpszClassName);
    // Registering "BUTTON" fails here, since its key "button" is already held by the built-in
    // class.
    if (Windows().classes.count(key)) {
        SetLastErrorValue(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = lpWndClass->lpszClassName;
    cls->proc = lpWndClass->lpfnWndProc;
    cls->background = lpWndClass->hbrBackground;
    // Drawn only after the checks have passed, so a refused registration uses up no atom.
    cls->atom = Windows().nextAtom++;
    Windows().classes[key] = cls;
    return cls->atom;
}

}  // extern "C"
