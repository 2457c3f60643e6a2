// Windows: the window table, window classes, the window functions of the
// Win32 subset, and message passing (send, post, get, peek, dispatch).
//
// A window belongs to the thread that created it. Sends from that thread call
// the procedure directly; sends from any other thread travel through the
// owner's queue of sent messages, and the sender handles its own incoming
// sends while it waits, so two threads that send to each other never block
// each other.
#include <algorithm>
#include <map>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Keeps the windows and window classes of the process, and moves messages between threads. The
// kernel lock guards the table, the window records and the thread queues; it is released before a
// function here calls a window procedure or a create or freed hook. Code that continues after such
// a call therefore holds a handle, not a pointer, and looks it up again. CreateWindowExW links a
// record into the tree before its first message, and DestroyTree takes it apart again through
// FinishDestroy. SendMessageW waits for an answer, while the post functions leave messages for
// GetMessageW and PeekMessageW.
constexpr uintptr_t kWindowGenerationMask = 0x3FFF;

// A slot outlives the windows that pass through it. An empty window pointer marks it as free, and
// the generation tells its successive windows apart.
struct WindowSlot {
    uint32_t generation = 1;
    std::unique_ptr<Window> window;
};

// Guarded by the kernel lock. Growing slots may move the WindowSlot objects, so a reference to one
// must not be kept across an insertion; the Window objects are on the heap and stay where they
// are.
struct WindowTable {
    std::vector<WindowSlot> slots;
    // Used first in, first out, so the slot that has been free longest is reused first.
    std::deque<uint32_t> freeSlots;
    size_t live = 0;
    std::vector<HWND> topLevel;                                      // creation order
    // Windows share ownership of their class through their own cls pointer.
    std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
    ATOM nextAtom = 0xC000;
    CreateHook createHook = nullptr;
    WindowFreedHook freedHook = nullptr;
};

// The table is built on the first call, which the language makes safe against several threads
// arriving at once. Access to its contents still needs the kernel lock.
WindowTable& W() {
    static WindowTable* table = new WindowTable;  // never destroyed: threads may outlive main
    return *table;
}

// Makes class names compare without regard to ASCII case: "BUTTON" and "Button" both become the
// key "button".
std::u16string LowerKey(std::u16string_view name) {
    std::u16string key(name);
    for (auto& c : key) c = AsciiLower(c);
    return key;
}

void RegisterBuiltInsLocked() {
    WindowTable& w = W();
    // A non-empty map means the built-ins are already there. This holds because RegisterClassW and
    // CreateWindowExW call this function before they touch the map.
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

// Takes ownership of the record and builds its handle from slot number, generation and the tag 2.
// The first window in slot 0 has generation 1 and gets 0x10006; after one free, the next window in
// that slot gets 0x1000A. If the table is full, the result is null and the record is destroyed
// with the parameter.
HWND AddWindowLocked(std::unique_ptr<Window> window) {
    WindowTable& w = W();
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.front();
        w.freeSlots.pop_front();
    } else {
        // Keeps index + 1 at 0xFFFE or below, so that the slot number fits in 16 bits and the
        // whole handle in 32.
        if (w.slots.size() >= 0xFFFE) return nullptr;
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    // Taken after the possible emplace_back, which could have moved the slots and left an earlier
    // reference dangling.
    WindowSlot& slot = w.slots[index];
    // Window handles are even but not multiples of 4, so that they never
    // equal a kernel handle value.
    uintptr_t value = (static_cast<uintptr_t>(index + 1) << 16) | ((slot.generation & kWindowGenerationMask) << 2) | 2;
    // The handle is written before the move, which leaves the local pointer empty.
    window->handle = reinterpret_cast<HWND>(value);
    slot.window = std::move(window);
    ++w.live;
    return slot.window->handle;
}

// Expects the handle of a live window and does not check it; FinishDestroy looks the handle up
// under the same lock first. The caller must also have unlinked the window from its sibling list.
void FreeWindowLocked(HWND hwnd) {
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    uintptr_t index = value >> 16;
    WindowSlot& slot = W().slots[index - 1];
    slot.window.reset();
    // From here on the old handle no longer matches the slot, even when a new window moves in.
    ++slot.generation;
    W().freeSlots.push_back(static_cast<uint32_t>(index - 1));
    --W().live;
}

void FailWindow() { SetLastErrorValue(ERROR_INVALID_WINDOW_HANDLE); }

// Window lookup with the error Win32 sets. Lock held.
Window* Need(HWND hwnd) {
    // The pointer may be used while the lock stays held; after unlocking, another thread could
    // free the window.
    Window* w = LookupWindowLocked(hwnd);
    if (!w) FailWindow();
    return w;
}

// Chooses by w->parent, so a caller that changes the parent must fetch the old list first. A
// parent handle that no longer resolves leads to the top-level list.
std::vector<HWND>& SiblingsLocked(Window* w) {
    if (w->parent) {
        Window* p = LookupWindowLocked(w->parent);
        if (p) return p->children;
    }
    return W().topLevel;
}

// Climbs from hwnd towards the root. The window itself does not count as its own descendant, and a
// null or stale hwnd gives false. The climb ends because SetParent refuses cycles.
bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
    Window* w = LookupWindowLocked(hwnd);
    while (w && w->parent) {
        if (w->parent == ancestor) return true;
        w = LookupWindowLocked(w->parent);
    }
    return false;
}

