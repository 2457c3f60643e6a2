/*
 * Replaces the global allocation operators so that a test can measure and restrict heap use. The
 * array and non-throwing forms of new lead to the plain operator new, which records the largest
 * size while watching is on and applies its own limit before calling malloc; the deletes pair with
 * that by calling free. The switches are atomics because any thread may allocate, and a limit of 0
 * means none.
 */
#include "tests/langres/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> nothrowLimit{0};
std::atomic<size_t> throwingLimit{0};

}  // namespace

void StartWatchingAllocations() {
    largest = 0;
    watching = true;
}

size_t StopWatchingAllocations() {
    watching = false;
    return largest.load();
}

void FailNothrowAllocationsAbove(size_t bytes) { nothrowLimit = bytes; }

void FailAllocationsAbove(size_t bytes) { throwingLimit = bytes; }

void* operator new(size_t size) {
    if (watching.load(std::memory_order_relaxed)) {
        size_t seen = largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size is stored or another
        // thread has recorded one at least as large.
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {}
    }
    const size_t limit = throwingLimit.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit) throw std::bad_alloc();
    // malloc(0) may return null, which would read as exhausted memory here, so an empty request
    // takes one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    const size_t limit = nothrowLimit.load(std::memory_order_relaxed);
    // A request stopped here never reaches the size record.
    if (limit != 0 && size > limit) return nullptr;
    try {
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
