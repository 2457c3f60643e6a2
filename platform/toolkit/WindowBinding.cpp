// Linux form; the Windows form is win/WindowBinding.cpp.
//
// The toolkit's binding on our own window layer: the objects live in the
// layer's window table, which calls back when it creates a window and when it
// frees one.
#include "platform/toolkit/WindowBinding.h"

#include <atomic>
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

// Wrappers whose windows are gone, freed the next time a wrapper is made, as
// the Windows binding frees them. Until then a caller that kept one (a host
// window the plug-in holds on to) still has a valid object whose calls fail:
// its handle names no window again (the window table never reuses a handle
// value). It is not written to when its window goes: another thread may be
// calling it right now.
std::mutex& RetiredLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<CWnd*>& Retired() {
    static auto* retired = new std::vector<CWnd*>;  // never destroyed: a window may be freed during exit
    return *retired;
}
// Wrappers alive, retired ones included.
std::atomic<size_t> heldWrappers{0};
// Whether the calling thread's last ObjectOrWrapper made a new wrapper.
thread_local bool tlsMadeWrapper = false;

void OnFreed(void* cwnd, void* wrapper) {
    // Attached without subclassing: the object outlives its window.
    if (cwnd) WindowGone(static_cast<CWnd*>(cwnd));
    if (auto* w = static_cast<CWnd*>(wrapper)) {
        std::lock_guard<std::mutex> guard(RetiredLock());
        Retired().push_back(w);
    }
}

void* MakeWrapper(HWND hwnd) {
    CWnd* wrapper = new CWnd;
    wrapper->m_hWnd = hwnd;
    ++heldWrappers;
    tlsMadeWrapper = true;
    return wrapper;
}

void FreeRetiredWrappers() {
    std::vector<CWnd*> dead;
    {
        std::lock_guard<std::mutex> guard(RetiredLock());
        dead.swap(Retired());
    }
    for (CWnd* wrapper : dead) {
        wrapper->m_hWnd = nullptr;  // so that its destructor does not look itself up
        delete wrapper;
        --heldWrappers;
    }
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
    tlsMadeWrapper = false;
    auto* answer = static_cast<CWnd*>(detail::GetOrCreateWindowWrapper(window, &MakeWrapper));
    // After the new one exists, so that it never takes a freed one's address.
    if (tlsMadeWrapper) FreeRetiredWrappers();
    return answer;
}

CreationScope::CreationScope(Callback created) : outer_(tlsCreated) { tlsCreated = created; }
CreationScope::~CreationScope() { tlsCreated = outer_; }

LPCWSTR ToolkitWindowClass() { return detail::kToolkitWindowClass; }
HINSTANCE ToolkitWindowInstance() { return nullptr; }

void RequireOwnerThread(HWND window, const char* call) { detail::RequireOwnerThread(window, call); }

}  // namespace platform::toolkit

namespace platform {

size_t WindowWrapperCount() { return toolkit::heldWrappers.load(); }

}  // namespace platform