// Adds each child just before that child's own descendants and leaves out w itself. If A has
// children B and C, and B has a child D, the order is B, D, C.
void CollectDescendantsLocked(Window* w, std::vector<HWND>& out) {
    for (HWND c : w->children) {
        out.push_back(c);
        if (Window* cw = LookupWindowLocked(c)) CollectDescendantsLocked(cw, out);
    }
}

bool MessageMatches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
    // The filter value -1 selects messages posted to the thread itself, which carry no window. A
    // window filter also lets through messages for its descendants, and a null filter lets through
    // all of them.
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) return false;
    } else if (filter && m.hwnd != filter && !IsDescendantLocked(filter, m.hwnd)) {
        return false;
    }
    // Two zero bounds mean no range test; otherwise both bounds are included.
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

// Removes (or copies) the first posted message matching the filter. Lock held.
bool TakePostedLocked(ThreadState* self, LPMSG msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
    // Counts everything posted so far as looked at, whether or not a message passes the filter.
    self->postCountSeen = self->postCount;
    for (auto it = self->posted.begin(); it != self->posted.end(); ++it) {
        if (MessageMatches(*it, filter, minMsg, maxMsg)) {
            *msg = *it;
            // The copy above comes first because erasing invalidates the iterator. Without remove,
            // the same message is found again by the next call.
            if (remove) self->posted.erase(it);
            return true;
        }
    }
    // WM_QUIT comes once the queue has nothing else for the caller.
    if (self->quitPosted) {
        *msg = MSG{};
        // The message is made up from the flag rather than taken from the queue, and the filter is
        // not applied to it. A caller that asks for a narrow range still gets WM_QUIT once no
        // queued message matches.
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(self->quitCode);
        msg->time = static_cast<DWORD>(NowTickMs());
        // A peek without removal leaves the flag set, so the quit is still there for the next
        // call.
        if (remove) self->quitPosted = false;
        return true;
    }
    return false;
}

// Appends to the back, so messages that pass the same filter come out in the order they were
// posted. The caller has already found the target thread under the lock it still holds.
bool PostToThreadLocked(ThreadState* t, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(NowTickMs());
    t->posted.push_back(m);
    ++t->postCount;
    // The same condition variable serves waits in GetMessageW and SendMessageW. Each of those
    // loops tests its own condition again, so a wake-up meant for the other does no harm.
    t->cv.notify_all();
    return true;
}

// Sends during window teardown and creation: same path as SendMessageW.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(hwnd, message, wParam, lParam);
}

void DestroyTree(HWND hwnd);

// The last step of DestroyTree: unlinks the window, clears the owner thread's references to it and
// frees the slot. Afterwards the handle no longer resolves.
void FinishDestroy(HWND hwnd) {
    void* cwnd = nullptr;
    void* wrapper = nullptr;
    WindowFreedHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w) return;
        auto& siblings = SiblingsLocked(w);
        // Unlinking has to come before FreeWindowLocked, because the sibling list is found through
        // the record's parent field.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
        if (ThreadState* owner = FindThreadLocked(w->ownerThread)) {
            // DestroyTree has cleared the focus once already, but a handler for WM_DESTROY or
            // WM_NCDESTROY can have set it again.
            if (owner->focus == hwnd) owner->focus = nullptr;
            if (owner->active == hwnd) owner->active = nullptr;
        }
        // The pointers are copied out because the record is gone by the time the hook runs.
        cwnd = w->cwnd;
        wrapper = w->wrapper;
        hook = W().freedHook;
        FreeWindowLocked(hwnd);
    }
    // Called without the lock, so the hook may use window functions. A window with neither object
    // attached is not reported.
    if (hook && (cwnd || wrapper)) hook(cwnd, wrapper);
}

