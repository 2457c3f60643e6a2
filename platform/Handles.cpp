// Linux only: our own lower floor; on Windows the system's Win32 is this.
//
// The kernel lock and the handle table: every kernel and drawing object the
// layer hands out is named by a handle from here.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Handles.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace platform::detail {
namespace {

// Handles are ((slot + 1) << 16) | (generation << 2): never null, multiples
// of 4 like Win32's, and a stale value (its slot reused) fails the generation
// check instead of reaching the new object. A slot whose generations are all
// used is retired rather than reused, so no handle value ever names two
// objects.
constexpr uintptr_t kGenerationMask = 0x3FFF;

struct HandleSlot {
    uint32_t generation = 1;
    std::shared_ptr<KernelObject> object;
};

struct HandleTable {
    std::vector<HandleSlot> slots;
    std::deque<uint32_t> freeSlots;
    size_t liveHandles = 0;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // never destroyed: detached threads may outlive main
    return *table;
}

HandleSlot* SlotOfLocked(HANDLE handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || (value & 3) != 0) return nullptr;
    uintptr_t index = (value >> 16);
    if (index == 0 || index > Table().slots.size()) return nullptr;
    HandleSlot& slot = Table().slots[index - 1];
    if (!slot.object || ((value >> 2) & kGenerationMask) != (slot.generation & kGenerationMask)) return nullptr;
    return &slot;
}

}  // namespace

std::mutex& KernelLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: detached threads may outlive main
    return *lock;
}

HANDLE AddHandleLocked(std::shared_ptr<KernelObject> object) {
    HandleTable& t = Table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else {
        if (t.slots.size() >= 0xFFFE) return nullptr;
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    HandleSlot& slot = t.slots[index];
    slot.object = std::move(object);
    ++t.liveHandles;
    uintptr_t value = (static_cast<uintptr_t>(index + 1) << 16) | ((slot.generation & kGenerationMask) << 2);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandleLocked(HANDLE handle) {
    HandleSlot* slot = SlotOfLocked(handle);
    return slot ? slot->object : nullptr;
}

bool RemoveHandleLocked(HANDLE handle) {
    HandleSlot* slot = SlotOfLocked(handle);
    if (!slot) return false;
    slot->object.reset();
    if (slot->generation < kGenerationMask) {
        ++slot->generation;
        Table().freeSlots.push_back(static_cast<uint32_t>(slot - Table().slots.data()));
    }
    --Table().liveHandles;
    return true;
}

size_t HandleCountLocked() { return Table().liveHandles; }

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

size_t LiveHandleCount() {
    std::lock_guard<std::mutex> guard(KernelLock());
    return HandleCountLocked();
}

}  // namespace platform

extern "C" {

BOOL WINAPI CloseHandle(HANDLE hObject) {
    std::lock_guard<std::mutex> guard(KernelLock());
    auto o = LookupHandleLocked(hObject);
    if (!o || !IsWaitable(*o)) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveHandleLocked(hObject);
    return TRUE;
}

}  // extern "C"
