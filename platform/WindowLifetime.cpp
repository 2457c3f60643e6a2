// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// Creating and destroying windows. A window is created on, and belongs to,
// the calling thread; it hears WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE
// before CreateWindowExW returns, and a visible top-level one is activated.
// Destruction runs on the owner thread, in Win32's order: the window is
// hidden, WM_DESTROY goes to it and then to every descendant (parents before
// children, all of them still there), then WM_NCDESTROY to the descendants
// (children before parents) and to the window last; each window's slot is
// freed, and the toolkit hears of it, right after its WM_NCDESTROY.
#include <algorithm>

#include "platform/WindowTable.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

void FinishDestroy(HWND hwnd) {
    void* cwnd = nullptr;
    void* wrapper = nullptr;
    WindowFreedHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w) return;
        auto& siblings = SiblingsLocked(w);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        if (ThreadState* owner = FindThreadLocked(w->ownerThread)) {
            if (owner->focus == hwnd) owner->focus = nullptr;
            if (owner->active == hwnd) owner->active = nullptr;
            // An owner that ends waits for its windows to be gone.
            owner->cv.notify_all();
        }
        cwnd = w->cwnd;
        wrapper = w->wrapper;
        hook = Windows().freedHook;
        FreeWindowLocked(hwnd);
    }
    if (hook && (cwnd || wrapper)) hook(cwnd, wrapper);
}

// Puts a new window into the table and its parent's children, or answers
// null with the last error set.
HWND InsertWindowLocked(const CREATESTRUCTW& cs, DWORD ownerThread) {
    const DWORD style = static_cast<DWORD>(cs.style);
    std::shared_ptr<WindowClass> cls = FindClassLocked(cs.lpszClass);
    if (!cls) {
        SetLastErrorValue(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = nullptr;
    if (cs.hwndParent) {
        parent = LookupWindowLocked(cs.hwndParent);
        if (!parent || parent->destroying) {
            FailInvalidWindow();
            return nullptr;
        }
    } else if (style & WS_CHILD) {
        SetLastErrorValue(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->parent = cs.hwndParent;
    w->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(cs.hMenu)) : 0;
    w->style = style;
    w->exStyle = cs.dwExStyle;
    w->rect = RECT{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
    w->ownerThread = ownerThread;
    w->instance = cs.hInstance;
    HWND hwnd = AddWindowLocked(std::move(w));
    if (!hwnd) {
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (parent)
        parent->children.push_back(hwnd);
    else
        Windows().topLevel.push_back(hwnd);
    return hwnd;
}

// The messages a new window hears before CreateWindowExW returns. Answers the
// window, or null (with the last error set) when it refused to be created or
// destroyed itself meanwhile.
HWND AnnounceCreation(HWND hwnd, CREATESTRUCTW& cs) {
    if (!CallWindowDirect(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyTree(hwnd);
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (CallWindowDirect(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyTree(hwnd);
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT r{};
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w) return nullptr;
        r = w->rect;
    }
    // As on Win32, a new window hears its size and position once.
    CallWindowDirect(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    CallWindowDirect(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if (!IsWindow(hwnd)) return nullptr;
    // Created visible, a top-level window is shown, and showing activates it.
    if (!cs.hwndParent && (static_cast<DWORD>(cs.style) & WS_VISIBLE)) ActivateTopLevel(hwnd);
    if (!IsWindow(hwnd)) return nullptr;
    SetLastErrorValue(ERROR_SUCCESS);
    return hwnd;
}

}  // namespace

namespace {

// The WM_DESTROY half: the window, then its children's trees, in order.
void SendDestroys(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        if (Window* w = LookupWindowLocked(hwnd)) children = w->children;
    }
    for (HWND c : children) {
        {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(c);
            // A child that a handler destroyed meanwhile has had its messages.
            if (!w || w->destroying) continue;
            w->destroying = true;
        }
        SendDestroys(c);
    }
}

// The WM_NCDESTROY half: the children's trees first, then the window, each
// freed after its message.
void SendFinalDestroys(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        if (Window* w = LookupWindowLocked(hwnd)) children = w->children;
    }
    for (HWND c : children)
        if (IsWindow(c)) SendFinalDestroys(c);
    if (!IsWindow(hwnd)) return;
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    FinishDestroy(hwnd);
}

}  // namespace

void DestroyTree(HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w || w->destroying) return;
        w->destroying = true;
        // The window is hidden first (its descendants keep their style and
        // are no longer visible through it), and the focus leaves it.
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (ThreadState* owner = FindThreadLocked(w->ownerThread)) {
            if (owner->focus == hwnd || IsDescendantLocked(hwnd, owner->focus)) owner->focus = nullptr;
        }
    }
    SendDestroys(hwnd);
    SendFinalDestroys(hwnd);
}

void DestroyThreadWindows() {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    for (;;) {
        // The tops of this thread's trees: windows whose parent is another
        // thread's, or that have none. A destruction handler may make new
        // windows, so this is asked until none is left.
        std::vector<HWND> roots;
        bool othersDestroying = false;
        for (auto& slot : Windows().slots) {
            Window* w = slot.window.get();
            if (!w || w->ownerThread != self->id) continue;
            if (w->destroying) {
                othersDestroying = true;
                continue;
            }
            Window* parent = w->parent ? LookupWindowLocked(w->parent) : nullptr;
            if (!parent || parent->ownerThread != self->id) roots.push_back(w->handle);
        }
        if (!roots.empty()) {
            lock.unlock();
            for (HWND h : roots) DestroyTree(h);
            lock.lock();
            continue;
        }
        if (!othersDestroying) return;
        // Another thread is destroying a window of this one (its parent went):
        // that thread sends the window its last messages, which only this
        // thread may handle. Answer them until the window is gone, so that it
        // hears WM_DESTROY and WM_NCDESTROY before this thread ends.
        if (HandleOneSentLocked(lock, self)) continue;
        self->cv.wait(lock);
    }
}

}  // namespace platform::detail

using namespace platform::detail;

extern "C" {

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = 640;
        nHeight = 480;
    }
    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = X;
    cs.y = Y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    const DWORD owner = CurrentThread()->id;
    CreateHook hook = nullptr;
    HWND hwnd;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        hwnd = InsertWindowLocked(cs, owner);
        if (!hwnd) return nullptr;
        hook = Windows().createHook;
    }
    if (hook) hook(hwnd);
    return AnnounceCreation(hwnd, cs);
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = NeedWindowLocked(hWnd);
        if (!w) return FALSE;
        if (w->ownerThread != self) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying) return TRUE;
    }
    DestroyTree(hWnd);
    return TRUE;
}

}  // extern "C"