// Tears down a window and what is below it. For a parent P with a child C the messages run:
// WM_DESTROY to P, WM_DESTROY to C, WM_NCDESTROY to C, WM_NCDESTROY to P. The lock must not be
// held, since handlers run in between.
void DestroyTree(HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        // The destroying flag stops a second teardown, for example when a WM_DESTROY handler calls
        // DestroyWindow on the same window. It also keeps CreateWindowExW from adding children
        // from now on.
        if (!w || w->destroying) return;
        w->destroying = true;
        // The focus leaves a window that is going away.
        if (ThreadState* owner = FindThreadLocked(w->ownerThread)) {
            // Covers focus on the window or anywhere inside it. The field is cleared directly, so
            // no WM_KILLFOCUS is sent. With no focus set, IsDescendantLocked simply gives false.
            if (owner->focus == hwnd || IsDescendantLocked(hwnd, owner->focus)) owner->focus = nullptr;
        }
    }
    Send(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        // Read after WM_DESTROY, whose handler may have destroyed or moved some children. It must
        // be a copy, because each child's FinishDestroy removes it from the parent's own list.
        if (Window* w = LookupWindowLocked(hwnd)) children = w->children;
    }
    for (HWND c : children) DestroyTree(c);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    FinishDestroy(hwnd);
}

}  // namespace

// Turns a handle into its record, or null, without touching the last error. The pointer is good
// while the lock is held.
Window* LookupWindowLocked(HWND hwnd) {
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    // Handles made by AddWindowLocked end in the bits 10. Null ends in 00 and -1 ends in 11, so
    // both stop here.
    if ((value & 3) != 2) return nullptr;
    uintptr_t index = value >> 16;
    WindowTable& w = W();
    // Slot numbers in handles start at 1, so 0 is not valid and the last valid one equals the
    // size.
    if (index == 0 || index > w.slots.size()) return nullptr;
    WindowSlot& slot = w.slots[index - 1];
    // Rejects a free slot, and a handle whose generation differs from the slot's. With 0x10006 and
    // a slot now at generation 2, the comparison is 1 against 2 and the result is null.
    if (!slot.window || ((value >> 2) & kWindowGenerationMask) != (slot.generation & kWindowGenerationMask))
        return nullptr;
    return slot.window.get();
}

size_t WindowCountLocked() { return W().live; }

// Runs the procedure on the calling thread without going through SendMessageW; CreateWindowExW
// uses it on the thread that owns the new window. The procedure is read anew for each call, so one
// replaced during WM_NCCREATE already receives WM_CREATE. A window that is gone gives 0.
LRESULT CallWindowDirect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Replaces any earlier hook, and null turns it off. CreateWindowExW copies the pointer under the
// lock and calls it later, so a creation already under way may still use the old one.
void SetCreateHook(CreateHook hook) {
    std::lock_guard<std::mutex> guard(KernelLock());
    W().createHook = hook;
}

void SetWindowFreedHook(WindowFreedHook hook) {
    std::lock_guard<std::mutex> guard(KernelLock());
    W().freedHook = hook;
}

void* GetWindowCWnd(HWND hwnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    return w ? w->cwnd : nullptr;
}

// Stores the pointer and nothing more; an earlier object is overwritten without being reported to
// the freed hook.
bool SetWindowCWnd(HWND hwnd, void* cwnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    if (!w) return false;
    w->cwnd = cwnd;
    return true;
}

// An attached cwnd takes precedence over the wrapper. Otherwise the wrapper is made once and kept
// in the record, so repeated calls give the same pointer until the window is freed. The lock is
// held while make runs, and it is not recursive, so make must not call anything that takes it.
void* GetOrCreateWindowWrapper(HWND hwnd, void* (*make)(HWND)) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hwnd);
    if (!w) return nullptr;
    if (w->cwnd) return w->cwnd;
    if (!w->wrapper) w->wrapper = make(hwnd);
    return w->wrapper;
}

