/*
 * Replaces global new and delete with malloc and free plus a per-thread countdown; the array and
 * nothrow forms of new end in operator new(size_t), so they count too.
 */
#include "tests/platform/AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-locals: operator new may run before any constructor would.
thread_local bool armed = false;
thread_local size_t remaining = 0;
thread_local bool reached = false;

}  // namespace

void FailAllocationNumber(size_t n) {
    remaining = n;
    reached = false;
    armed = true;
}

bool StopFailingAllocations() {
    armed = false;
    return reached;
}

void* operator new(size_t size) {
    if (armed) {
        // With n = 2, two allocations pass (2 to 1, 1 to 0) and the third throws.
        if (remaining == 0) {
            // Disarmed before the throw, so allocations made while handling the failure succeed.
            armed = false;
            reached = true;
            throw std::bad_alloc();
        }
        --remaining;
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        // An armed failure surfaces here as null, and still sets reached.
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }

void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, size_t) noexcept { std::free(memory); }

void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
