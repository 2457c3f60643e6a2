// Windows form; the Linux form is toolkit/WindowBinding.cpp.
//
// The toolkit's binding on the system's window manager. The system keeps no
// toolkit objects and tells a bystander nothing when a window dies, so:
// - a handle map (guarded by one mutex) holds each window's attached object
//   and its wrapper; wrappers of windows that no longer exist are freed the
//   next time a wrapper is made, and all of them when the library unloads
//   (a wrapper holds nothing but the handle, so one found again for a handle
//   the system gave out anew still answers for the window that has it now);
// - a CBT hook on the creating thread, set for as long as a creation scope
//   lives there, shows the toolkit each new window before its first message.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/toolkit/CWnd.h"
#include "platform/toolkit/WindowBinding.h"
#include "platform/win32.h"

namespace platform::toolkit {
namespace {

struct Entry {
    CWnd* attached = nullptr;
    CWnd* wrapper = nullptr;
};

struct HandleMap {
    std::mutex mutex;
    std::unordered_map<HWND, Entry> entries;

    ~HandleMap() {
        for (auto& [hwnd, entry] : entries) {
            if (!entry.wrapper) continue;
            entry.wrapper->m_hWnd = nullptr;  // so that its destructor does not look itself up
            delete entry.wrapper;
        }
    }
};

HandleMap& Map() {
    static HandleMap map;
    return map;
}

// Takes the wrappers of windows that no longer exist out of the map. Lock
// held; the caller deletes them after unlocking.
void TakeDeadWrappersLocked(HandleMap& map, std::vector<CWnd*>* dead) {
    for (auto it = map.entries.begin(); it != map.entries.end();) {
        Entry& entry = it->second;
        if (entry.wrapper && !::IsWindow(it->first)) {
            dead->push_back(entry.wrapper);
            entry.wrapper = nullptr;
        }
        if (!entry.attached && !entry.wrapper)
            it = map.entries.erase(it);
        else
            ++it;
    }
}

thread_local CreationScope::Callback tlsCreated = nullptr;
thread_local HHOOK tlsCreationHook = nullptr;
thread_local int tlsCreationDepth = 0;

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && tlsCreated) tlsCreated(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

constexpr const char16_t* kToolkitWindowClass = u"PlatformWnd";

}  // namespace

CWnd* AttachedObject(HWND window) {
    if (!window) return nullptr;
    HandleMap& map = Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    auto it = map.entries.find(window);
    return it == map.entries.end() ? nullptr : it->second.attached;
}

bool AttachObject(HWND window, CWnd* object) {
    if (!window || !object || !::IsWindow(window)) return false;
    HandleMap& map = Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    Entry& entry = map.entries[window];
    if (entry.attached) return false;
    entry.attached = object;
    return true;
}

void DetachObject(HWND window, CWnd* object) {
    if (!window) return;
    HandleMap& map = Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    auto it = map.entries.find(window);
    if (it == map.entries.end() || it->second.attached != object) return;
    it->second.attached = nullptr;
    if (!it->second.wrapper) map.entries.erase(it);
}

CWnd* ObjectOrWrapper(HWND window) {
    if (!window || !::IsWindow(window)) return nullptr;
    HandleMap& map = Map();
    std::vector<CWnd*> dead;
    CWnd* answer;
    {
        std::lock_guard<std::mutex> guard(map.mutex);
        auto it = map.entries.find(window);
        if (it != map.entries.end() && (it->second.attached || it->second.wrapper)) {
            answer = it->second.attached ? it->second.attached : it->second.wrapper;
        } else {
            TakeDeadWrappersLocked(map, &dead);
            answer = new CWnd;
            answer->m_hWnd = window;
            map.entries[window].wrapper = answer;
        }
    }
    for (CWnd* wrapper : dead) {
        wrapper->m_hWnd = nullptr;
        delete wrapper;
    }
    return answer;
}

CreationScope::CreationScope(Callback created) : outer_(tlsCreated) {
    if (tlsCreationDepth++ == 0)
        tlsCreationHook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    tlsCreated = created;
}

CreationScope::~CreationScope() {
    tlsCreated = outer_;
    if (--tlsCreationDepth == 0 && tlsCreationHook) {
        UnhookWindowsHookEx(tlsCreationHook);
        tlsCreationHook = nullptr;
    }
}

HINSTANCE ToolkitWindowInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ToolkitWindowInstance), &module);
    return module;
}

LPCWSTR ToolkitWindowClass() {
    // Registered once, by this library, on first use.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.hInstance = ToolkitWindowInstance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kToolkitWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;  // a class that could not be registered makes CreateWindowExW fail
    return kToolkitWindowClass;
}

#if defined(PLATFORM_CHECK_THREAD_AFFINITY) || !defined(NDEBUG)
void RequireOwnerThread(HWND window, const char* call) {
    const DWORD owner = GetWindowThreadProcessId(window, nullptr);
    const DWORD caller = GetCurrentThreadId();
    // An invalid window gets the call's own failure result.
    if (owner == 0 || owner == caller) return;
    std::fprintf(stderr,
                 "platform: %s must run on the thread that owns window %p (thread 0x%lx) but was called from thread "
                 "0x%lx\n",
                 call, static_cast<void*>(window), static_cast<unsigned long>(owner),
                 static_cast<unsigned long>(caller));
    std::fflush(stderr);
    std::abort();
}
#else
void RequireOwnerThread(HWND, const char*) {}
#endif

}  // namespace platform::toolkit

namespace platform {

size_t WindowWrapperCount() {
    toolkit::HandleMap& map = toolkit::Map();
    std::lock_guard<std::mutex> guard(map.mutex);
    size_t count = 0;
    for (const auto& [hwnd, entry] : map.entries)
        if (entry.wrapper) ++count;
    return count;
}

bool ThreadAffinityChecked() {
#if defined(PLATFORM_CHECK_THREAD_AFFINITY) || !defined(NDEBUG)
    return true;
#else
    return false;
#endif
}

}  // namespace platform