// Destroys the calling thread's windows. Handles are gathered first and the lock dropped, because
// DestroyTree takes the lock and runs handlers.
void DestroyThreadWindows() {
    DWORD self = CurrentThread()->id;
    std::vector<HWND> roots;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        for (auto& slot : W().slots) {
            Window* w = slot.window.get();
            if (!w || w->ownerThread != self || w->destroying) continue;
            Window* parent = w->parent ? LookupWindowLocked(w->parent) : nullptr;
            // Keeps windows whose parent is missing or belongs to another thread. For a frame with
            // a button, both on this thread, the frame alone is listed and the button goes with
            // it.
            if (!parent || parent->ownerThread != self) roots.push_back(w->handle);
        }
    }
    // A handler may already have destroyed a later root; DestroyTree then finds no window and
    // returns.
    for (HWND h : roots) DestroyTree(h);
}

// Supplies the units that MapDialogRect needs; without them it fails for this window. A handle
// that does not resolve is ignored.
void SetDialogUnits(HWND hwnd, const DialogBaseUnits& units) {
    std::lock_guard<std::mutex> guard(KernelLock());
    if (Window* w = LookupWindowLocked(hwnd)) {
        w->hasDialogUnits = true;
        w->dialogUnits = units;
    }
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

// Gives the rectangle as stored, relative to the parent's origin; GetWindowRect is the variant
// that adds up the ancestors.
BOOL GetWindowRectInParent(HWND window, RECT* rect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(window);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

size_t LiveWindowCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return WindowCountLocked();
}

}  // namespace platform

