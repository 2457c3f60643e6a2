// The toolkit's binding on our own window layer: the objects live in the
// layer's window table, which calls back when it creates a window and when it
// frees one.
#include "platform/toolkit/WindowBinding.h"

#include <mutex>
#include <vector>

#include "platform/internal.h"
#include "platform/toolkit/CWnd.h"

namespace platform::toolkit {

// The attached object's window is gone (CWnd.cpp).
void WindowGone(CWnd* attached);

namespace {

thread_local CreationScope::Callback tlsCreated = nullptr;

void OnCreated(HWND hwnd) {
    if (tlsCreated) tlsCreated(hwnd);
}

// Wrappers whose windows are gone. Callers may have kept a wrapper (a host
// window the plug-in holds on to), on any thread, so none is ever freed; each
// keeps its handle, which names no window again (the window table never
// reuses a handle value), so its calls fail as they would on a destroyed
// window. One small object per window that ever had a wrapper.
std::mutex& RetiredLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<CWnd*>& Retired() {
    static auto* retired = new std::vector<CWnd*>;  // never destroyed: kept wrappers stay valid to the end
    return *retired;
}

void OnFreed(void* cwnd, void* wrapper) {
    // Attached without subclassing: the object outlives its window.
    if (cwnd) WindowGone(static_cast<CWnd*>(cwnd));
    if (auto* w = static_cast<CWnd*>(wrapper)) {
        // Not written to: another thread may be calling it right now.
        std::lock_guard<std::mutex> guard(RetiredLock());
        Retired().push_back(w);
    }
}

void* MakeWrapper(HWND hwnd) {
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hwnd;
    return wrapper;
}

// Installs the toolkit's hooks in the window layer when the library loads.
struct HookInstaller {
    HookInstaller() {
        detail::SetCreateHook(&OnCreated);
        detail::SetWindowFreedHook(&OnFreed);
    }
} hookInstaller;

}  // namespace

CWnd* AttachedObject(HWND window) {
    if (!window) return nullptr;
    return static_cast<CWnd*>(detail::GetWindowCWnd(window));
}

bool AttachObject(HWND window, CWnd* object) {
    if (!window || !::IsWindow(window) || detail::GetWindowCWnd(window)) return false;
    return detail::SetWindowCWnd(window, object);
}

void DetachObject(HWND window, CWnd* object) {
    if (window && detail::GetWindowCWnd(window) == object) detail::SetWindowCWnd(window, nullptr);
}

CWnd* ObjectOrWrapper(HWND window) {
    if (!window) return nullptr;
    return static_cast<CWnd*>(detail::GetOrCreateWindowWrapper(window, &MakeWrapper));
}

CreationScope::CreationScope(Callback created) : outer_(tlsCreated) { tlsCreated = created; }
CreationScope::~CreationScope() { tlsCreated = outer_; }

LPCWSTR ToolkitWindowClass() { return detail::kToolkitWindowClass; }
HINSTANCE ToolkitWindowInstance() { return nullptr; }

void RequireOwnerThread(HWND window, const char* call) { detail::RequireOwnerThread(window, call); }

bool EqualsIgnoreAsciiCase(const char16_t* a, const char16_t* b) { return detail::EqualsIgnoreAsciiCase(a, b); }

}  // namespace platform::toolkit
