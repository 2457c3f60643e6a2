// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The window table: slots whose handles carry a generation, the live and
// top-level windows, the tree helpers every window function uses, and the
// toolkit objects bound to a window.
#include "platform/WindowTable.h"

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// As with kernel handles, a slot whose generations are all used is retired,
// so that a stale window handle never reaches a new window.
constexpr uintptr_t kWindowGenerationMask = 0x3FFF;

}  // namespace

WindowTable& Windows() {
    static WindowTable* table = new WindowTable;  // never destroyed: threads may outlive main
    return *table;
}

HWND AddWindowLocked(std::unique_ptr<Window> window) {
    WindowTable& w = Windows();
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.front();
        w.freeSlots.pop_front();
    } else {
        if (w.slots.size() >= 0xFFFE) return nullptr;
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    WindowSlot& slot = w.slots[index];
    // Window handles are even but not multiples of 4, so that they never
    // equal a kernel handle value.
    uintptr_t value = (static_cast<uintptr_t>(index + 1) << 16) | ((slot.generation & kWindowGenerationMask) << 2) | 2;
    window->handle = reinterpret_cast<HWND>(value);
    slot.window = std::move(window);
    ++w.live;
    return slot.window->handle;
}

void FreeWindowLocked(HWND hwnd) {
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    uintptr_t index = value >> 16;
    WindowSlot& slot = Windows().slots[index - 1];
    slot.window.reset();
    if (slot.generation < kWindowGenerationMask) {
        ++slot.generation;
        Windows().freeSlots.push_back(static_cast<uint32_t>(index - 1));
    }
    --Windows().live;
}

void FailInvalidWindow() { SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE); }

// Window lookup with the error Win32 sets. Lock held.
Window* NeedWindowLocked(HWND hwnd) {
    Window* w = LookupWindowLocked(hwnd);
    if (!w) FailInvalidWindow();
    return w;
}

std::vector<HWND>& SiblingsLocked(Window* w) {
    if (w->parent) {
        Window* p = LookupWindowLocked(w->parent);
        if (p) return p->children;
    }
    return Windows().topLevel;
}

bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
    Window* w = LookupWindowLocked(hwnd);
    while (w && w->parent) {
        if (w->parent == ancestor) return true;
        w = LookupWindowLocked(w->parent);
    }
    return false;
}

void CollectDescendantsLocked(Window* w, std::vector<HWND>& out) {
    for (HWND c : w->children) {
        out.push_back(c);
        if (Window* cw = LookupWindowLocked(c)) CollectDescendantsLocked(cw, out);
    }
}

Window* LookupWindowLocked(HWND hwnd) {
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if ((value & 3) != 2) return nullptr;
    uintptr_t index = value >> 16;
    WindowTable& w = Windows();
    if (index == 0 || index > w.slots.size()) return nullptr;
    WindowSlot& slot = w.slots[index - 1];
    if (!slot.window || ((value >> 2) & kWindowGenerationMask) != (slot.generation & kWindowGenerationMask))
        return nullptr;
    return slot.window.get();
}

size_t WindowCountLocked() { return Windows().live; }

void SetCreateHook(CreateHook hook) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Windows().createHook = hook;
}

void SetWindowFreedHook(WindowFreedHook hook) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Windows().freedHook = hook;
}

void* GetWindowCWnd(HWND hwnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    return w ? w->cwnd : nullptr;
}

bool SetWindowCWnd(HWND hwnd, void* cwnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    if (!w) return false;
    w->cwnd = cwnd;
    return true;
}

void* GetOrCreateWindowWrapper(HWND hwnd, void* (*make)(HWND)) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    if (!w) return nullptr;
    if (w->cwnd) return w->cwnd;
    if (!w->wrapper) w->wrapper = make(hwnd);
    return w->wrapper;
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

size_t LiveWindowCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return WindowCountLocked();
}

}  // namespace platform