extern "C" {

// Adds a class and returns its atom, or 0 with the last error set. Of the caller's structure it
// keeps the name, procedure and background brush.
ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(KernelLock());
    // The built-ins go in first, so their names are taken: registering "BUTTON" fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    RegisterBuiltInsLocked();
    std::u16string key = LowerKey(lpWndClass->lpszClassName);
    if (W().classes.count(key)) {
        SetLastErrorValue(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = lpWndClass->lpszClassName;
    cls->proc = lpWndClass->lpfnWndProc;
    cls->background = lpWndClass->hbrBackground;
    // The five built-in classes use 0xC000 to 0xC004, so the first class registered here gets
    // 0xC005.
    cls->atom = W().nextAtom++;
    W().classes[key] = cls;
    return cls->atom;
}

// Builds and links the record under the lock, then runs the create hook, WM_NCCREATE, WM_CREATE,
// WM_SIZE and WM_MOVE without it. The window can already be found by handle during those calls,
// and a handler can destroy it, which is why it is looked up again before the handle is returned.
HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    ThreadState* self = CurrentThread();
    HWND hwnd;
    CreateHook hook;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        // Creating a window may be the first use of the class map.
        RegisterBuiltInsLocked();
        if (!lpClassName) {
            SetLastErrorValue(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto it = W().classes.find(LowerKey(lpClassName));
        if (it == W().classes.end()) {
            SetLastErrorValue(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parent = nullptr;
        if (hWndParent) {
            parent = LookupWindowLocked(hWndParent);
            // DestroyTree copies the child list once, so a child added to a dying parent later
            // could be left behind.
            if (!parent || parent->destroying) {
                FailWindow();
                return nullptr;
            }
        } else if (dwStyle & WS_CHILD) {
            SetLastErrorValue(1406);  // ERROR_TLW_WITH_WSCHILD
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        w->cls = it->second;
        // The procedure is copied into the window, so SetWindowLongPtrW can replace it here
        // without changing other windows of the class.
        w->proc = it->second->proc;
        w->parent = hWndParent;
        // For a child window the menu argument carries its identifier, as on Win32. Other windows
        // get 0.
        w->id = (dwStyle & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(hMenu)) : 0;
        w->style = dwStyle;
        w->exStyle = dwExStyle;
        // A default X also replaces Y, and a default width also replaces the height. With nWidth
        // at CW_USEDEFAULT and nHeight at 100, the window is 640 by 480.
        if (X == CW_USEDEFAULT) X = Y = 0;
        if (nWidth == CW_USEDEFAULT) {
            nWidth = 640;
            nHeight = 480;
        }
        // Negative sizes count as 0, so right and bottom do not fall before left and top.
        w->rect = RECT{X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight)};
        w->ownerThread = self->id;
        w->instance = hInstance;
        // The slot comes before the linking, so a full table leaves the child lists untouched.
        hwnd = AddWindowLocked(std::move(w));
        if (!hwnd) {
            SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (parent)
            parent->children.push_back(hwnd);
        else
            W().topLevel.push_back(hwnd);
        hook = W().createHook;
    }
    // Runs ahead of the first message, so a hook can attach an object to the window before its
    // procedure hears of anything.
    if (hook) hook(hwnd);
    // Lives on this stack frame, so a procedure may read it while handling WM_NCCREATE and
    // WM_CREATE but must not keep the pointer.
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
    // Zero refuses the window. DefWindowProcW answers TRUE and stores the title, so a procedure
    // that handles this message without passing it on has to do both itself.
    if (!CallWindowDirect(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // The error is set after the teardown, since handlers run by DestroyTree may change the
        // last error.
        DestroyTree(hwnd);
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Here -1 alone means refusal; 0, the default answer, lets creation go on.
    if (CallWindowDirect(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyTree(hwnd);
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT r{};
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = LookupWindowLocked(hwnd);
        // The WM_CREATE handler may have destroyed the window.
        if (!w) return nullptr;
        // Read back from the record because a handler may have moved or resized the window since
        // it was set.
        r = w->rect;
    }
    // As on Win32, a new window hears its size and position once.
    CallWindowDirect(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    CallWindowDirect(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    // The size and move handlers had a chance to destroy it too.
    if (!IsWindow(hwnd)) return nullptr;
    SetLastErrorValue(ERROR_SUCCESS);
    return hwnd;
}

// Works on the thread that created the window and fails with ERROR_ACCESS_DENIED on another.
BOOL WINAPI DestroyWindow(HWND hWnd) {
    DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hWnd);
        if (!w) return FALSE;
        if (w->ownerThread != self) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A call from inside the teardown's own handlers succeeds without starting it again.
        if (w->destroying) return TRUE;
    }
    DestroyTree(hWnd);
    return TRUE;
}

// Each case that touches the record takes the lock for itself, so this must be called without it.
// The text messages are where SetWindowTextW, GetWindowTextW and GetWindowTextLengthW end up when
// a procedure does not answer them itself.
LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            if (!w) return FALSE;
            if (cs && cs->lpszName) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            if (!w) return FALSE;
            auto* text = reinterpret_cast<const char16_t*>(lParam);
            // A null pointer clears the text.
            w->text = text ? std::u16string(text) : std::u16string();
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            size_t room = static_cast<size_t>(wParam);
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            // With room for nothing, room - 1 would wrap round to the largest size_t, so zero
            // leaves here.
            if (!w || !buffer || room == 0) return 0;
            // The room includes the terminator: for the text "Hello" and room 4, "Hel" is copied
            // and 3 returned.
            size_t n = std::min(room - 1, w->text.size());
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(KernelLock());
            Window* w = LookupWindowLocked(hWnd);
            // The terminator is not counted, so a buffer for the full text needs one more place.
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CLOSE:
            // DestroyWindow takes the lock itself, so this case must not hold it.
            DestroyWindow(hWnd);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(15));  // COLOR_BTNFACE
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(5));  // COLOR_WINDOW
        default:
            return 0;
    }
}

// Lets a procedure that replaced another pass a message on to the earlier one. It calls the given
// pointer, not the one now stored in the window.
LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    return LookupWindowLocked(hWnd) != nullptr;
}

// The test of the parent handle matters because IsDescendantLocked only compares values and would
// not notice that the ancestor is gone.
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    return LookupWindowLocked(hWndParent) && IsDescendantLocked(hWndParent, hWnd);
}

// Looks one level down; a control nested inside another child is not found.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hDlg);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = LookupWindowLocked(c);
        if (cw && cw->id == nIDDlgItem) return c;
    }
    SetLastErrorValue(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    return w ? w->id : 0;
}

HWND WINAPI GetParent(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w) return nullptr;
    return w->parent;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWndChild);
    if (!w) return nullptr;
    Window* np = nullptr;
    if (hWndNewParent) {
        np = Need(hWndNewParent);
        // Moving a window under itself or its own descendant would close a loop in the tree, and
        // ScreenOriginLocked and the other climbing loops would not end.
        if (!np || hWndNewParent == hWndChild || IsDescendantLocked(hWndChild, hWndNewParent)) {
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = w->parent;
    // Must come before the parent field changes, because the field decides which list the window
    // is removed from.
    auto& siblings = SiblingsLocked(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hWndChild), siblings.end());
    w->parent = hWndNewParent;
    if (np)
        np->children.push_back(hWndChild);
    else
        W().topLevel.push_back(hWndChild);
    return old;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w) return nullptr;
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER) return nullptr;
    auto& siblings = SiblingsLocked(w);
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    // The neighbours below are computed from this iterator, so it must point at an element.
    if (it == siblings.end()) return nullptr;
    switch (uCmd) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return (it + 1) == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
        default:
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// Collects descendants, or the top-level windows for a null parent, and then calls back without
// the lock. Windows created during the walk are not visited.
BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> all;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        if (hWndParent) {
            Window* w = Need(hWndParent);
            if (!w) return FALSE;
            CollectDescendantsLocked(w, all);
        } else {
            all = W().topLevel;
        }
    }
    for (HWND h : all) {
        // Skips windows that an earlier callback destroyed.
        if (!IsWindow(h)) continue;
        if (!lpEnumFunc(h, lParam)) break;
    }
    return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w) return 0;
    // The table belongs to this process, so its own id is right for any window found in it.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->ownerThread;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) {
        if (w) SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // This is the name as spelled at registration, not the lower-case key of the map.
    const std::u16string& name = w->cls->name;
    // The test above guarantees nMaxCount is at least 1. With exactly 1, only the terminator is
    // written and the result is 0.
    size_t n = std::min(static_cast<size_t>(nMaxCount - 1), name.size());
    std::copy_n(name.data(), n, lpClassName);
    lpClassName[n] = 0;
    return static_cast<int>(n);
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) {
        FailWindow();
        return FALSE;
    }
    // The text travels as a message, so a window's own procedure can treat it differently, and for
    // a window of another thread this call waits.
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Emptied first, so the caller has a valid string even if the handle is bad or the procedure
    // writes nothing.
    lpString[0] = 0;
    if (!IsWindow(hWnd)) {
        FailWindow();
        return 0;
    }
    return static_cast<int>(
        SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        FailWindow();
        return 0;
    }
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was visible before, not whether the call worked. Commands other than
// SW_HIDE are treated alike, as showing.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    bool wasVisible;
    bool show = nCmdShow != SW_HIDE;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hWnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        // Marks the window when it goes from hidden to shown; UpdateWindow later turns the mark
        // into WM_PAINT.
        if (show && !wasVisible) w->needsPaint = true;
    }
    if (show != wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    return wasVisible ? TRUE : FALSE;
}

// A child with WS_VISIBLE inside a hidden parent gives FALSE, because the climb tests each window
// up to the root.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = LookupWindowLocked(hWnd);
    if (!w) return FALSE;
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!w->parent) break;
        w = LookupWindowLocked(w->parent);
    }
    return TRUE;
}

// Returns whether the window was disabled before. Losing the focus here is silent: the field is
// cleared without WM_KILLFOCUS.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hWnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (bEnable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
        if (!bEnable) {
            // A disabled window cannot keep the keyboard focus.
            if (ThreadState* owner = FindThreadLocked(w->ownerThread))
                if (owner->focus == hWnd) owner->focus = nullptr;
        }
    }
    // True exactly when the state changes. Enabling a disabled window compares true with true and
    // sends; enabling an enabled one compares false with true and does not.
    if (wasDisabled == (bEnable != FALSE)) SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own style bit; a disabled parent does not count.
BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    // Clamped before the comparison, so asking for width -5 on a window of width 0 is not taken as
    // a change.
    nWidth = std::max(0, nWidth);
    nHeight = std::max(0, nHeight);
    bool sized, moved;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hWnd);
        if (!w) return FALSE;
        RECT old = w->rect;
        // X and Y are relative to the parent, or to the screen for a top-level window.
        w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        sized = (old.right - old.left) != nWidth || (old.bottom - old.top) != nHeight;
        moved = old.left != X || old.top != Y;
        if (bRepaint && (sized || moved)) w->needsPaint = true;
    }
    // Sent without the lock, the move before the size. MAKELPARAM puts X in the low 16 bits and Y
    // in the next 16: 10 and 20 become 0x0014000A.
    if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(X, Y));
    if (sized) SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nWidth, nHeight));
    return TRUE;
}

// The client area is the whole window, with no border or caption taken off. A stored rectangle of
// 10, 20, 110, 70 gives 0, 0, 100, 50.
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

// Adds up the offsets from the window to its root: a child at 5, 6 in a frame at 100, 200 starts
// at 105, 206. Since client areas have no border, the same origin serves GetWindowRect and
// ScreenToClient.
static bool ScreenOriginLocked(Window* w, POINT* origin) {
    LONG x = 0, y = 0;
    while (w) {
        x += w->rect.left;
        y += w->rect.top;
        if (!w->parent) break;
        w = LookupWindowLocked(w->parent);
    }
    *origin = POINT{x, y};
    return true;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w || !lpRect) return FALSE;
    POINT o;
    ScreenOriginLocked(w, &o);
    *lpRect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o;
    ScreenOriginLocked(w, &o);
    // Converts in place: with the origin at 105, 206, the screen point 110, 210 becomes 5, 4.
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

// Moves the calling thread's focus and returns the window that had it; null takes the focus away.
// Each thread has its own focus, so a window of another thread is refused.
HWND WINAPI SetFocus(HWND hWnd) {
    ThreadState* self = CurrentThread();
    HWND previous;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        if (hWnd) {
            Window* w = Need(hWnd);
            if (!w) return nullptr;
            if (w->ownerThread != self->id) {
                SetLastErrorValue(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        previous = self->focus;
        // No messages are sent when nothing changes.
        if (previous == hWnd) return previous;
        // Stored before the messages go out, so a WM_KILLFOCUS handler that calls GetFocus already
        // sees the new window.
        self->focus = hWnd;
    }
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetFocus(void) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    // A handle left over from a destroyed window is dropped here instead of being returned.
    if (self->focus && !LookupWindowLocked(self->focus)) self->focus = nullptr;
    return self->focus;
}

// Records the active window of the calling thread. It sends no message and leaves the focus where
// it is. A previous window that no longer exists is reported as null.
HWND WINAPI SetActiveWindow(HWND hWnd) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    if (hWnd) {
        Window* w = Need(hWnd);
        if (!w) return nullptr;
        if (w->ownerThread != self->id) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    HWND previous = self->active;
    if (previous && !LookupWindowLocked(previous)) previous = nullptr;
    self->active = hWnd;
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    if (self->active && !LookupWindowLocked(self->active)) self->active = nullptr;
    return self->active;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w) return 0;
    switch (nIndex) {
        case GWL_STYLE:
            // Going through LONG keeps the sign: style 0x80000000 is returned as a negative value
            // on 64-bit builds too.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        default:
            SetLastErrorValue(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

// Swaps one field and returns its old value. No message goes out, so flipping WS_VISIBLE or
// WS_DISABLED here tells the window nothing.
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::lock_guard<std::mutex> guard(KernelLock());
    Window* w = Need(hWnd);
    if (!w) return 0;
    LONG_PTR old;
    switch (nIndex) {
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(dwNewLong);
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(dwNewLong);
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = static_cast<int>(dwNewLong);
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = dwNewLong;
            return old;
        case GWLP_WNDPROC:
            if (!dwNewLong) {
                SetLastErrorValue(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            // Takes effect with the next message, because the send and dispatch paths read the
            // procedure from the record each time.
            w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        default:
            SetLastErrorValue(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    // The size test is fixed at compile time; where LONG_PTR and LONG are equally wide, the call
    // goes through.
    if (nIndex == GWLP_WNDPROC && sizeof(LONG_PTR) != sizeof(LONG)) {
        // A procedure does not fit in 32 bits here; use SetWindowLongPtrW.
        SetLastErrorValue(1413);
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

// The rectangle and the erase flag are ignored: the window and its descendants are marked whole.
// Painting waits for UpdateWindow. A null window is accepted but marks nothing.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) {
    std::lock_guard<std::mutex> guard(KernelLock());
    if (!hWnd) return TRUE;
    Window* w = Need(hWnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    std::vector<HWND> all;
    CollectDescendantsLocked(w, all);
    for (HWND h : all)
        if (Window* c = LookupWindowLocked(h)) c->needsPaint = true;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    std::vector<HWND> toPaint;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hWnd);
        if (!w) return FALSE;
        // Starts with the window itself, so parents are painted before their children.
        std::vector<HWND> all{hWnd};
        CollectDescendantsLocked(w, all);
        for (HWND h : all) {
            Window* c = LookupWindowLocked(h);
            if (c && c->needsPaint) {
                // Cleared before WM_PAINT is sent, so an InvalidateRect made by the paint handler
                // sets it again and is not lost.
                c->needsPaint = false;
                toPaint.push_back(h);
            }
        }
    }
    // The handles are checked one by one because an earlier paint handler may have destroyed a
    // later window.
    for (HWND h : toPaint)
        if (IsWindow(h)) SendMessageW(h, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    platform::DialogBaseUnits units;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(hDlg);
        if (!w || !lpRect) return FALSE;
        if (!w->hasDialogUnits) {
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Copied so that the conversion below can run without the lock.
        units = w->dialogUnits;
    }
    *lpRect = platform::MapDialogUnits(units, *lpRect);
    return TRUE;
}

// --- messages -----------------------------------------------------------------

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // For a window of the calling thread this is a plain call; for another thread it queues a
    // request and waits. The lock must not be held by the caller in either case.
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    Window* w = LookupWindowLocked(hWnd);
    if (!w) {
        FailWindow();
        return 0;
    }
    if (w->ownerThread == self->id) {
        WNDPROC proc = w->proc;
        // The lock is not recursive and the procedure will often call functions that take it.
        lock.unlock();
        return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
    }
    ThreadState* owner = FindThreadLocked(w->ownerThread);
    if (!owner) return 0;
    // The request sits on this stack and the owner's queue holds a pointer to it. The function
    // must therefore not return before done is set.
    SentMessage m{hWnd, Msg, wParam, lParam};
    m.sender = self;
    owner->sent.push_back(&m);
    owner->cv.notify_all();
    // While waiting, answer whatever other threads send to this one, so that
    // a chain or a circle of sends always makes progress.
    while (!m.done) {
        // After handling one, done is tested again before any wait, because the answer may have
        // come in the meantime.
        if (HandleOneSentLocked(lock, self)) continue;
        // Waiting releases the lock, which the owner needs in order to answer.
        self->cv.wait(lock);
    }
    return m.result;
}

// Returns at once without waiting for the message to be handled. A null window posts to the
// calling thread's own queue.
BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    if (!hWnd) return PostToThreadLocked(self, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
    Window* w = Need(hWnd);
    if (!w) return FALSE;
    ThreadState* owner = FindThreadLocked(w->ownerThread);
    if (!owner) {
        SetLastErrorValue(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostToThreadLocked(owner, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    ThreadState* t = FindThreadLocked(idThread);
    if (!t) {
        SetLastErrorValue(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // The message carries no window, so DispatchMessageW ignores it; the receiving loop has to
    // pick it out itself.
    return PostToThreadLocked(t, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

// Blocks until a message passes the filter. There are three results: TRUE, FALSE for WM_QUIT, and
// -1 for a bad argument, so a loop that tests for non-zero takes an error for a message.
BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    if (!lpMsg) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !LookupWindowLocked(hWnd)) {
        FailWindow();
        return -1;
    }
    for (;;) {
        // Sent messages go first, since their senders are blocked. They are answered inside this
        // loop and are not handed to the caller.
        if (HandleOneSentLocked(lock, self)) continue;
        if (TakePostedLocked(self, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        self->wake = false;
        // The queue was checked under this same lock, so a post cannot slip in unseen between the
        // check and the wait.
        self->cv.wait(lock);
    }
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    ThreadState* self = CurrentThread();
    std::unique_lock<std::mutex> lock(KernelLock());
    if (!lpMsg) return FALSE;
    // Answers the waiting sends before looking at the posted messages, so procedures can run even
    // when the result is FALSE.
    while (HandleOneSentLocked(lock, self)) {}
    // WM_QUIT counts as a message here and gives TRUE, unlike in GetMessageW.
    return TakePostedLocked(self, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE
                                                                                                            : FALSE;
}

// Makes no character messages; it exists so that an ordinary message loop can call it.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

// Hands a retrieved message to the window's current procedure. It returns 0 for thread messages,
// for a window destroyed since the post, and for a window of another thread.
LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    DWORD self = GetCurrentThreadId();
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(KernelLock());
        Window* w = Need(lpMsg->hwnd);
        if (!w) return 0;
        if (w->ownerThread != self) {
            SetLastErrorValue(ERROR_ACCESS_DENIED);
            return 0;
        }
        proc = w->proc;
    }
    return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

// Sets a flag instead of queuing a message, so posted messages that are still waiting are
// delivered first. A second call before the quit is taken replaces the exit code.
void WINAPI PostQuitMessage(int nExitCode) {
    ThreadState* self = CurrentThread();
    std::lock_guard<std::mutex> guard(KernelLock());
    self->quitPosted = true;
    self->quitCode = nExitCode;
    ++self->postCount;
    self->cv.notify_all();
}

}  // extern "C"
